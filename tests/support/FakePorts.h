#pragma once

#include "link/PortDiscovery.h"
#include "support/PtyPair.h"

// The platform's device list, as a test sets it: pseudo-terminals plugged in and out.
class FakePorts : public PortEnumerator
{
public:
    static inline const QString TerminalId = QStringLiteral("USB\\VID_0483&PID_5740&REV_0200");

    void plug(const PtyPair &pty, const QString &id = TerminalId)
    {
        ports.append({id, QStringLiteral("Terminal (") + pty.path() + u')'});
    }
    void unplug(const PtyPair &pty)
    {
        ports.removeIf(
            [&pty](const PortDescriptor &port) { return port.friendlyName.contains(pty.path()); });
    }
    QList<PortDescriptor> enumerate() override
    {
        ++calls;
        return ports;
    }

    QList<PortDescriptor> ports;
    int calls = 0;
};
