// The whole receive path with the full monitoring page: recorded traffic of each generation,
// fed in 64-byte chunks through the pipeline, the assembler, the decoder and the routing.
#include "BenchWindow.h"
#include "protocol/ReceivePipeline.h"
#include "RecordedStreams.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace RecordedStreams;

namespace {

// Bytes per second through a fresh window, which elects the generation on its own.
double throughput(const QByteArray &stream, ProtocolVersion *elected)
{
    BenchWindow window;
    QElapsedTimer clock;
    clock.start();
    feed(stream, [&window](QByteArrayView chunk) { window->pipeline()->receive(nullptr, chunk); });
    QCoreApplication::processEvents(); // the log and the page catch up once
    *elected = window->pipeline()->version();
    return stream.size() / (clock.nsecsElapsed() / 1e9);
}

void measure(const char *name, const QByteArray &stream)
{
    QList<double> rates;
    ProtocolVersion elected = Detecting;
    for (int run = 0; run < 3; ++run)
        rates.append(throughput(stream, &elected));
    std::sort(rates.begin(), rates.end());
    const double rate = rates[1];
    std::printf("%s: %.1f MB, median of 3 runs %.1f MB/s = %.0fx the line rate (elected %s)\n",
                name, stream.size() / 1e6, rate / 1e6, rate / LineRate,
                qPrintable(versionName(elected)));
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
    for (const NamedStream &stream : streams)
        measure(stream.name, stream.bytes);
    return 0;
}
