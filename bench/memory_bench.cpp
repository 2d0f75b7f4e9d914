// Resident memory of the whole window over a long session: a gigabyte of recorded generation-1
// traffic in 4 KB chunks, as a day at the line rate would bring, with the data log shown.
#include "BenchWindow.h"
#include "protocol/ReceivePipeline.h"
#include "RecordedStreams.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

using namespace RecordedStreams;

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QByteArray round = recorded("generation1.bin");
    if (round.isEmpty()) {
        std::fprintf(stderr, "recorded traffic missing in %s\n", BENCH_DATA);
        return 1;
    }
    BenchWindow window;
    window->pages()->show(PageSwitcher::Page::Log);
    const double start = residentMegabytes();
    std::printf("resident at start: %.0f MB\n", start);
    constexpr qint64 Total = qint64(1) << 30;
    constexpr qsizetype Piece = 4096;
    qint64 fed = 0;
    for (qint64 report = Total / 4; report <= Total; report += Total / 4) {
        for (; fed < report; fed += Piece) {
            const qsizetype at = qsizetype(fed % round.size());
            window->pipeline()->receive(
                nullptr,
                QByteArrayView(round).sliced(at, qMin<qsizetype>(Piece, round.size() - at)));
            if (fed % (Piece * 256) == 0)
                QCoreApplication::processEvents(); // the log and the page catch up now and then
        }
        const double now = residentMegabytes();
        std::printf("after %lld MB: resident %.0f MB (%.3f bytes per byte received; target under "
                    "300 MB after 1 GB)\n",
                    fed >> 20, now, (now - start) * 1048576 / double(fed));
    }
    return 0;
}
