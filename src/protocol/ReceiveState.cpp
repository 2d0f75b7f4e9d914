#include "protocol/ReceiveState.h"

#include "protocol/PacketAssembly.h"

#include <algorithm>
#include <array>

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

QList<const PacketList *> ReceiveState::growingLists() const
{
    const auto growing = [this](const PacketList &packets, QByteArrayView marker) {
        if (packets.isEmpty())
            return false;
        const Packet &last = packets.constLast();
        return last.state == Packet::Open && last.size > 0 &&
               buffer.view(last.position, qMin<qint64>(last.size, marker.size())) == marker;
    };
    const std::array<std::pair<const PacketList *, QByteArrayView>, 3> lists{
        {{&version1Packets, ">"}, {&version2Packets, "\x55\xAA"}, {&version3Packets, "\x3E\x10"}}};
    QList<const PacketList *> found;
    for (const auto &[packets, marker] : lists) {
        // While the generation is unknown all three lists are assembled.
        if ((shownLog == packets || shownLog == &rawChunks) && growing(*packets, marker))
            found.append(packets);
    }
    return found;
}

void ReceiveState::logEntry(const Packet &entry)
{
    // The device's next bytes begin after the entry in the buffer: what it said before is
    // over, whichever generation reads it.
    for (PacketList *packets : {&version1Packets, &version2Packets, &version3Packets})
        endOpenEntry(*packets);
    rawChunks.append(entry);
    if (shownLog != &rawChunks)
        shownLog->append(entry);
}

void ReceiveState::noteConnection(quint8 state, Timestamp time)
{
    flushSent(true);
    logEntry({time, buffer.size(), 0, state});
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
    if (m_heldSent.isEmpty() || (!force && (holdAllSent || !growingLists().isEmpty())))
        return false;
    for (const HeldString &sent : std::as_const(m_heldSent)) {
        // Held for a packet that ended after it went out, it is logged at the packet's end: the
        // log reads in the order of time.
        const Timestamp after = rawChunks.isEmpty() ? 0 : rawChunks.constLast().time;
        logEntry({qMax(sent.time, after), buffer.size(), sent.bytes.size(), Packet::Sent});
        buffer.write(sent.bytes);
    }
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
