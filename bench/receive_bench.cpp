// The whole receive path with the full monitoring page: recorded traffic of each generation,
// fed in 64-byte chunks through the pipeline, the assembler, the decoder and the routing, with the
// value history and without. Then the generation-1 stream as a capture, raw and as a trace, read
// and replayed at full speed. Each run takes a process of its own.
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

// Runs of one measurement in processes of their own (this program with `arguments`): each window
// starts from a fresh heap, as the program's one window does, and inherits nothing of the memory
// an earlier window left behind. Bytes per second; 0 for a run that failed.
double runAlone(const QStringList &arguments)
{
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), arguments);
    run.waitForFinished(120'000);
    return run.readAllStandardOutput().trimmed().toDouble();
}

double median(QList<double> rates)
{
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

constexpr int Runs = 9;

// Stream `index` with the value history on and off, runs taking turns so that both meet the same
// load of the machine; the cost is the median of what each pair of neighbouring runs shows.
void measure(int index, const NamedStream &stream)
{
    QList<double> with, without, costs;
    const QString which = QString::number(index);
    for (int i = 0; i < Runs; ++i) {
        with.append(runAlone({QStringLiteral("--one"), which, QStringLiteral("on")}));
        without.append(runAlone({QStringLiteral("--one"), which, QStringLiteral("off")}));
        costs.append((without.last() - with.last()) / without.last());
    }
    const double rate = median(with);
    std::printf("%s: %.1f MB, median of %d runs %.1f MB/s = %.0fx the line rate\n", stream.name,
                stream.bytes.size() / 1e6, Runs, rate / 1e6, rate / LineRate);
    std::printf("  without the value history: %.1f MB/s (median of %d runs taking turns with "
                "those above); the history costs %.1f%% of the throughput (median of the pairs)\n",
                median(without) / 1e6, Runs, 100 * median(costs));
}

// The generation-1 stream replayed from raw bytes and from a trace, each run taking turns with a
// run of the live receive path, so that a drift of the machine's speed meets both alike; the
// fraction is the median of what each turn shows.
void measureReplay()
{
    const QStringList formats = {QStringLiteral("raw"), QStringLiteral("trace")};
    QList<double> rates[2], fractions[2];
    for (int i = 0; i < Runs; ++i) {
        const double receiveRate =
            runAlone({QStringLiteral("--one"), QStringLiteral("0"), QStringLiteral("on")});
        for (int format = 0; format < 2; ++format) {
            rates[format].append(runAlone({QStringLiteral("--replay"), formats[format]}));
            fractions[format].append(rates[format].last() / receiveRate);
        }
    }
    for (int format = 0; format < 2; ++format)
        std::printf("replay of generation 1 at max from %s: median of %d runs %.1f MB/s = %.0f%% "
                    "of the receive rate (median of %d turns with a receive run)\n",
                    format == 0 ? "raw bytes" : "a trace", Runs, median(rates[format]) / 1e6,
                    100 * median(fractions[format]), Runs);
}

} // namespace

// Every run is a process of its own: `--one INDEX on|off` feeds stream INDEX with the history on
// or off, `--replay raw|trace` replays the generation-1 stream saved as raw bytes or a trace;
// each prints its rate in bytes per second.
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
        const double rate =
            throughput(streams.value(arguments[2].toInt()).bytes, &elected, arguments[3] == u"on");
        std::printf("%.0f\n", elected == Detecting ? 0.0 : rate);
        return 0;
    }
    if (arguments.size() == 3 && arguments[1] == u"--replay") {
        std::printf("%.0f\n", replayThroughput(streams[0].bytes, arguments[2] == u"trace"));
        return 0;
    }
    for (int index = 0; index < streams.size(); ++index) {
        measure(index, streams[index]);
        if (index == 0)
            measureReplay();
    }
    return 0;
}
