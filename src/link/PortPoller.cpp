#include "link/PortPoller.h"

#include <QTimer>

namespace {

QStringList namesOf(const QList<PortDescriptor> &ports)
{
    QStringList names;
    for (const PortDescriptor &port : ports)
        names.append(port.hardwareId + u' ' + port.friendlyName);
    return names;
}

} // namespace

PortPoller::PortPoller(PortEnumerator &ports, QObject *parent)
    : QObject(parent)
    , m_ports(ports)
    , m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &PortPoller::poll);
    m_timer->start(IntervalMs);
}

int PortPoller::intervalMs() const
{
    return m_timer->interval();
}

void PortPoller::poll()
{
    // A rescan makes the one device present current again, which restarts its exchange: only
    // a change of the ports present is worth one.
    const QList<PortDescriptor> ports = m_ports.enumerate();
    if (namesOf(ports) == m_seen)
        return;
    taken(ports);
    Q_EMIT changed(ports);
}

void PortPoller::taken(const QList<PortDescriptor> &ports)
{
    m_seen = namesOf(ports);
}
