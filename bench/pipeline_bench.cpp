// The receive pipeline alone, as a batch or replay run uses it: recorded traffic of each
// generation, fed in 64-byte chunks through the election, the assembler and the decoder, the
// decoded values only counted. No widget is made: the program links none.
#include "protocol/DecoderHost.h"
#include "protocol/ReceivePipeline.h"
#include "RecordedStreams.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace RecordedStreams;

namespace {

// A decoder output that takes every value and counts it.
class CountingOutput : public QuietDecoderHost
{
public:
    qint64 values = 0;

    bool routeValue(const QString &, const Variant &, const QString &, QRgb) override
    {
        ++values;
        return true;
    }
};

void measure(const char *name, const QByteArray &stream)
{
    QList<double> rates;
    qint64 values = 0;
    ProtocolVersion elected = Detecting;
    for (int run = 0; run < 3; ++run) {
        CountingOutput output;
        ReceivePipeline pipeline(output);
        QElapsedTimer clock;
        clock.start();
        feed(stream, [&pipeline](QByteArrayView chunk) { pipeline.receive(nullptr, chunk); });
        rates.append(stream.size() / (clock.nsecsElapsed() / 1e9));
        values = output.values;
        elected = pipeline.version();
    }
    std::sort(rates.begin(), rates.end());
    const double rate = rates[1];
    std::printf("%s: %.1f MB, median of 3 runs %.1f MB/s = %.0fx the line rate, %lld values "
                "(elected %s)\n",
                name, stream.size() / 1e6, rate / 1e6, rate / LineRate, qlonglong(values),
                qPrintable(versionName(elected)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<NamedStream> streams = generationStreams();
    if (streams.isEmpty()) {
        std::fprintf(stderr, "recorded traffic missing in %s\n", BENCH_DATA);
        return 1;
    }
    for (const NamedStream &stream : streams)
        measure(stream.name, stream.bytes);
    return 0;
}
