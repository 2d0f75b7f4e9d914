/*
 * Cuts binary frames out of the received byte stream and turns their fields into named values for
 * the host. Each raw chunk goes through assembleVersion2, which searches the last entry of the
 * shared packet list for the marker, waits until the whole frame has arrived, marks it Received
 * and hands its index to decodeVersion2. That method picks a decoder by record type, and the
 * decoders read the shared buffer at fixed offsets from the frame start. The entry state drives
 * the flow: only a Received entry is decoded, and it becomes Recognised once a decoder accepts it.
 */
#include "protocol/version2/Version2.h"

#include "core/Colors.h"
#include "i18n/Dictionary.h"
#include "protocol/DecoderHost.h"
#include "protocol/DeviceTexts.h"
#include "protocol/PacketAssembly.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

const char FrameMarker[] = {'\x55', '\xAA'};
// Still counted in every frame length, so that the search for the next marker starts behind these
// two bytes.
constexpr qint64 TrailerSize = 2; // not interpreted

// One row of the dispatch table in decodeVersion2: which decoder handles a type, and the shortest
// payload it can read without leaving the frame.
struct RecordType
{
    quint32 type;
    qint64 payloadSize; // bytes the fields need after the header
    void (Version2::*decode)(qint64 frame) const;
};

} // namespace

Version2::Version2(ReceiveState &receive, DecoderHost &host)
    : m_receive(receive)
    , m_host(host)
{
}

// Works on two byte views alone and leaves the packet list untouched. The result counts bytes of
// `next` only: with 5 bytes in `entry` and a payload length of 4, the frame takes 8 + 4 + 2 = 14
// bytes, so 9 are returned if `next` has that many. An entry that already holds the whole frame
// gives 0.
qsizetype Version2::frameEnd(QByteArrayView entry, QByteArrayView next)
{
    if (entry.size() + next.size() < HeaderSize)
        return -1;
    // Reads the two views as one run of bytes, since the length field may be split between them.
    // The size check above keeps indexes 6 and 7 in range.
    const auto byte = [&](qsizetype at) {
        return quint8(at < entry.size() ? entry[at] : next[at - entry.size()]);
    };
    const qint64 frameSize = HeaderSize + (byte(6) | byte(7) << 8) + TrailerSize;
    const qint64 end = qMax<qint64>(0, frameSize - entry.size());
    return end <= next.size() ? end : -1;
}

void Version2::assembleVersion2(qint64 rawIndex)
{
    if (rawIndex < 0 || rawIndex >= m_receive.rawChunks.size())
        return;
    // A copy, like `last` below: the loop changes the packet list while it still needs these
    // positions.
    const Packet chunk = m_receive.rawChunks[rawIndex];
    const qint64 chunkEnd = chunk.position + chunk.size;
    PacketList &packets = m_receive.version2Packets;
    if (!beginChunk(packets, chunk))
        return;
    // Each pass either sets the bytes before a marker apart, completes one frame, or returns to
    // wait for more data. One chunk can therefore yield several frames.
    for (;;) {
        const Packet last = packets.constLast();
        const qint64 marker = findMarker(m_receive.buffer, last, chunk, FrameMarker);
        if (marker < 0) {
            closeOverlongEntry(packets);
            return;
        }
        if (marker != last.position) {
            // The bytes before the marker stay an entry of their own.
            splitLastEntry(packets, chunk, marker);
            continue;
        }
        // A frame is complete only with the bytes up to this chunk's end. When chunks are
        // replayed the buffer reaches further, but the chunks after this one will be taken in
        // themselves: a frame completed from their bytes would be taken in twice.
        if (marker + HeaderSize > chunkEnd)
            return;
        const qint64 frameSize = HeaderSize + m_receive.buffer.readUInt16(marker + 6) + TrailerSize;
        if (marker + frameSize > chunkEnd)
            return;
        // Size and state must be set before the call: decodeVersion2 skips an entry that is not
        // Received and works out the payload length from its size.
        packets.last().size = frameSize;
        packets.last().state = Packet::Received;
        decodeVersion2(packets.size() - 1);
        if (marker + frameSize == chunkEnd)
            return;
        // Bytes left in the chunk form the last entry, which the next pass searches for another
        // marker.
        appendChunkRest(packets, chunk, marker + frameSize);
    }
}

void Version2::decodeVersion2(qint64 index)
{
    // The payload size follows from the last field each decoder reads. Navigation ends with one
    // byte at offset 30, so it needs 31 - 8 = 23 bytes. A decoder that reads further needs a
    // larger number here.
    static const RecordType types[] = {{65552, 23, &Version2::decodeNavigation},
                                       {131073, 8, &Version2::decodeTime},
                                       {131074, 14, &Version2::decodeModem},
                                       {196609, 4, &Version2::decodePower},
                                       {2097161, 4, &Version2::decodeInputsOutputs}};
    PacketList &packets = m_receive.version2Packets;
    if (index < 0 || index >= packets.size() || packets[index].state != Packet::Received)
        return;
    const Packet entry = packets[index];
    const quint32 type = m_receive.buffer.readUInt32(entry.position + 2);
    // A frame of 18 bytes leaves 8 for the payload, just enough for decodeTime. Longer payloads
    // are accepted too, and their extra bytes ignored.
    const qint64 payload = entry.size - HeaderSize - TrailerSize;
    for (const RecordType &known : types) {
        // A payload too short for its fields is not shown at all.
        if (known.type == type && payload >= known.payloadSize) {
            // Marking the entry also makes a second call for the same index do nothing.
            packets[index].state = Packet::Recognised;
            (this->*known.decode)(entry.position);
            return;
        }
    }
}

void Version2::send(const QString &ident, const Variant &value) const
{
    m_host.routeValue(ident, value, QString(), ElementGreen);
}

// Offsets count from the marker, so the payload starts at 8; its first four bytes are not read
// here.
void Version2::decodeNavigation(qint64 frame) const
{
    const TrafficBuffer &b = m_receive.buffer;
    send(QStringLiteral("_Latitude"), double(b.readFloat(frame + 12)));
    send(QStringLiteral("_Longitude"), double(b.readFloat(frame + 16)));
    // Halves to even; an altitude no integer can hold shows nothing.
    const double altitude = b.readFloat(frame + 20);
    // Converting NaN, an infinity or a value outside the qint32 range to an integer is undefined
    // in C++, so the test has to come before the cast.
    const bool representable =
        std::isfinite(altitude) && std::fabs(altitude) < std::numeric_limits<qint32>::max();
    send(QStringLiteral("_Altitude"),
         representable ? Variant(qint32(roundHalfEven(altitude))) : Variant());
    // Speed, azimuth and HDOP arrive as hundredths in 16 bits: 1234 is shown as 12.34.
    send(QStringLiteral("_Speed"), b.readUInt16(frame + 24) / 100.0);
    send(QStringLiteral("_Azimuth"), b.readUInt16(frame + 26) / 100.0);
    send(QStringLiteral("_HDOP"), b.readUInt16(frame + 28) / 100.0);
    send(QStringLiteral("_Satellites"), qint32(b.readUInt8(frame + 30)));
}

void Version2::decodeTime(qint64 frame) const
{
    send(QStringLiteral("_InternalTtime"), deviceTimeText(m_receive.buffer.readUInt32(frame + 8)));
    send(QStringLiteral("_Uptime"), uptimeText(m_receive.buffer.readUInt32(frame + 12)));
}

void Version2::decodeModem(qint64 frame) const
{
    // Registration states as the device documentation names them, and in English.
    struct StateText
    {
        QString russian;
        QString english;
    };
    // Built once, on the first modem frame. Codes without an entry, such as 8 or 10, send no
    // _ModemStatus at all.
    static const QHash<quint8, StateText> states = {
        {0, {QStringLiteral("Отсутствует"), QStringLiteral("not registered")}},
        {1,
         {QStringLiteral("регистрация в домашней сети"),
          QStringLiteral("registered in the home network")}},
        {2, {QStringLiteral("поиск сети"), QStringLiteral("searching for a network")}},
        {3, {QStringLiteral("регистрация отклонена"), QStringLiteral("registration denied")}},
        {4, {QStringLiteral("резерв"), QStringLiteral("reserved")}},
        {5, {QStringLiteral("регистрация в роуминге"), QStringLiteral("registered in roaming")}},
        {6, {QStringLiteral("ошибка ПИН"), QStringLiteral("PIN error")}},
        {7, {QStringLiteral("резерв"), QStringLiteral("reserved")}},
        {9,
         {QStringLiteral("GPRS активирован в домашней сети"),
          QStringLiteral("GPRS active in the home network")}},
        {13,
         {QStringLiteral("GPRS активирован в роуминге"),
          QStringLiteral("GPRS active in roaming")}}};
    const TrafficBuffer &b = m_receive.buffer;
    const auto state = states.constFind(b.readUInt8(frame + 8));
    const int language = m_host.context().language();
    // Language 0 selects the Russian text, any other language the English one.
    if (state != states.cend())
        send(QStringLiteral("_ModemStatus"), language == 0 ? state->russian : state->english);
    send(QStringLiteral("ML"), qint32(b.readUInt8(frame + 9)));
    const quint16 network = b.readUInt16(frame + 10); // MCC × 100 + MNC
    send(QStringLiteral("ML2"), qint32(network));
    // Integer division drops the operator part: 25001 gives country 250, while the operator lookup
    // below takes the full number.
    send(QStringLiteral("ML1"), mobileCountryName(QString::number(network / 100), language));
    send(QStringLiteral("ML2"), mobileOperatorName(QString::number(network)));
    send(QStringLiteral("_ModemInSMS"), qint32(b.readUInt16(frame + 18)));
    send(QStringLiteral("_ModemOutSMS"), qint32(b.readUInt16(frame + 20)));
}

// Both voltages are sent in thousandths: 12600 becomes 12.6.
void Version2::decodePower(qint64 frame) const
{
    send(QStringLiteral("_ExternalVoltage"), m_receive.buffer.readUInt16(frame + 8) / 1000.0);
    send(QStringLiteral("_BatteryVoltage"), m_receive.buffer.readUInt16(frame + 10) / 1000.0);
}

void Version2::decodeInputsOutputs(qint64 frame) const
{
    // The same names every frame: made once, they are routed as quickly as literals.
    static const auto names = [](const QString &prefix) {
        std::array<QString, 8> all;
        for (int i = 0; i < 8; ++i)
            all[i] = prefix + QString::number(i);
        return all;
    };
    static const std::array<QString, 8> inputNames = names(QStringLiteral("ID"));
    static const std::array<QString, 8> outputNames = names(QStringLiteral("OD"));
    const quint16 inputs = m_receive.buffer.readUInt16(frame + 8);
    const quint16 outputs = m_receive.buffer.readUInt16(frame + 10);
    // Bit i belongs to name i, and the shift binds tighter than the mask. An input word of 5
    // (binary 101) sets ID0 and ID2 to 1 and the other inputs to 0. Bits 8 to 15 are ignored.
    for (int i = 0; i < 8; ++i) {
        send(inputNames[i], quint8(inputs >> i & 1));
        send(outputNames[i], quint8(outputs >> i & 1));
    }
}
