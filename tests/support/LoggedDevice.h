#pragma once

#include "link/Device.h"
#include "protocol/ReceiveState.h"

// Logs what `device` writes in `receive` and holds a hub's next request until the last one is
// answered, as the receive pipeline does for the devices it is attached to.
inline void logWrites(Device &device, ReceiveState &receive)
{
    QObject::connect(&device, &Device::sent,
                     [&receive](const QByteArray &bytes) { receive.noteSent(bytes); });
    device.setReplyPending([&receive] { return receive.awaitsReply(); });
}
