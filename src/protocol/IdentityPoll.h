#pragma once

#include <QObject>

#include <functional>

class Device;
class QTimer;
class ReceivePipeline;

// Asks the current generation-1 terminal who it is (">I 0") once its generation is known and
// every 30 seconds after, until it has told; a terminal of type 90 gets the time with it.
class IdentityPoll : public QObject
{
    Q_OBJECT

public:
    IdentityPoll(ReceivePipeline &pipeline, std::function<Device *()> currentDevice,
                 QObject *parent);

    void ask();

private:
    ReceivePipeline &m_pipeline;
    std::function<Device *()> m_currentDevice;
    QTimer *m_timer;
};
