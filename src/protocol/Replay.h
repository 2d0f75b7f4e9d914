#pragma once

#include "link/Device.h"
#include "protocol/Capture.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class ReceivePipeline;

// Plays a capture back through the receive pipeline as if its device were attached: at the pace
// it was recorded, some times faster, or as fast as the pipeline takes it. It works in slices, so
// the window stays responsive, and writes nothing to any port.
class Replay : public QObject
{
    Q_OBJECT

public:
    // `speed`: how many times faster than recorded; 0: as fast as it goes.
    Replay(ReceivePipeline &pipeline, Capture capture, double speed, QObject *parent = nullptr);
    ~Replay() override;

    void start();
    bool isFinished() const { return m_next >= m_capture.chunks.size(); }

Q_SIGNALS:
    void finished();

private:
    // Plays every chunk that is due, for one slice of time at most, then waits for the next.
    void playDue();
    void trace(const QString &state) const;

    ReceivePipeline &m_pipeline;
    Capture m_capture;
    double m_speed;
    // The recorded device as the decoders know it: a port never opened, so nothing is written.
    Device m_device{QStringLiteral("replay")};
    qsizetype m_next = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
