#pragma once

#include "core/Common.h"

#include <QByteArray>

// A hub master's information reply (B0): MAC 01:02:03:04:05:06, firmware "1.07", three
// slots, with its check byte.
inline QByteArray hubMasterReply()
{
    QByteArray frame = QByteArray::fromHex("3E10B0") + QByteArray::fromHex("010203040506") +
                       QByteArray("1.07") + char(3) + QByteArray::fromHex("8D0E0000");
    frame.append(QByteArray(35 - frame.size(), '\0'));
    return appendCrc8(frame);
}
