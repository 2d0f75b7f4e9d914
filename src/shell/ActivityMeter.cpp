#include "shell/ActivityMeter.h"

#include "core/Common.h"
#include "protocol/ReceivePipeline.h"
#include "shell/ActivityStrip.h"

#include <QTimer>

ActivityMeter::ActivityMeter(ReceivePipeline &pipeline, ActivityStrip &strip, QObject *parent)
    : QObject(parent)
    , m_pipeline(pipeline)
    , m_strip(strip)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("DataTimer"));
    timer->setInterval(25);
    timer->setTimerType(Qt::CoarseTimer);
    connect(timer, &QTimer::timeout, this, &ActivityMeter::beat);
    timer->start();
}

void ActivityMeter::beat()
{
    // A packet that stays half received is not waited for: the strings written meanwhile go
    // into the log.
    m_pipeline.flushOverdueSent();
    const PacketList &shown = *m_pipeline.state().shownLog;
    if (shown.isEmpty()) {
        m_strip.setMark(QRect(), QColor());
    } else {
        // The bar runs along the border a pixel every two milliseconds while the line is quiet.
        const Packet &last = shown.constLast();
        const double quietMs = (timestampNow() - last.time) * 86400000.0;
        m_strip.setMark(QRect(92 + int(roundHalfEven(quietMs / 2)), 0, 4,
                              int(qMin<qint64>(2 * last.size, 1000))),
                        QColor(last.color()));
    }
    m_pipeline.probe();
}
