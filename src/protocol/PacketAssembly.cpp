/*
 * Keeps a packet list in step with the receive buffer by moving entry bounds, without copying
 * bytes. beginChunk first stretches the open last entry over the new chunk. findMarker then
 * searches up to that new end, and splitLastEntry cuts the entry where the next one begins.
 */
#include "protocol/PacketAssembly.h"

bool beginChunk(PacketList &packets, const Packet &chunk)
{
    const bool own = chunk.isOwn();
    if (own) {
        // A string the program sent, or a note, is never part of what the device said.
        endOpenEntry(packets);
    } else if (!packets.isEmpty() && packets.constLast().state == Packet::Open) {
        // Measured from the entry's start: an entry at 100 and a 5-byte chunk at 110 give size 15.
        packets.last().size = chunk.position + chunk.size - packets.constLast().position;
        return true;
    }
    packets.append(
        {chunk.time, chunk.position, chunk.size, own ? chunk.state : quint8(Packet::Open)});
    return !own;
}

void endOpenEntry(PacketList &packets)
{
    if (packets.isEmpty() || packets.constLast().state != Packet::Open)
        return;
    if (packets.constLast().size == 0)
        packets.removeLast(); // the empty rest after a whole frame
    else
        packets.last().state = Packet::Received;
}

void appendChunkRest(PacketList &packets, const Packet &chunk, qint64 position)
{
    packets.append({chunk.time, position, chunk.position + chunk.size - position, Packet::Open});
}

void splitLastEntry(PacketList &packets, const Packet &chunk, qint64 position)
{
    packets.last().size = position - packets.constLast().position;
    appendChunkRest(packets, chunk, position);
}

qint64 searchStart(const Packet &last, const Packet &chunk, qint64 markerSize)
{
    // For a two-byte marker and a chunk at 200 the search starts at 199, but never before the
    // entry itself.
    return qMax(last.position, chunk.position - (markerSize - 1));
}

void closeOverlongEntry(PacketList &packets)
{
    if (!packets.isEmpty() && packets.constLast().state == Packet::Open &&
        packets.constLast().size > LongestOpenEntry)
        packets.last().state = Packet::Received;
}

qint64 findMarker(const TrafficBuffer &buffer, const Packet &last, const Packet &chunk,
                  const char (&marker)[2])
{
    // The entry's start is tested apart, because searchStart may already lie past it.
    if (buffer.view(last.position, 2) == QByteArrayView(marker, 2))
        return last.position;
    const qint64 from = searchStart(last, chunk, 2);
    return buffer.indexOf(from, last.position + last.size - from, marker, 2);
}
