// The long operations: the program's time per firmware piece it serves, and, in a memory
// download, the program's own delay per block: from the last byte of a reply on the line to
// the next request written. The bench plays the terminal on a pseudo-terminal, so the figure
// holds the port's poll as the program runs it.
#include "core/Common.h"
#include "core/Process.h"
#include "protocol/operations/Operations.h"
#include "support/DeviceWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int MemoryBlocks = 1000;
constexpr qint32 FirstBlock = 100;

void firmwarePieces(const QString &folder)
{
    DeviceWindow device;
    device->pipeline()->setVersion(Generation1);
    const QString path = folder + QStringLiteral("/image.fwr");
    QFile image(path);
    image.open(QIODevice::WriteOnly);
    image.write(QByteArray(1 << 20, 'f'));
    image.close();
    device->operations()->start(*device->currentDevice(), Device::FirmwareUpload, path);
    device.pty.drain();

    const int pieces = (1 << 20) / 1024;
    QElapsedTimer clock;
    clock.start();
    for (int piece = 0; piece < pieces; ++piece) {
        QByteArray request(5, '\0');
        qToLittleEndian(quint32(piece * 1024), request.data());
        device.feed(request);
        device.pty.receive(1030, 100); // the terminal takes the piece in, as a line would
    }
    const double perPiece = clock.nsecsElapsed() / 1e6 / pieces;
    std::printf("firmware: %.3f ms per 1024-byte piece of a 1 MiB image (target under 1 ms)\n",
                perPiece);
}

QByteArray blockReply(qint64 block)
{
    QByteArray checked(256, char(block));
    const quint16 check = crc16(checked.constData(), checked.size());
    checked += char(check >> 8);
    checked += char(check & 0xFF);
    return ">FD=" + QByteArray::number(block) + ",256,\"" + checked.toBase64() + "\"\r\n";
}

// Waits, running the program's events, for a whole request line on the terminal's side.
QByteArray nextRequest(PtyPair &pty)
{
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    while (!line.endsWith("\r\n") && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        line += pty.take();
    }
    return line;
}

void downloadDelays(const QString &folder)
{
    DeviceWindow device;
    device->pipeline()->setVersion(Generation1);
    Device *terminal = device->currentDevice();
    Device::MemoryGeometry memory = terminal->memoryGeometry();
    memory.firstBlock = FirstBlock;
    memory.blockCount = MemoryBlocks;
    terminal->setMemoryGeometry(memory);
    device.pty.drain();
    device->operations()->start(*terminal, Device::WholeMemory, folder + "/memory.dump");

    QList<double> delaysMs;
    QByteArray request = nextRequest(device.pty);
    QElapsedTimer sinceReply;
    for (qint64 block = FirstBlock; block < FirstBlock + MemoryBlocks - 1; ++block) {
        if (request != MemoryDownload::request(block)) {
            std::printf("memory download: asked for %s instead of block %lld\n",
                        request.trimmed().constData(), block);
            return;
        }
        device.pty.send(blockReply(block));
        sinceReply.start();
        request = nextRequest(device.pty);
        delaysMs.append(sinceReply.nsecsElapsed() / 1e6);
    }
    std::sort(delaysMs.begin(), delaysMs.end());
    const auto at = [&delaysMs](double share) {
        return delaysMs[qsizetype(share * (delaysMs.size() - 1))];
    };
    std::printf("memory download: the program's delay from a block's last byte to the next "
                "request, median %.1f ms, 90th percentile %.1f ms, worst %.1f ms over %lld "
                "blocks (target median under 12 ms)\n",
                at(0.5), at(0.9), delaysMs.constLast(), qlonglong(delaysMs.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    QTemporaryDir folder;
    Process::initDataFolder(folder.filePath("data"));
    firmwarePieces(folder.path());
    downloadDelays(folder.path());
    return 0;
}
