// A capture a customer sends for replay: read as a trace, a saved data log or raw bytes, then
// played through the receive pipeline with no device behind it.
#include "protocol/Capture.h"
#include "protocol/ReceivePipeline.h"
#include "support/RecordingDecoderHost.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray contents(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<Capture> capture = Capture::parse(contents, 45000.0, &error);
    if (!capture)
        return 0;
    RecordingDecoderHost host;
    ReceivePipeline pipeline(host);
    for (const Capture::Chunk &chunk : capture->chunks) {
        // Every chunk lies within the capture's bytes and holds some.
        if (chunk.position < 0 || chunk.size <= 0 ||
            chunk.position + chunk.size > capture->bytes.size())
            std::abort();
        if (chunk.sent)
            pipeline.logSent(capture->bytesOf(chunk).toByteArray(), chunk.time);
        else
            pipeline.receiveRecorded(capture->bytesOf(chunk), chunk.time);
    }
    return 0;
}
