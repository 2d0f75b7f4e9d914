#include "protocol/ReceiveState.h"

#include "protocol/PacketAssembly.h"

#include <algorithm>

namespace {

// A packet whose device has said nothing for this long has stalled: the strings held back for
// it are logged, and it ends there. A line takes milliseconds at the line rate; a device that
// pauses inside one for a second still has it read whole.
constexpr double StalledMs = 2000;
// Bytes that keep a packet growing without end (noise after a marker) hold the strings back at
// most this long.
constexpr double LongestHoldMs = 10000;
constexpr double MsPerDay = 86400000.0;

// Removes the entries before `cut` and puts a Dropped entry first; how many went.
qsizetype dropBefore(PacketList &packets, qint64 cut)
{
    const auto kept = std::lower_bound(
        packets.cbegin(), packets.cend(), cut,
        [](const Packet &packet, qint64 position) { return packet.position < position; });
    const qsizetype removed = kept - packets.cbegin();
    if (removed == 0)
        return 0;
    const Timestamp lastDropped = packets[removed - 1].time;
    packets.remove(0, removed);
    packets.prepend({lastDropped, cut, 0, Packet::Dropped});
    packets.squeeze();
    return removed;
}

} // namespace

bool ReceiveState::trim(const QList<const PacketList *> &assembled)
{
    if (buffer.size() - buffer.base() <= 2 * retained)
        return false;
    qint64 cut = buffer.size() - retained;
    for (const PacketList *packets : assembled) {
        if (!packets->isEmpty() && packets->constLast().state == Packet::Open)
            cut = qMin(cut, packets->constLast().position);
    }
    // At the start of a chunk, so that the kept part reads as it came.
    const auto chunk = std::lower_bound(
        rawChunks.cbegin(), rawChunks.cend(), cut,
        [](const Packet &packet, qint64 position) { return packet.position < position; });
    if (chunk == rawChunks.cend() || chunk->position <= buffer.base())
        return false;
    cut = chunk->position;
    const qsizetype removedChunks = dropBefore(rawChunks, cut);
    // A detection that began in the dropped part goes on from the first chunk kept.
    detectionStart = int(qMax<qsizetype>(1, detectionStart - removedChunks + 1));
    for (PacketList *packets : {&version1Packets, &version2Packets, &version3Packets})
        dropBefore(*packets, cut);
    buffer.dropBefore(cut);
    return true;
}

bool ReceiveState::packetGrowing() const
{
    const auto growing = [this](const PacketList &packets, QByteArrayView marker) {
        if (packets.isEmpty())
            return false;
        const Packet &last = packets.constLast();
        return last.state == Packet::Open && last.size > 0 &&
               buffer.view(last.position, qMin<qint64>(last.size, marker.size())) == marker;
    };
    const auto growing1 = [&] { return growing(version1Packets, ">"); };
    const auto growing2 = [&] { return growing(version2Packets, "\x55\xAA"); };
    const auto growing3 = [&] { return growing(version3Packets, "\x3E\x10"); };
    if (shownLog == &version1Packets)
        return growing1();
    if (shownLog == &version2Packets)
        return growing2();
    if (shownLog == &version3Packets)
        return growing3();
    // While the generation is unknown all three lists are assembled.
    return growing1() || growing2() || growing3();
}

void ReceiveState::log(const HeldString &sent)
{
    // The device's next bytes begin after the string in the buffer: what it said before is
    // over, whichever generation reads it.
    for (PacketList *packets : {&version1Packets, &version2Packets, &version3Packets})
        endOpenEntry(*packets);
    const Packet record{sent.time, buffer.size(), sent.bytes.size(), Packet::Sent};
    rawChunks.append(record);
    buffer.write(sent.bytes);
    if (shownLog != &rawChunks)
        shownLog->append(record);
}

void ReceiveState::noteSent(const QByteArray &bytes, Timestamp time)
{
    bytesSent += bytes.size();
    m_heldSent.append({time, bytes});
    flushSent(false);
}

bool ReceiveState::awaitsReply() const
{
    return holdsSent() || (!shownLog->isEmpty() && shownLog->constLast().state == Packet::Sent);
}

bool ReceiveState::flushSent(bool force)
{
    if (m_heldSent.isEmpty() || (!force && packetGrowing()))
        return false;
    for (const HeldString &sent : std::as_const(m_heldSent))
        log(sent);
    m_heldSent.clear();
    return true;
}

bool ReceiveState::sentOverdue(Timestamp now) const
{
    if (m_heldSent.isEmpty())
        return false;
    const auto lastReceived = std::find_if(rawChunks.crbegin(), rawChunks.crend(),
                                           [](const Packet &p) { return p.state != Packet::Sent; });
    const double quietMs =
        lastReceived == rawChunks.crend() ? StalledMs + 1 : (now - lastReceived->time) * MsPerDay;
    return quietMs > StalledMs || (now - m_heldSent.constFirst().time) * MsPerDay > LongestHoldMs;
}
