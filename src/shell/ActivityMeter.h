#pragma once

#include <QObject>

class ActivityStrip;
class ReceivePipeline;

// The receive pipeline's pulse, forty times a second: strings written while a packet stayed half
// received go into the log, a quiet line is probed, and the strip marks the newest packet.
class ActivityMeter : public QObject
{
    Q_OBJECT

public:
    ActivityMeter(ReceivePipeline &pipeline, ActivityStrip &strip, QObject *parent);

private:
    void beat();

    ReceivePipeline &m_pipeline;
    ActivityStrip &m_strip;
};
