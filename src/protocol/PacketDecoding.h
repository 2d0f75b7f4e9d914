#pragma once

#include "protocol/ProtocolVersion.h"
#include "protocol/TrafficBuffer.h"

#include <QByteArrayView>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

// What one packet of the log means: its record or frame type and every value the decoder of its
// generation routes from it, with the texts, alternates and colours the page would show.
struct DecodedPacket
{
    struct Value
    {
        QString ident;
        QString text;
        QString alternate;
        QRgb color;
        // In a binary frame, the bytes of the packet the value was read from.
        QList<TrafficBuffer::Read> bytes;
    };

    QString type; // the record key (">PB"), the frame's record type or the hub's reply code
    QList<Value> values;
    QStringList hints;
    bool recognised = false; // the decoder took the packet
};

namespace PacketDecoding {

// Decodes `bytes`, one whole packet of `version`, on its own: with a decoder of its own, which
// knows nothing of the packets before (a server's name, say), and changes nothing on the pages or
// in any device.
DecodedPacket decode(ProtocolVersion version, QByteArrayView bytes, int language);

} // namespace PacketDecoding
