/*
 * Cuts the hub's reply frames out of the received chunks, shows their contents and keeps the
 * request queue moving. assembleVersion3 completes an entry of the shared packet list and passes
 * its index to decodeVersion3, which dispatches on the type byte. Control also runs back to the
 * device: a slot settings reply queues one sensor request per slot, and a reply that ends the
 * received data releases the next queued request. Sensor state replies are matched to their slot
 * through the request entry directly before them, so the order of entries in the list matters.
 */
#include "protocol/version3/Version3.h"

#include "core/Colors.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "protocol/DecoderHost.h"
#include "protocol/HubFrames.h"
#include "protocol/PacketAssembly.h"

namespace {

const char ReplyMarker[] = {'\x3E', '\x10'};
// These four bytes are the least that replyLength needs, since it takes bytes 2 and 3.
constexpr qint64 HeadSize = 4; // marker, type and the first body byte
constexpr qint64 SlotCount = 3;
// Only the first 8 bytes of a block are read: a 6-byte field and two single bytes.
constexpr qint64 SlotBlockSize = 16;
// One kind byte, six bytes shown as hex and one signed level byte.
constexpr qint64 SearchItemSize = 8;

using namespace HubFrames;
// Names for the reply side of the dispatch; a reply carries the same type value as the request
// constant.
constexpr quint8 CommandResult = Command;
constexpr quint8 SearchResult = Search;

// Hours are not wrapped at 24: 90000 s → 25:00:00.
QString elapsedText(quint32 seconds)
{
    // The precision pads each part to two digits: 3725 s gives 01:02:05.
    return QString::asprintf("%2.2u:%2.2u:%2.2u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// A kind outside the list stays visible by its number, so 9 reads "type #9".
QString sensorKindName(quint8 kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("LLS");
    case 2:
        return QStringLiteral("Bridge");
    case 3:
        return QStringLiteral("Escort");
    case 4:
        return QStringLiteral("Thermo");
    default:
        return QStringLiteral("type #") + QString::number(kind);
    }
}

} // namespace

Version3::Version3(ReceiveState &receive, DecoderHost &host)
    : m_receive(receive)
    , m_host(host)
{
}

// Counts how many bytes of `next` finish the frame begun in `entry`, or gives -1 while the head or
// the rest is not there yet. If the reply is 12 bytes long and `entry` holds 5, the answer is 7;
// if `entry` already holds it all, 0.
qsizetype Version3::frameEnd(QByteArrayView entry, QByteArrayView next)
{
    if (entry.size() + next.size() < HeadSize)
        return -1;
    const auto byte = [&](qsizetype at) {
        return quint8(at < entry.size() ? entry[at] : next[at - entry.size()]);
    };
    const qint64 end = qMax<qint64>(0, HubFrames::replyLength(byte(2), byte(3)) - entry.size());
    return end <= next.size() ? end : -1;
}

void Version3::assembleVersion3(qint64 rawIndex)
{
    if (rawIndex < 0 || rawIndex >= m_receive.rawChunks.size())
        return;
    // Copied because the lists may grow during the loop, when decoding writes requests.
    const Packet chunk = m_receive.rawChunks[rawIndex];
    const qint64 chunkEnd = chunk.position + chunk.size;
    // Read once, before any frame of this chunk is decoded. Only a reply that ends exactly here
    // calls sendNext, so replaying an older chunk with later data behind it sends nothing from the
    // queue.
    const qint64 bufferEnd = m_receive.buffer.size();
    PacketList &packets = m_receive.version3Packets;
    if (!beginChunk(packets, chunk))
        return;
    for (;;) {
        const Packet last = packets.constLast();
        const qint64 marker = findMarker(m_receive.buffer, last, chunk, ReplyMarker);
        if (marker < 0) {
            closeOverlongEntry(packets);
            return;
        }
        if (marker != last.position) {
            // The bytes before the marker stay an entry of their own.
            splitLastEntry(packets, chunk, marker);
            continue;
        }
        if (marker + HeadSize > chunkEnd)
            return;
        // A frame is complete only within this chunk, also when chunks are replayed: its length
        // comes from bytes of its own, so a search result waits for all the sensors it counts.
        const qint64 length = HubFrames::replyLength(m_receive.buffer.readUInt8(marker + 2),
                                                     m_receive.buffer.readUInt8(marker + 3));
        const qint64 frameEnd = marker + length;
        if (frameEnd > chunkEnd)
            return;
        // Both must be in place before decoding, which tests the state and compares the size with
        // the expected reply length.
        packets.last().size = length;
        packets.last().state = Packet::Received;
        // Decoding may write a request, which moves the end of the data: look before.
        const bool lastReceived = frameEnd == bufferEnd;
        decodeVersion3(packets.size() - 1);
        if (lastReceived) {
            // The hub has answered: the next queued request may go out.
            if (Device *device = m_host.currentDevice())
                device->sendNext();
            return;
        }
        appendChunkRest(packets, chunk, frameEnd);
    }
}

// Entries that are out of range, not Received or too short are left alone. An unknown type also
// stays Received and shows nothing.
void Version3::decodeVersion3(qint64 index)
{
    PacketList &packets = m_receive.version3Packets;
    if (index < 0 || index >= packets.size() || packets[index].state != Packet::Received)
        return;
    const Packet entry = packets[index];
    const quint8 type = m_receive.buffer.readUInt8(entry.position + 2);
    if (entry.size < HubFrames::replyLength(type, m_receive.buffer.readUInt8(entry.position + 3)))
        return; // not a whole frame: nothing in it can be trusted to lie inside the entry
    // Looks the entry up by index at the time of the call, so no reference into the list has to
    // survive its growth.
    const auto take = [&packets, index] { packets[index].state = Packet::Recognised; };
    // The state is set first: decoding may write requests, which the send path logs here.
    switch (type) {
    case MasterInfo:
        take();
        decodeMaster(entry.position);
        break;
    case SlotSettings:
        take();
        decodeSlots(entry.position);
        break;
    // Both write replies carry a result code in byte 3. It is shown to the user, and the host is
    // told whether it was 0, meaning success; a plain command reply only gets the hint.
    case SlotWrite:
    case SensorWrite:
        take();
        showResult(m_receive.buffer.readUInt8(entry.position + 3));
        m_host.settingsWritten(m_receive.buffer.readUInt8(entry.position + 3) == 0);
        break;
    case CommandResult:
        take();
        showResult(m_receive.buffer.readUInt8(entry.position + 3));
        break;
    // Here the state changes only after decoding succeeds: a reply without a matching request
    // before it stays Received.
    case SensorState:
        if (decodeSensorState(index))
            take();
        break;
    case SearchResult:
        take();
        decodeSearch(entry.position);
        break;
    default:
        break;
    }
}

void Version3::send(const QString &ident, const Variant &value) const
{
    m_host.routeValue(ident, value, QString(), ElementGreen);
}

// Bytes 3 to 8 serve twice, in two hex forms: as the name of the current device, if there is one,
// and as the displayed master_1.
void Version3::decodeMaster(qint64 frame) const
{
    const TrafficBuffer &b = m_receive.buffer;
    if (Device *device = m_host.currentDevice())
        device->setName(b.readHex(frame + 3, 6, QByteArray(), false));
    send(QStringLiteral("master_1"), b.readHex(frame + 3, 6, " ", true));
    send(QStringLiteral("master_2"), QString::fromLatin1(b.readBytes(frame + 9, 4)));
    send(QStringLiteral("master_3"), qint32(b.readUInt8(frame + 13)));
    send(QStringLiteral("master_4"), elapsedText(b.readUInt32(frame + 14)));
}

// Shows three fields of every slot, then asks for the live state of each slot's sensor. Those
// answers come back through decodeSensorState, which fills fields 4 to 8 under the same sensor_
// names.
void Version3::decodeSlots(qint64 frame) const
{
    const TrafficBuffer &b = m_receive.buffer;
    // Slots count from 1 here, so the blocks start at offsets 3, 19 and 35.
    const auto block = [frame](int slot) { return frame + 3 + SlotBlockSize * (slot - 1); };
    // Each value goes out under two names: slot 2, field 3 becomes master_2_3 and sensor_2_3.
    const auto sendBoth = [this](int slot, int field, const Variant &value) {
        const QString suffix = QString::number(slot) + u'_' + QString::number(field);
        send(QStringLiteral("master_") + suffix, value);
        send(QStringLiteral("sensor_") + suffix, value);
    };
    for (int slot = 1; slot <= SlotCount; ++slot)
        sendBoth(slot, 1, b.readHex(block(slot), 6, " ", true));
    for (int slot = 1; slot <= SlotCount; ++slot)
        sendBoth(slot, 2, qint32(b.readUInt8(block(slot) + 6)));
    for (int slot = 1; slot <= SlotCount; ++slot)
        sendBoth(slot, 3, qint32(b.readUInt8(block(slot) + 7)));

    // Read what each slot's sensor reports; the queue writes one request per reply.
    if (Device *device = m_host.currentDevice()) {
        // On the wire slots count from 0. The loop variable is a char so that `+` appends it as
        // one raw byte; decodeSensorState later reads that byte back from the logged request.
        for (char slot = 0; slot < SlotCount; ++slot)
            device->send(appendCrc8(QByteArray("\x31\x10\xB4", 3) + slot));
    }
}

// Code 0 reports success and 250 to 255 index the six error texts: 252 picks entry 2,
// mes_ERROR_INTERNAL. Codes 1 to 249 show no hint. The table must keep six entries, because a byte
// can reach 255.
void Version3::showResult(quint8 code) const
{
    static const char16_t *const errors[] = {
        u"mes_ERROR_NOT_SUPPROTED", u"mes_ERROR_INVALID_HANDLE", u"mes_ERROR_INTERNAL",
        u"mes_ERROR_NOT_CONNECTED", u"mes_ERROR_NOT_FOUND",      u"mes_ERROR_SIZE"};
    if (code == 0)
        m_host.context().showHint(HintKind::Success, translate(m_host.context().language(),
                                                               QStringLiteral("mes_SUCCESS")));
    else if (code >= 250)
        m_host.context().showHint(
            HintKind::Alarm,
            translate(m_host.context().language(), QString::fromUtf16(errors[code - 250])));
}

// The reply does not say which slot it describes, so the slot is taken from the request logged
// just before it. Returns false, having sent nothing, when that entry is absent, is not a sent
// request or is too short.
bool Version3::decodeSensorState(qint64 index) const
{
    if (index == 0)
        return false;
    const Packet request = m_receive.version3Packets[index - 1];
    // The request 31 10 B4 slot crc; its slot index is byte 3.
    if (request.state != Packet::Sent || request.size < 4)
        return false;
    const quint8 slotIndex = m_receive.buffer.readUInt8(request.position + 3);
    if (slotIndex > 3)
        return false;
    const TrafficBuffer &b = m_receive.buffer;
    const qint64 frame = m_receive.version3Packets[index].position;
    // The wire index is turned back into the 1-based slot of the names: index 1 gives sensor_2_4
    // to sensor_2_8.
    const QString prefix = QStringLiteral("sensor_") + QString::number(slotIndex + 1) + u'_';
    send(prefix + u'4', qint32(b.readUInt8(frame + 3)));
    send(prefix + u'5', qint32(b.readUInt16(frame + 4)));
    send(prefix + u'6', qint32(b.readUInt16(frame + 6)));
    send(prefix + u'7', b.readUInt32(frame + 8));
    send(prefix + u'8', b.readUInt32(frame + 12));
    // decodeSlots asks for the slots in ascending order, so the reply for the last one ends the
    // round.
    if (slotIndex == SlotCount - 1)
        m_host.settingsReported();
    return true;
}

// Earlier results are cleared first, even when nothing was found. The hint for an empty search
// appears whether or not the results can be listed.
void Version3::decodeSearch(qint64 frame) const
{
    const TrafficBuffer &b = m_receive.buffer;
    const bool listed = m_host.clearSensorResults();
    const quint8 count = b.readUInt8(frame + 3);
    if (count == 0)
        m_host.context().showHint(HintKind::Alarm, translate(m_host.context().language(),
                                                             QStringLiteral("mes_sensornotfound")));
    if (!listed)
        return;
    for (int i = 0; i < count; ++i) {
        // Items follow the count byte without gaps: item 2 starts at 4 + 16 = 20.
        const qint64 item = frame + 4 + SearchItemSize * i;
        const QString ident = QStringLiteral("FindResultSensors") + QString::number(i);
        const QString kind = sensorKindName(b.readUInt8(item));
        // The entry is added first, then its value and caption are addressed to it by the same
        // identifier.
        m_host.addSensorResult(ident, kind);
        send(ident, b.readHex(item + 1, 6, " ", true));
        // The level byte is signed: C4 reads as -60, so a sensor of kind 1 is captioned "LLS / -60
        // dB".
        m_host.setItemCaption(ident, kind + QStringLiteral(" / ") +
                                         QString::number(b.readInt8(item + 7)) +
                                         QStringLiteral(" dB"));
    }
}
