/*
 * Sends identity requests on a timer that starts when detection ends and stops at the first tick
 * that finds no device or none awaiting its identity.
 */
#include "protocol/IdentityPoll.h"

#include "core/Common.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"

#include <QTimer>

IdentityPoll::IdentityPoll(ReceivePipeline &pipeline, std::function<Device *()> currentDevice,
                           QObject *parent)
    : QObject(parent)
    , m_pipeline(pipeline)
    , m_currentDevice(std::move(currentDevice))
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("CheckNameTimer"));
    m_timer->setInterval(30000);
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &IdentityPoll::ask);
    connect(&pipeline, &ReceivePipeline::detectionEnded, this, [this] {
        // Started before asking, because ask() may stop the timer again at once.
        m_timer->start();
        ask();
    });
}

void IdentityPoll::ask()
{
    Device *device = m_currentDevice();
    if (!device || !device->awaitsIdentity()) {
        m_timer->stop();
        return;
    }
    // These cases skip one round but keep the timer running, so the next tick checks again.
    if (device->isReadLocked() || m_pipeline.version() != Generation1 ||
        device->reportedType() == Device::ConsoleType)
        return;
    device->send(">I 0\r\n");
    if (device->reportedType() == u"90") {
        // Days become seconds since 1970: 25570.5 gives 1.5 * 86400 = 129600.
        const qint64 unixTime = roundHalfEven((timestampNow() - 25569.0) * 86400.0);
        device->send(">UNIX=" + QByteArray::number(unixTime) + "\r\n");
    }
}
