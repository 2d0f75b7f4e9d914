#pragma once

#include "core/Common.h"

#include <QList>
#include <QtGui/qrgb.h>

// A received chunk, a sent string or an assembled packet, described by its place in the
// receive buffer.
struct Packet
{
    enum : quint8
    {
        Open = 0,
        Received = 1,
        Recognised = 2,
        DeviceLost = 252,  // a note: the device went away
        DeviceFound = 253, // a note: a device was attached
        Dropped = 254,     // stands for the older traffic let go to keep memory bounded
        Sent = 255
    };

    // A note of the program's own (a connection lost or made, traffic let go): no bytes of the
    // line are in it.
    bool isNote() const { return state >= DeviceLost && state <= Dropped; }
    // An entry the device did not send: a note, or a string the program wrote.
    bool isOwn() const { return state >= DeviceLost; }

    Timestamp time = 0;
    qint64 position = 0;
    qint64 size = 0;
    quint8 state = Open;

    QRgb color() const
    {
        switch (state) {
        case 0:
            return qRgb(255, 0, 0);
        case 1:
            return qRgb(128, 128, 128);
        case 2:
            return qRgb(0, 128, 0);
        case 3:
            return qRgb(252, 15, 192);
        case 252:
        case 253:
        case 254:
            return qRgb(128, 128, 128);
        case 255:
            return qRgb(176, 176, 0);
        default:
            return qRgb(255, 255, 255);
        }
    }
};

using PacketList = QList<Packet>;
