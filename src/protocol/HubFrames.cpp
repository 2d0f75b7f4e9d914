/*
 * Gives a hub reply's length from its type; count matters for Search alone.
 */
#include "protocol/HubFrames.h"

namespace HubFrames {

qint64 replyLength(quint8 type, quint8 count)
{
    switch (type) {
    case MasterInfo:
    case SensorState:
        return 36;
    case SlotSettings:
        return 52;
    case SlotWrite:
    case SensorWrite:
    case 0xB6:
        return 5;
    case 0xB3:
        return 59;
    case Command:
        return 6;
    case Search:
        // Three sensors make 8 * 3 + 5 = 29 bytes.
        return 8 * qint64(count) + 5;
    default:
        return 4;
    }
}

} // namespace HubFrames
