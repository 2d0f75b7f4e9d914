#include "protocol/PacketDecoding.h"

#include "link/Device.h"
#include "protocol/DecoderHost.h"
#include "protocol/ReceiveState.h"
#include "protocol/version1/Version1.h"
#include "protocol/version2/Version2.h"
#include "protocol/version3/Version3.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

// Takes down what a decoder reports instead of showing it. Its device is a stand-in whose port is
// never opened: what the decoder learns or asks of it goes nowhere.
class CollectingHost : public QuietDecoderHost
{
public:
    CollectingHost(DecodedPacket &packet, int language)
        : m_packet(packet)
        , m_context(language)
    {
        QObject::connect(&m_context, &WindowContext::hintRequested,
                         [this](HintKind, const QString &text) { m_packet.hints.append(text); });
    }

    bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                    QRgb color) override
    {
        m_packet.values.append({name, value.toString(), alternate, color, takeFieldReads()});
        return true;
    }
    // In a binary frame, a decoder reads a value's bytes just before it routes the value: what
    // was read since the last value is its field, but for the frame's header.
    void traceFields(TrafficBuffer &buffer, qint64 headerSize)
    {
        buffer.noteReads(&m_reads);
        m_headerSize = headerSize;
    }
    WindowContext &context() const override { return m_context; }
    Device *currentDevice() const override { return &m_device; }
    void addSensorResult(const QString &ident, const QString &caption) override
    {
        m_packet.values.append({ident, caption, QString(), 0, {}});
    }

private:
    QList<TrafficBuffer::Read> takeFieldReads()
    {
        QList<TrafficBuffer::Read> field;
        for (const TrafficBuffer::Read &read : std::exchange(m_reads, {})) {
            const auto covers = [&read](const TrafficBuffer::Read &other) {
                return other.position <= read.position &&
                       other.position + other.size >= read.position + read.size;
            };
            if (read.position + read.size <= m_headerSize ||
                std::any_of(field.begin(), field.end(), covers))
                continue;
            // A read that covers earlier ones stands for them.
            field.removeIf([&read](const TrafficBuffer::Read &other) {
                return read.position <= other.position &&
                       read.position + read.size >= other.position + other.size;
            });
            field.append(read);
        }
        return field;
    }

    DecodedPacket &m_packet;
    mutable WindowContext m_context;
    QList<TrafficBuffer::Read> m_reads;
    qint64 m_headerSize = 0;
    mutable Device m_device{QStringLiteral("decoded")};
};

QString typeOf(ProtocolVersion version, QByteArrayView bytes)
{
    switch (version) {
    case Generation1: {
        const qsizetype end = bytes.indexOf('=');
        return end > 0 ? QString::fromLatin1(bytes.first(end)) : QString();
    }
    case Generation2:
        // The record type, a little-endian number after the two bytes of the frame's start.
        return bytes.size() >= 6 ? QString::number(qFromLittleEndian<quint32>(bytes.data() + 2))
                                 : QString();
    case Generation3:
        // The reply code, after the start and the address.
        return bytes.size() >= 3
                   ? QStringLiteral("0x") +
                         QString::fromLatin1(bytes.sliced(2, 1).toByteArray().toHex().toUpper())
                   : QString();
    default:
        return QString();
    }
}

// The bytes of a hub reply before its fields: its start, address and reply code.
constexpr qint64 HubHeaderSize = 3;

} // namespace

namespace PacketDecoding {

DecodedPacket decode(ProtocolVersion version, QByteArrayView bytes, int language)
{
    DecodedPacket packet;
    packet.type = typeOf(version, bytes);
    CollectingHost host(packet, language);
    ReceiveState state;
    state.buffer.write(bytes.data(), bytes.size());
    state.rawChunks.append({timestampNow(), 0, bytes.size(), Packet::Received});
    const PacketList *packets = nullptr;
    switch (version) {
    case Generation1:
        Version1(state, host).assembleVersion1(0);
        packets = &state.version1Packets;
        break;
    case Generation2:
        host.traceFields(state.buffer, Version2::HeaderSize);
        Version2(state, host).assembleVersion2(0);
        packets = &state.version2Packets;
        break;
    case Generation3:
        host.traceFields(state.buffer, HubHeaderSize);
        Version3(state, host).assembleVersion3(0);
        packets = &state.version3Packets;
        break;
    default:
        return packet;
    }
    packet.recognised = !packets->isEmpty() && packets->constFirst().state == Packet::Recognised;
    return packet;
}

} // namespace PacketDecoding
