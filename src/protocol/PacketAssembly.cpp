#include "protocol/PacketAssembly.h"

bool BeginChunk(TPacketArray &packets, const TPacket &chunk)
{
    const bool sent = chunk.State == TPacket::Sent;
    if (!packets.isEmpty() && packets.constLast().State == TPacket::Open) {
        if (!sent) {
            packets.last().Size = chunk.Position + chunk.Size - packets.constLast().Position;
            return true;
        }
        // A replayed string the program sent is never part of what the device said; the empty
        // rest after a whole frame gives way to it.
        if (packets.constLast().Size == 0)
            packets.removeLast();
    }
    packets.append({chunk.Time, chunk.Position, chunk.Size, sent ? TPacket::Sent : TPacket::Open});
    return !sent;
}

void AppendChunkRest(TPacketArray &packets, const TPacket &chunk, qint64 position)
{
    packets.append({chunk.Time, position, chunk.Position + chunk.Size - position, TPacket::Open});
}

void SplitLastEntry(TPacketArray &packets, const TPacket &chunk, qint64 position)
{
    packets.last().Size = position - packets.constLast().Position;
    AppendChunkRest(packets, chunk, position);
}
