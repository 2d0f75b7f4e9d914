/*
 * Hands a capture's chunks to the pipeline from a single-shot timer. Each timeout plays chunks
 * until one is not yet due or the slice is used up, which rearms the timer, or until none is left,
 * which emits finished(). m_next keeps the place between timeouts, and m_clock runs from start().
 */
#include "protocol/Replay.h"

#include "core/Trace.h"
#include "protocol/ReceivePipeline.h"

namespace {

constexpr double MsPerDay = 86400.0 * 1000.0;
// The longest the replay holds the event loop: the window repaints between slices.
constexpr qint64 SliceMs = 20;
// A long pause in the capture is waited for in steps.
constexpr double LongestWaitMs = 60000;

} // namespace

Replay::Replay(ReceivePipeline &pipeline, Capture capture, double speed, QObject *parent)
    : QObject(parent)
    , m_pipeline(pipeline)
    , m_capture(std::move(capture))
    , m_speed(speed)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Replay::playDue);
}

Replay::~Replay()
{
    // The pipeline was given the address of m_device, which is destroyed with this object.
    m_pipeline.setRecordedDevice(nullptr);
}

void Replay::start()
{
    trace(QStringLiteral("start"));
    m_pipeline.setRecordedDevice(&m_device);
    m_clock.start();
    m_timer.start(0);
}

void Replay::playDue()
{
    QElapsedTimer slice;
    slice.start();
    const Timestamp first = m_capture.chunks.isEmpty() ? 0 : m_capture.chunks.constFirst().time;
    while (!isFinished()) {
        const Capture::Chunk &chunk = m_capture.chunks.at(m_next);
        if (m_speed > 0) {
            // Times are in days: a chunk 0.001 after the first lies 86400 ms in, and at speed 4 is
            // due at 21600 ms. Counting from the start keeps timer delays from adding up.
            const double waitMs = (chunk.time - first) * MsPerDay / m_speed - m_clock.elapsed();
            if (waitMs > 0) {
                m_timer.start(int(qMin(waitMs, LongestWaitMs)));
                return;
            }
        }
        // Looked at only between chunks, so a slice can overrun by the time one chunk takes.
        if (slice.elapsed() >= SliceMs) {
            m_timer.start(0);
            return;
        }
        if (chunk.sent)
            m_pipeline.logSent(m_capture.bytesOf(chunk).toByteArray(), chunk.time);
        else
            m_pipeline.receiveRecorded(m_capture.bytesOf(chunk), chunk.time);
        ++m_next;
    }
    trace(QStringLiteral("end"));
    Q_EMIT finished();
}

void Replay::trace(const QString &state) const
{
    Trace::write({{QStringLiteral("t"), QStringLiteral("replay")},
                  {QStringLiteral("state"), state},
                  {QStringLiteral("chunks"), m_capture.chunks.size()},
                  {QStringLiteral("bytes"), m_capture.receivedBytes()}});
}
