#include "protocol/ReceivePipeline.h"

#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "protocol/DecoderHost.h"
#include "protocol/OperationReplies.h"
#include "protocol/version1/Version1.h"
#include "protocol/version2/Version2.h"
#include "protocol/version3/Version3.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <functional>

namespace {

// The console's answers, and the longest of them: a chunk keeps that much of the one before,
// so an answer cut in two is still seen.
const char *const ConsoleAnswerTexts[] = {"DEVICE PASSWORD ERROR", "DEVICE PASSWORD OK",
                                          "[Press ENTER to execute the previous command again]",
                                          "Settings write OK EXTFLASH",
                                          "Settings write Error EXTFLASH"};
constexpr qsizetype LongestConsoleAnswer = 51;
constexpr double ProbeAfterSeconds = 2.0;
constexpr double ProbeEverySeconds = 5.0;
constexpr double SecondsPerDay = 86400.0;

// Recognised packets of a generation array that began at or after `from` (the current
// detection), and that `counts` takes: packets of an earlier device do not vote.
int countRecognised(const PacketList &packets, qint64 from,
                    const std::function<bool(const Packet &)> &counts)
{
    const auto first = std::lower_bound(
        packets.cbegin(), packets.cend(), from,
        [](const Packet &packet, qint64 position) { return packet.position < position; });
    return int(std::count_if(first, packets.cend(), [&counts](const Packet &packet) {
        return packet.state == Packet::Recognised && counts(packet);
    }));
}

} // namespace

ReceivePipeline::ReceivePipeline(DecoderHost &output, QObject *parent, qint64 retained)
    : QObject(parent)
    , m_output(output)
    , m_elected(output, [this] { return m_version == Detecting; })
    , m_version1(std::make_unique<Version1>(m_state, m_elected))
    , m_version2(std::make_unique<Version2>(m_state, m_elected))
    , m_version3(std::make_unique<Version3>(m_state, m_elected))
{
    m_state.retained = retained;
    // All the traffic held until a trim, at once: a buffer grown step by step would be copied
    // again at every step. (A single packet decoded on its own takes no such room.)
    m_state.buffer.reserve(2 * m_state.retained + m_state.retained / 8);
}

ReceivePipeline::~ReceivePipeline() = default;

void ReceivePipeline::assemble(ProtocolVersion version, qint64 rawIndex)
{
    m_decodingTime = m_state.rawChunks[rawIndex].time;
    switch (version) {
    case Generation1:
        m_version1->assembleVersion1(rawIndex);
        break;
    case Generation2:
        m_version2->assembleVersion2(rawIndex);
        break;
    case Generation3:
        m_version3->assembleVersion3(rawIndex);
        break;
    default:
        break;
    }
}

void ReceivePipeline::receive(Device *device, QByteArrayView chunk)
{
    // A console's answer acts on the device where it came among the lines: the chunk is taken
    // in up to the end of each answer in it, the answer then, and the rest after.
    qsizetype from = 0;
    if (device && device->type() == Device::ConsoleType) {
        for (const qsizetype end : consoleAnswerEnds(chunk)) {
            takeAfterHeld(device, chunk.sliced(from, end - from));
            from = end;
        }
    }
    takeAfterHeld(device, chunk.sliced(from));
}

void ReceivePipeline::takeAfterHeld(Device *device, QByteArrayView piece)
{
    // Strings written while a packet came in are logged right after it: the piece is taken in
    // up to the packet's end, then the rest, so nothing received later comes before them.
    while (m_state.holdsSent() && !m_state.holdAllSent) {
        const qsizetype end = heldPacketEnd(piece);
        if (end <= 0 || end >= piece.size())
            break;
        take(device, piece.first(end));
        piece = piece.sliced(end);
    }
    if (!piece.isEmpty())
        take(device, piece);
}

qsizetype ReceivePipeline::heldPacketEnd(QByteArrayView next) const
{
    qsizetype end = 0;
    for (const PacketList *packets : m_state.growingLists()) {
        const Packet &open = packets->constLast();
        const QByteArrayView entry = m_state.buffer.view(open.position, open.size);
        const qsizetype listEnd =
            packets == &m_state.version1Packets   ? Version1::lineEnd(entry, next)
            : packets == &m_state.version2Packets ? Version2::frameEnd(entry, next)
                                                  : Version3::frameEnd(entry, next);
        if (listEnd < 0)
            return -1;
        end = qMax(end, listEnd);
    }
    return end;
}

QList<qsizetype> ReceivePipeline::consoleAnswerEnds(QByteArrayView chunk) const
{
    const QByteArray text = m_consoleTail + chunk.toByteArray();
    const qsizetype fresh = m_consoleTail.size();
    QList<qsizetype> ends;
    for (const char *answer : ConsoleAnswerTexts) {
        const qsizetype length = qsizetype(qstrlen(answer));
        for (qsizetype at = text.indexOf(answer, qMax<qsizetype>(0, fresh - length + 1)); at >= 0;
             at = text.indexOf(answer, at + length))
            ends.append(at + length - fresh);
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

void ReceivePipeline::take(Device *device, QByteArrayView chunk, Timestamp time)
{
    const ProtocolVersion entryVersion = m_version;
    // The generation-1 packets this chunk can touch: the last, if still open, and new ones.
    qsizetype touched = m_state.version1Packets.size();
    if (touched > 0 && m_state.version1Packets.constLast().state == Packet::Open)
        --touched;

    const qsizetype size = chunk.size();
    m_state.buffer.write(chunk.data(), size);
    m_state.rawChunks.append({time, m_state.buffer.size() - size, size, Packet::Received});
    const qint64 rawIndex = m_state.rawChunks.size() - 1;
    if (Trace::enabled())
        Trace::write(
            {{QStringLiteral("t"), QStringLiteral("recv")},
             {QStringLiteral("port"), device ? device->portName() : QString()},
             {QStringLiteral("hex"), QString::fromLatin1(chunk.toByteArray().toHex().toUpper())},
             {QStringLiteral("ts"), Trace::elapsedMs()}});

    if (m_version == Detecting)
        detect(rawIndex);
    else
        assemble(m_version, rawIndex);

    const int operation = device && m_replies ? device->operation() : int(Device::NoOperation);
    if (operation == Device::FirmwareUpload && size == 5)
        m_replies->firmwareRequest(chunk);
    if (operation == Device::RecordedMemory || operation == Device::WholeMemory) {
        for (qsizetype i = touched; i < m_state.version1Packets.size(); ++i) {
            Packet &packet = m_state.version1Packets[i];
            if (packet.state == Packet::Sent || packet.state == Packet::Open)
                continue;
            // An accepted block shows as taken in the log.
            if (m_replies->memoryLine(m_state.buffer.view(packet.position, packet.size)))
                m_state.version1Packets[i].state = Packet::Recognised;
        }
    }
    if (device && device->type() == Device::ConsoleType)
        consoleAnswers(*device, chunk);

    m_state.bytesReceived += size;
    m_state.flushSent(false); // what was written meanwhile, now that the packet is complete
    if (m_state.trim(assembledLists()))
        Q_EMIT logTrimmed();
    Q_EMIT logChanged();
    if (entryVersion == Detecting && m_version != Detecting)
        Q_EMIT detectionEnded();
}

std::array<int, 3> ReceivePipeline::votes() const
{
    const qint64 from = m_state.detectionStartPosition();
    const auto any = [](const Packet &) { return true; };
    // Five bytes of noise can look like a hub's reply: only one whose check byte is right votes.
    const auto checked = [this](const Packet &packet) {
        const QByteArrayView frame = m_state.buffer.view(packet.position, packet.size);
        return frame.size() > 1 && crc8(frame.chopped(1).toByteArray()) == quint8(frame.back());
    };
    return {countRecognised(m_state.version1Packets, from, any),
            countRecognised(m_state.version2Packets, from, any),
            countRecognised(m_state.version3Packets, from, checked)};
}

QList<const PacketList *> ReceivePipeline::assembledLists() const
{
    switch (m_version) {
    case Detecting:
        return {&m_state.version1Packets, &m_state.version2Packets, &m_state.version3Packets};
    case Generation1:
        return {&m_state.version1Packets};
    case Generation2:
        return {&m_state.version2Packets};
    case Generation3:
        return {&m_state.version3Packets};
    default:
        return {};
    }
}

ProtocolVersion ReceivePipeline::elect(int c1, int c2, int c3)
{
    if (c2 + c3 < c1)
        return Generation1;
    if (c1 + c3 < c2)
        return Generation2;
    if (c1 + c2 < c3)
        return Generation3;
    return Detecting;
}

void ReceivePipeline::detect(qint64 rawIndex)
{
    m_version1->assembleVersion1(rawIndex);
    m_version2->assembleVersion2(rawIndex);
    m_version3->assembleVersion3(rawIndex);
    const auto [c1, c2, c3] = votes();
    const ProtocolVersion winner = elect(c1, c2, c3);
    if (winner == Detecting)
        return;

    PacketList &packets = winner == Generation1   ? m_state.version1Packets
                          : winner == Generation2 ? m_state.version2Packets
                                                  : m_state.version3Packets;
    // The log is a record: what the generation showed before this detection stays, what it made
    // of the detection's chunks is taken in again below.
    // (A note logged just before it, as the loss of the last device, stays.)
    const qint64 detectionStart = m_state.detectionStartPosition();
    const auto detected = std::lower_bound(
        packets.begin(), packets.end(), detectionStart,
        [](const Packet &packet, qint64 position) { return packet.position < position; });
    packets.erase(std::remove_if(detected, packets.end(),
                                 [](const Packet &packet) { return !packet.isOwn(); }),
                  packets.end());
    // The winner reads the chunks again as a decoder that has seen none of them: what it learnt
    // from the later ones (a server's name, say) must not colour the earlier.
    switch (winner) {
    case Generation1:
        m_version1 = std::make_unique<Version1>(m_state, m_elected);
        break;
    case Generation2:
        m_version2 = std::make_unique<Version2>(m_state, m_elected);
        break;
    default:
        m_version3 = std::make_unique<Version3>(m_state, m_elected);
        break;
    }
    // What is written meanwhile (a hub's settings read, the requests a type brings) is logged
    // once all is taken in again, after the chunk that elected the generation.
    const QScopedValueRollback holdAll(m_state.holdAllSent, true);
    setVersion(winner);
    if (winner == Generation3) {
        if (Device *hub = m_output.currentDevice()) {
            hub->setType(Device::HubType.toString());
            hub->setDevicePassword(QStringLiteral("470913"));
        }
        Q_EMIT hubElected();
    }
    // The winner generation sees every chunk of this detection again, this time for real.
    for (qint64 raw = qMax(0, m_state.detectionStart); raw < m_state.rawChunks.size(); ++raw)
        assemble(winner, raw);
    Q_EMIT elected(winner);
}

void ReceivePipeline::consoleAnswers(Device &device, QByteArrayView chunk)
{
    const QByteArray text = m_consoleTail + chunk.toByteArray();
    const qsizetype fresh = m_consoleTail.size();
    // Only an answer that ends in the new chunk counts: one answer is acted on once.
    const auto answered = [&text, fresh](const char *answer) {
        const qsizetype length = qsizetype(qstrlen(answer));
        return text.indexOf(answer, qMax<qsizetype>(0, fresh - length + 1)) >= 0;
    };
    const auto hint = [this](HintKind kind, const char *key) {
        m_output.context().showHint(
            kind, translate(m_output.context().language(), QString::fromLatin1(key)));
    };
    if (answered(ConsoleAnswerTexts[0])) {
        device.setReadLocked(true);
        m_output.locksChanged();
        hint(HintKind::Success, "mes_passwordneed");
    }
    if (answered(ConsoleAnswerTexts[1]) || answered(ConsoleAnswerTexts[2])) {
        device.setReadLocked(false);
        device.setDevicePassword(device.userPassword());
    }
    if (answered(ConsoleAnswerTexts[3])) {
        hint(HintKind::Success, "SR1");
        m_output.settingsWritten(true);
    }
    if (answered(ConsoleAnswerTexts[4])) {
        hint(HintKind::Alarm, "SR0");
        m_output.settingsWritten(false);
    }
    m_consoleTail = text.right(LongestConsoleAnswer - 1);
}

void ReceivePipeline::probe(Timestamp now)
{
    // Asked two seconds into the detection and every five seconds after, as long as nothing
    // has been recognised: a hub that missed one request, or whose line carries noise, is
    // still found.
    Device *device = m_output.currentDevice();
    if (!device || m_version != Detecting)
        return;
    if ((now - device->activeSince()) * SecondsPerDay <= ProbeAfterSeconds ||
        (m_probedAt > 0 && (now - m_probedAt) * SecondsPerDay < ProbeEverySeconds))
        return;
    const auto [c1, c2, c3] = votes();
    if (c1 + c2 + c3 > 0)
        return;
    const qsizetype logged = m_state.rawChunks.size();
    device->send(appendCrc8(QByteArray::fromHex("3110B0")));
    if (m_state.rawChunks.size() > logged || m_state.holdsSent())
        m_probedAt = now; // a failed write is tried again next tick
}

void ReceivePipeline::logSent(const QByteArray &bytes, Timestamp time)
{
    m_state.noteSent(bytes, time);
    Q_EMIT logChanged();
}

void ReceivePipeline::attach(Device &device)
{
    connect(&device, &Device::sent, this,
            [this](const QByteArray &bytes) { logSent(bytes, timestampNow()); });
    device.setReplyPending([this] { return m_state.awaitsReply(); });
}

void ReceivePipeline::setVersion(ProtocolVersion version)
{
    switch (version) {
    case Detecting:
        m_state.detectionStart = int(m_state.rawChunks.size());
        m_state.shownLog = &m_state.rawChunks;
        m_consoleTail.clear();
        m_probedAt = 0;
        break;
    case Raw:
        m_state.shownLog = &m_state.rawChunks;
        break;
    case Generation1:
        m_state.shownLog = &m_state.version1Packets;
        break;
    case Generation2:
        m_state.shownLog = &m_state.version2Packets;
        break;
    case Generation3:
        m_state.shownLog = &m_state.version3Packets;
        break;
    }
    const bool differs = version != m_version;
    m_version = version;
    Trace::write({{QStringLiteral("t"), QStringLiteral("version")},
                  {QStringLiteral("version"), versionName(version)}});
    Q_EMIT versionChanged(version, differs);
}

void ReceivePipeline::flushOverdueSent(Timestamp now)
{
    if (m_state.sentOverdue(now) && m_state.flushSent(true))
        Q_EMIT logChanged();
}

void ReceivePipeline::noteConnection(bool lost)
{
    m_state.noteConnection(lost ? Packet::DeviceLost : Packet::DeviceFound);
    Q_EMIT logChanged();
}

void ReceivePipeline::clear()
{
    m_state.rawChunks.clear();
    m_state.version1Packets.clear();
    m_state.version2Packets.clear();
    m_state.version3Packets.clear();
    m_state.bytesReceived = 0;
    m_state.bytesSent = 0;
    m_state.detectionStart = 0;
}
