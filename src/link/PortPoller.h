#pragma once

#include "link/PortDiscovery.h"

#include <QStringList>

class QTimer;

// Hot-plug where nothing announces it (ports given by hand, a platform without device events):
// looks at the ports every interval and reports them when they differ from those last taken.
class PortPoller : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 1000;

    // Looks at what `ports` yields; it must outlive the poller.
    explicit PortPoller(PortEnumerator &ports, QObject *parent = nullptr);

    int intervalMs() const;
    // One look, as every interval takes one.
    void poll();
    // The ports taken by other means (a rescan asked for): only a change from them is reported.
    void taken(const QList<PortDescriptor> &ports);

Q_SIGNALS:
    void changed(const QList<PortDescriptor> &ports);

private:
    PortEnumerator &m_ports;
    QTimer *m_timer;
    QStringList m_seen;
};
