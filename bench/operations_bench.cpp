// The long operations: the program's time per firmware piece it serves, and a whole-memory
// download of 4096 blocks from the terminal simulator at the line's pace (the share of the
// line it keeps busy and the program's processor time per block).
#include "core/Process.h"
#include "protocol/operations/Operations.h"
#include "support/DeviceWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr double LineBytesPerSecond = 115200 / 10.0;
constexpr int MemoryBlocks = 4096;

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

// Runs the configurator against the simulator; the processor time it used and the download's
// wall time and bytes received, from its trace.
struct DownloadRun
{
    double cpuSeconds = 0;
    double seconds = 0;
    qint64 received = 0;
    bool ok = false;
};

DownloadRun download(const QString &folder, bool withDownload)
{
    QProcess simulator;
    simulator.start(QStringLiteral(DEVSIM_PATH),
                    {"--gen", "1", "--memory-blocks", QString::number(MemoryBlocks)});
    simulator.waitForReadyRead(5000);
    const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    QStringList steps{"--do", "wait-settings", "--do", "sleep:1"};
    if (withDownload)
        steps << "--do"
              << "dump-all:" + folder + "/memory.dump";
    steps << "--do"
          << "quit";

    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess configurator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    configurator.setProcessEnvironment(environment);
    configurator.start(
        QStringLiteral(QUORVEL_PATH),
        QStringList{"--port", port, "--no-scan", "--trace", "-", "--data-dir", folder + "/data"} +
            steps);
    DownloadRun run;
    QElapsedTimer clock;
    bool inDownload = false;
    QByteArray pending;
    while (configurator.state() != QProcess::NotRunning || configurator.bytesAvailable()) {
        configurator.waitForReadyRead(50);
        pending += configurator.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.contains("\"t\":\"operation\"") && line.contains("\"state\":\"start\"")) {
                clock.start();
                inDownload = true;
            } else if (line.contains("\"t\":\"operation\"")) {
                run.seconds = clock.nsecsElapsed() / 1e9;
                run.ok = line.contains("\"state\":\"end\"");
                inDownload = false;
            } else if (inDownload && line.startsWith("{\"t\":\"recv\"")) {
                const qsizetype hex = line.indexOf("\"hex\":\"") + 7;
                run.received += (line.indexOf('"', hex) - hex) / 2;
            }
        }
    }
    configurator.waitForFinished();
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                     seconds(before.ru_stime);
    simulator.terminate();
    simulator.waitForFinished();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    QTemporaryDir folder;
    Process::initDataFolder(folder.filePath("data"));
    firmwarePieces(folder.path());

    const DownloadRun idle = download(folder.path(), false);
    const DownloadRun full = download(folder.path(), true);
    if (!full.ok) {
        std::printf("memory download: did not end well\n");
        return 1;
    }
    // The processor time of the download is what the run with it took more than the one without,
    // less what the idle run spent in the same wall time.
    const double cpu = full.cpuSeconds - idle.cpuSeconds;
    std::printf("memory download: %d blocks in %.1f s, %.1f%% of the line's %.0f bytes/s "
                "(target 90%%), %.3f ms of processor time per block\n",
                MemoryBlocks, full.seconds,
                100.0 * full.received / (full.seconds * LineBytesPerSecond), LineBytesPerSecond,
                1000.0 * cpu / MemoryBlocks);
    return 0;
}
