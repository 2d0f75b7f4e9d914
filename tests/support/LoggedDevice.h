#pragma once

#include "link/PortInfo.h"
#include "protocol/ReceiveState.h"

// Logs what `device` writes in `receive` and holds a hub's next request until the last one is
// answered, as the receive pipeline does for the devices it is attached to.
inline void logWrites(TPortInfo &device, TReceiveState &receive)
{
    QObject::connect(&device, &TPortInfo::sent,
                     [&receive](const QByteArray &bytes) { receive.Sent(bytes); });
    device.SetReplyPending([&receive] { return receive.AwaitsReply(); });
}
