// CPU time and wake-ups of the program with an open port: quiet, and taking a generation-1
// stream at the serial line's rate one byte at a time, as a USB bridge may hand it over. Once
// for each way of reading the line this build has: the POSIX descriptor the program takes on
// Linux, and the QSerialPort reading every other platform (and the portable build) takes. The
// two run side by side, taking turns at the stream, so that the machine's other work meets both
// alike.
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

// The program on a pseudo-terminal of its own, reading the line as `reader` says.
struct Subject
{
    Subject(const char *name, const QString &reader)
        : name(name)
        , reader(reader)
    {
    }

    const char *name;
    QString reader; // QUORVEL_LINE_READER
    int master = -1;
    QProcess program;
    QList<std::pair<ProcessUsage, ProcessUsage>> windows;

    bool start(const QString &dataDir)
    {
        int slave = -1;
        char path[128] = {};
        if (openpty(&master, &slave, path, nullptr, nullptr) != 0)
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_LINE_READER"), reader);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORVEL_PATH),
                      {QStringLiteral("--port"), QString::fromLocal8Bit(path),
                       QStringLiteral("--no-scan"), QStringLiteral("--data-dir"), dataDir,
                       QStringLiteral("--quit-after"), QStringLiteral("300")});
        return program.waitForStarted();
    }
    ProcessUsage usage() const { return ProcessUsage::of(program.processId()); }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dataDir;
    Subject subjects[] = {{"POSIX descriptor reader", QStringLiteral("descriptor")},
                          {"QSerialPort reader", QStringLiteral("port")}};
    for (Subject &subject : subjects) {
        if (!subject.start(dataDir.path()))
            return 1;
    }
    QThread::sleep(3); // start-up is not idling
    const int seconds = 20;
    ProcessUsage before[] = {subjects[0].usage(), subjects[1].usage()};
    QThread::sleep(seconds);
    for (int i = 0; i < 2; ++i) {
        const QByteArray what = QByteArray(subjects[i].name) + ", idle with a quiet open port";
        report(what.constData(), before[i], subjects[i].usage(), seconds);
    }

    // The machine's other work sways a single window: three each, in turns, and their median.
    const QByteArray stream = RecordedStreams::recorded("generation1.bin");
    for (int round = 0; round < 3; ++round) {
        for (Subject &subject : subjects) {
            const ProcessUsage start = subject.usage();
            trickle(subject.master, stream, seconds);
            subject.windows.append({start, subject.usage()});
        }
    }
    for (Subject &subject : subjects) {
        std::sort(subject.windows.begin(), subject.windows.end(), [](const auto &a, const auto &b) {
            return a.second.cpuSeconds - a.first.cpuSeconds <
                   b.second.cpuSeconds - b.first.cpuSeconds;
        });
        const QByteArray what = QByteArray(subject.name) +
                                ", a generation-1 stream at the line rate, byte by byte "
                                "(median of 3 windows)";
        report(what.constData(), subject.windows[1].first, subject.windows[1].second, seconds);
        subject.program.kill();
        subject.program.waitForFinished();
    }
    return 0;
}
