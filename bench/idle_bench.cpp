// CPU time and wake-ups of the program with an open port: quiet, and taking a generation-1
// stream at the serial line's rate one byte at a time, as a USB bridge may hand it over.
#include "ProcessUsage.h"
#include "RecordedStreams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <pty.h>
#include <unistd.h>

namespace {

void report(const char *what, const ProcessUsage &before, const ProcessUsage &after, int seconds)
{
    const double used = after.cpuSeconds - before.cpuSeconds;
    std::printf("%s: %.2f s of CPU in %d s = %.2f%% of one core, %.0f wake-ups a second\n", what,
                used, seconds, 100.0 * used / seconds,
                double(after.switches - before.switches) / seconds);
}

// Writes `stream` to `fd` one byte at a time at the line rate, for `seconds`.
void trickle(int fd, const QByteArray &stream, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    while (clock.elapsed() < seconds * 1000) {
        const auto due = qsizetype(clock.nsecsElapsed() / 1e9 * RecordedStreams::LineRate);
        for (; sent < due; ++sent) {
            if (write(fd, stream.constData() + sent % stream.size(), 1) != 1)
                return;
        }
        usleep(50);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return 1;
    QTemporaryDir dataDir;
    QProcess program;
    program.start(QStringLiteral(QUORVEL_PATH),
                  {QStringLiteral("--port"), QString::fromLocal8Bit(name),
                   QStringLiteral("--no-scan"), QStringLiteral("--data-dir"), dataDir.path(),
                   QStringLiteral("--quit-after"), QStringLiteral("120")});
    if (!program.waitForStarted())
        return 1;
    QThread::sleep(3); // start-up is not idling
    const int seconds = 20;
    ProcessUsage before = ProcessUsage::of(program.processId());
    QThread::sleep(seconds);
    ProcessUsage after = ProcessUsage::of(program.processId());
    report("idle with a quiet open port", before, after, seconds);

    // The machine's other work sways a single window: three in a row, and their median.
    const QByteArray stream = RecordedStreams::recorded("generation1.bin");
    QList<std::pair<ProcessUsage, ProcessUsage>> windows;
    for (int i = 0; i < 3; ++i) {
        before = ProcessUsage::of(program.processId());
        trickle(master, stream, seconds);
        windows.append({before, ProcessUsage::of(program.processId())});
    }
    std::sort(windows.begin(), windows.end(), [](const auto &a, const auto &b) {
        return a.second.cpuSeconds - a.first.cpuSeconds < b.second.cpuSeconds - b.first.cpuSeconds;
    });
    report("a generation-1 stream at the line rate, byte by byte (median of 3 windows)",
           windows[1].first, windows[1].second, seconds);
    program.kill();
    program.waitForFinished();
    return 0;
}
