#pragma once

#include "protocol/ReceiveState.h"

#include <QStringList>

// Appends a chunk to the receive buffer and the raw chunk log as the receive dispatch (State 1)
// or the send queue (State 255) does; returns the index of its raw record.
inline qint64 appendChunk(ReceiveState &receive, const QByteArray &bytes,
                          quint8 state = Packet::Received)
{
    receive.rawChunks.append({timestampNow(), receive.buffer.size(), bytes.size(), state});
    receive.buffer.write(bytes);
    return receive.rawChunks.size() - 1;
}

// The entries of a packet list as "state:bytes", the bytes as text or as upper-case hex.
inline QStringList entries(const ReceiveState &receive, const PacketList &packets, bool hex = false)
{
    QStringList entries;
    for (const Packet &p : packets) {
        const QByteArray bytes = receive.buffer.view(p.position, p.size).toByteArray();
        entries.append(
            QString::number(p.state) + u':' +
            (hex ? QString::fromLatin1(bytes.toHex().toUpper()) : QString::fromLatin1(bytes)));
    }
    return entries;
}
