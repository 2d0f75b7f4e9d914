#include "protocol/ReceiveState.h"

#include <algorithm>

namespace {

constexpr double StalledMs = 100; // no byte of the packet for this long
constexpr double LongestHoldMs = 2000;
constexpr double MsPerDay = 86400000.0;

} // namespace

bool TReceiveState::PacketGrowing() const
{
    const auto growing = [this](const TPacketArray &packets, QByteArrayView marker) {
        if (packets.isEmpty())
            return false;
        const TPacket &last = packets.constLast();
        return last.State == TPacket::Open && last.Size > 0 &&
               Buffer.View(last.Position, qMin<qint64>(last.Size, marker.size())) == marker;
    };
    const auto growing1 = [&] { return growing(Version1Packets, ">"); };
    const auto growing2 = [&] { return growing(Version2Packets, "\x55\xAA"); };
    const auto growing3 = [&] { return growing(Version3Packets, "\x3E\x10"); };
    if (ShownLog == &Version1Packets)
        return growing1();
    if (ShownLog == &Version2Packets)
        return growing2();
    if (ShownLog == &Version3Packets)
        return growing3();
    // While the generation is unknown all three lists are assembled.
    return growing1() || growing2() || growing3();
}

void TReceiveState::Log(const THeldString &sent)
{
    const TPacket record{sent.Time, Buffer.Size(), sent.Bytes.size(), TPacket::Sent};
    RawChunks.append(record);
    Buffer.Write(sent.Bytes);
    if (ShownLog != &RawChunks)
        ShownLog->append(record);
}

void TReceiveState::Sent(const QByteArray &bytes)
{
    BytesSent += bytes.size();
    m_heldSent.append({DateTimeNow(), bytes});
    FlushSent(false);
}

bool TReceiveState::AwaitsReply() const
{
    return HoldsSent() || (!ShownLog->isEmpty() && ShownLog->constLast().State == TPacket::Sent);
}

bool TReceiveState::FlushSent(bool force)
{
    if (m_heldSent.isEmpty() || (!force && PacketGrowing()))
        return false;
    for (const THeldString &sent : std::as_const(m_heldSent))
        Log(sent);
    m_heldSent.clear();
    return true;
}

bool TReceiveState::SentOverdue() const
{
    if (m_heldSent.isEmpty())
        return false;
    const TDateTime now = DateTimeNow();
    const auto lastReceived =
        std::find_if(RawChunks.crbegin(), RawChunks.crend(),
                     [](const TPacket &p) { return p.State != TPacket::Sent; });
    const double quietMs =
        lastReceived == RawChunks.crend() ? StalledMs + 1 : (now - lastReceived->Time) * MsPerDay;
    return quietMs > StalledMs || (now - m_heldSent.constFirst().Time) * MsPerDay > LongestHoldMs;
}
