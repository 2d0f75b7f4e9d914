// The whole receive path with the full monitoring page: recorded traffic of each generation,
// fed in 64-byte chunks through the pipeline, the assembler, the decoder and the routing. Then
// the generation-1 stream as a capture, raw and as a trace, read and replayed at full speed.
#include "BenchWindow.h"
#include "protocol/ReceivePipeline.h"
#include "protocol/Replay.h"
#include "RecordedStreams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace RecordedStreams;

namespace {

// Bytes per second through a fresh window, which elects the generation on its own and keeps
// the history of the values it shows unless `history` is false.
double throughput(const QByteArray &stream, ProtocolVersion *elected, bool history = true)
{
    BenchWindow window(history ? ValueHistory::DefaultBudget : 0);
    QElapsedTimer clock;
    clock.start();
    feed(stream, [&window](QByteArrayView chunk) { window->pipeline()->receive(nullptr, chunk); });
    QCoreApplication::processEvents(); // the log and the page catch up once
    *elected = window->pipeline()->version();
    return stream.size() / (clock.nsecsElapsed() / 1e9);
}

// Bytes per second of `stream` saved as a capture (a trace, or raw bytes) and replayed at full
// speed through a fresh window, the reading of the file included.
double replayThroughput(const QByteArray &stream, bool asTrace)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("capture")));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    if (asTrace)
        feed(stream, [&file](QByteArrayView chunk) {
            file.write(R"({"t":"recv","port":"/dev/ttyACM0","hex":")" +
                       chunk.toByteArray().toHex().toUpper() +
                       R"(","ts":0})"
                       "\n");
        });
    else
        file.write(stream);
    file.close();

    BenchWindow window;
    QElapsedTimer clock;
    clock.start();
    QString error;
    std::optional<Capture> capture = Capture::read(file.fileName(), &error);
    if (!capture)
        return 0;
    Replay replay(*window->pipeline(), std::move(*capture), 0);
    QEventLoop loop;
    QObject::connect(&replay, &Replay::finished, &loop, &QEventLoop::quit);
    replay.start();
    loop.exec();
    return stream.size() / (clock.nsecsElapsed() / 1e9);
}

template <typename Run>
double median(Run run)
{
    QList<double> rates;
    for (int i = 0; i < 3; ++i)
        rates.append(run());
    std::sort(rates.begin(), rates.end());
    return rates[1];
}

double measure(const char *name, const QByteArray &stream)
{
    ProtocolVersion elected = Detecting;
    const double rate = median([&] { return throughput(stream, &elected); });
    std::printf("%s: %.1f MB, median of 3 runs %.1f MB/s = %.0fx the line rate (elected %s)\n",
                name, stream.size() / 1e6, rate / 1e6, rate / LineRate,
                qPrintable(versionName(elected)));
    return rate;
}

// One run of stream `index` through a fresh window in a process of its own, with the value
// history or without: each starts from the same fresh heap, so that neither inherits the other's
// memory layout. Bytes per second; 0 when the run failed.
double throughputAlone(int index, bool history)
{
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--one"), QString::number(index),
               history ? QStringLiteral("on") : QStringLiteral("off")});
    run.waitForFinished(120'000);
    return run.readAllStandardOutput().trimmed().toDouble();
}

// Runs with and without the history take turns, so that both meet the same load of the machine.
void measureHistoryCost(int index)
{
    QList<double> with, without;
    for (int i = 0; i < 5; ++i) {
        with.append(throughputAlone(index, true));
        without.append(throughputAlone(index, false));
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    std::printf("  value history on: %.1f MB/s, off: %.1f MB/s (medians of 5 runs each, taking "
                "turns, each in a fresh process); the history costs %.1f%% of the throughput\n",
                with[2] / 1e6, without[2] / 1e6, 100 * (without[2] - with[2]) / without[2]);
}

void measureReplay(const QByteArray &stream, double receiveRate)
{
    for (const bool asTrace : {false, true}) {
        const double rate = median([&] { return replayThroughput(stream, asTrace); });
        std::printf("replay of generation 1 at max from %s: median of 3 runs %.1f MB/s = %.0f%% "
                    "of the receive rate\n",
                    asTrace ? "a trace" : "raw bytes", rate / 1e6, 100 * rate / receiveRate);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QList<NamedStream> streams = generationStreams();
    if (streams.isEmpty()) {
        std::fprintf(stderr, "recorded traffic missing in %s\n", BENCH_DATA);
        return 1;
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == u"--one") {
        ProtocolVersion elected = Detecting;
        std::printf("%.0f\n", throughput(streams.value(arguments[2].toInt()).bytes, &elected,
                                         arguments[3] == u"on"));
        return 0;
    }
    for (int index = 0; index < streams.size(); ++index) {
        const double rate = measure(streams[index].name, streams[index].bytes);
        measureHistoryCost(index);
        if (index == 0)
            measureReplay(streams[index].bytes, rate);
    }
    return 0;
}
