// A long session: the simulator writes rounds of generation-1 records as fast as the
// pseudo-terminal takes them, and the configurator takes it in for SOAK_MINUTES (10 by default).
// Reports the configurator's resident size at the start and after 1, 5 and 10 minutes, the traffic
// it took in, and its share of a core.
#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int minutes = qEnvironmentVariableIntValue("SOAK_MINUTES") > 0
                            ? qEnvironmentVariableIntValue("SOAK_MINUTES")
                            : 10;
    QTemporaryDir dir;
    QProcess simulator;
    simulator.start(QStringLiteral(DEVSIM_PATH),
                    {QStringLiteral("--gen"), QStringLiteral("1"), QStringLiteral("--flood"),
                     QStringLiteral("--continuous")});
    if (!simulator.waitForReadyRead(5000))
        return 1;
    const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUORVEL_PATH),
                  {QStringLiteral("--port"), port, QStringLiteral("--no-scan"),
                   QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--quit-after"),
                   QString::number(minutes * 60 + 30)});
    if (!program.waitForStarted())
        return 1;
    QThread::sleep(3); // past the start-up
    const ProcessUsage start = ProcessUsage::of(program.processId());
    std::printf("resident at the start: %lld MB\n", start.residentKb / 1024);
    QElapsedTimer clock;
    clock.start();
    for (int minute = 1; minute <= minutes; ++minute) {
        QThread::sleep(60);
        const ProcessUsage now = ProcessUsage::of(program.processId());
        if (minute == 1 || minute == 5 || minute == minutes) {
            const double seconds = clock.elapsed() / 1000.0;
            std::printf("after %d min: resident %lld MB, %.0f MB read, %.1f%% of a core\n", minute,
                        now.residentKb / 1024, (now.bytesRead - start.bytesRead) / 1048576.0,
                        100.0 * (now.cpuSeconds - start.cpuSeconds) / seconds);
            std::fflush(stdout);
        }
    }
    program.kill();
    program.waitForFinished();
    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
