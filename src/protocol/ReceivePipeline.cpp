#include "protocol/ReceivePipeline.h"

#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "protocol/DecoderHost.h"
#include "protocol/OperationReplies.h"
#include "protocol/version1/Version1.h"
#include "protocol/version2/Version2.h"
#include "protocol/version3/Version3.h"

#include <algorithm>

namespace {

// The console's answers, and the longest of them: a chunk keeps that much of the one before,
// so an answer cut in two is still seen.
const char *const ConsoleAnswerTexts[] = {"DEVICE PASSWORD ERROR", "DEVICE PASSWORD OK",
                                          "[Press ENTER to execute the previous command again]",
                                          "Settings write OK EXTFLASH",
                                          "Settings write Error EXTFLASH"};
constexpr qsizetype LongestConsoleAnswer = 51;
constexpr double ProbeAfterSeconds = 2.0;

// Recognised packets of a generation array that began at or after `from` (the current
// detection): packets of an earlier device do not vote.
int countRecognised(const TPacketArray &packets, qint64 from)
{
    const auto first = std::lower_bound(
        packets.cbegin(), packets.cend(), from,
        [](const TPacket &packet, qint64 position) { return packet.Position < position; });
    return int(std::count_if(first, packets.cend(), [](const TPacket &packet) {
        return packet.State == TPacket::Recognised;
    }));
}

} // namespace

ReceivePipeline::ReceivePipeline(TDecoderHost &output, QObject *parent)
    : QObject(parent)
    , m_output(output)
    , m_version1(std::make_unique<TVersion1>(m_state, output))
    , m_version2(std::make_unique<TVersion2>(m_state, output))
    , m_version3(std::make_unique<TVersion3>(m_state, output))
{
}

ReceivePipeline::~ReceivePipeline() = default;

void ReceivePipeline::assemble(TVersionType version, qint64 rawIndex)
{
    switch (version) {
    case vtVersion1:
        m_version1->AssembleVersion1(rawIndex);
        break;
    case vtVersion2:
        m_version2->AssembleVersion2(rawIndex);
        break;
    case vtVersion3:
        m_version3->AssembleVersion3(rawIndex);
        break;
    default:
        break;
    }
}

void ReceivePipeline::receive(TPortInfo *device, QByteArrayView chunk)
{
    const TVersionType entryVersion = m_version;
    // The generation-1 packets this chunk can touch: the last, if still open, and new ones.
    qsizetype touched = m_state.Version1Packets.size();
    if (touched > 0 && m_state.Version1Packets.constLast().State == TPacket::Open)
        --touched;

    const qsizetype size = chunk.size();
    m_state.Buffer.Write(chunk.data(), size);
    m_state.RawChunks.append(
        {DateTimeNow(), m_state.Buffer.Size() - size, size, TPacket::Received});
    const qint64 rawIndex = m_state.RawChunks.size() - 1;
    if (Trace::enabled())
        Trace::write(
            {{QStringLiteral("t"), QStringLiteral("recv")},
             {QStringLiteral("port"), device ? device->PortName() : QString()},
             {QStringLiteral("hex"), QString::fromLatin1(chunk.toByteArray().toHex().toUpper())}});

    if (m_version == vtDetect)
        detect(rawIndex);
    else
        assemble(m_version, rawIndex);

    const int operation = device && m_replies ? device->Operation() : TPortInfo::NoOperation;
    if (operation == TPortInfo::FirmwareUpload && size == 5)
        m_replies->firmwareRequest(chunk);
    if (operation == TPortInfo::RecordedMemory || operation == TPortInfo::WholeMemory) {
        for (qsizetype i = touched; i < m_state.Version1Packets.size(); ++i) {
            TPacket &packet = m_state.Version1Packets[i];
            if (packet.State == TPacket::Sent || packet.State == TPacket::Open)
                continue;
            // An accepted block shows as taken in the log.
            if (m_replies->memoryLine(m_state.Buffer.View(packet.Position, packet.Size)))
                m_state.Version1Packets[i].State = TPacket::Recognised;
        }
    }
    if (device && device->DeviceVer() == u"1")
        consoleAnswers(*device, chunk);

    m_state.BytesReceived += size;
    m_state.FlushSent(false); // what was written meanwhile, now that the packet is complete
    Q_EMIT logChanged();
    if (entryVersion == vtDetect && m_version != vtDetect)
        Q_EMIT detectionEnded();
}

TVersionType ReceivePipeline::elect(int c1, int c2, int c3)
{
    if (c2 + c3 < c1)
        return vtVersion1;
    if (c1 + c3 < c2)
        return vtVersion2;
    if (c1 + c2 < c3)
        return vtVersion3;
    return vtDetect;
}

void ReceivePipeline::detect(qint64 rawIndex)
{
    const qint64 from = m_state.DetectionStartPosition();
    m_version1->AssembleVersion1(rawIndex);
    const int c1 = countRecognised(m_state.Version1Packets, from);
    m_version2->AssembleVersion2(rawIndex);
    const int c2 = countRecognised(m_state.Version2Packets, from);
    m_version3->AssembleVersion3(rawIndex);
    const int c3 = countRecognised(m_state.Version3Packets, from);

    const TVersionType winner = elect(c1, c2, c3);
    if (winner == vtDetect)
        return;

    TPacketArray &packets = winner == vtVersion1   ? m_state.Version1Packets
                            : winner == vtVersion2 ? m_state.Version2Packets
                                                   : m_state.Version3Packets;
    packets.clear();
    setVersion(winner);
    if (winner == vtVersion3) {
        if (TPortInfo *hub = m_output.Q()) {
            hub->SetDeviceVer(QStringLiteral("250"));
            hub->SetDevicePassword(QStringLiteral("470913"));
        }
        Q_EMIT hubElected();
    }
    // The hub's page is up and has asked for its settings: the requests it wrote are logged
    // already, and come again, in their place, with the chunks of this detection.
    const qsizetype loggedMeanwhile = packets.size();
    // The winner generation sees every chunk of this detection again, this time for real.
    for (qint64 raw = qMax(0, m_state.DetectionStart); raw < m_state.RawChunks.size(); ++raw)
        assemble(winner, raw);
    packets.remove(0, loggedMeanwhile);
    Q_EMIT elected(winner);
}

void ReceivePipeline::consoleAnswers(TPortInfo &device, QByteArrayView chunk)
{
    const QByteArray text = m_consoleTail + chunk.toByteArray();
    const qsizetype fresh = m_consoleTail.size();
    // Only an answer that ends in the new chunk counts: one answer is acted on once.
    const auto answered = [&text, fresh](const char *answer) {
        const qsizetype length = qsizetype(qstrlen(answer));
        return text.indexOf(answer, qMax<qsizetype>(0, fresh - length + 1)) >= 0;
    };
    const auto hint = [this](int kind, const char *key) {
        m_output.MainHintShow(kind, Translate(m_output.Language(), QString::fromLatin1(key)));
    };
    if (answered(ConsoleAnswerTexts[0])) {
        device.SetReadLocked(true);
        m_output.LocksChanged();
        hint(1, "mes_passwordneed");
    }
    if (answered(ConsoleAnswerTexts[1]) || answered(ConsoleAnswerTexts[2])) {
        device.SetReadLocked(false);
        device.SetDevicePassword(device.UserPassword());
    }
    if (answered(ConsoleAnswerTexts[3])) {
        hint(1, "SR1");
        m_output.SettingsWriteResult(true);
    }
    if (answered(ConsoleAnswerTexts[4])) {
        hint(0, "SR0");
        m_output.SettingsWriteResult(false);
    }
    m_consoleTail = text.right(LongestConsoleAnswer - 1);
}

void ReceivePipeline::probe()
{
    // Asked once per detection, and only while nothing has been received: the strings the
    // program sends itself (the tile's type request, for one) must not keep a silent hub from
    // being found.
    TPortInfo *device = m_output.Q();
    if (!device || m_version != vtDetect || m_probed)
        return;
    if ((DateTimeNow() - device->FActiveTime) * 86400.0 <= ProbeAfterSeconds)
        return;
    const TPacketArray &raw = m_state.RawChunks;
    const auto received = std::any_of(
        raw.cbegin() + qBound<qsizetype>(0, qsizetype(m_state.DetectionStart), raw.size()),
        raw.cend(), [](const TPacket &packet) { return packet.State != TPacket::Sent; });
    if (received)
        return;
    const qsizetype logged = raw.size();
    device->SendAnsiString(AppendCrc8(QByteArray::fromHex("3110B0")));
    m_probed = raw.size() > logged; // a failed write is tried again next tick
}

void ReceivePipeline::attach(TPortInfo &device)
{
    connect(&device, &TPortInfo::sent, this, [this](const QByteArray &bytes) {
        m_state.Sent(bytes);
        Q_EMIT logChanged();
    });
    device.SetReplyPending([this] { return m_state.AwaitsReply(); });
}

void ReceivePipeline::setVersion(TVersionType version)
{
    switch (version) {
    case vtDetect:
        m_state.DetectionStart = int(m_state.RawChunks.size());
        m_state.ShownLog = &m_state.RawChunks;
        m_consoleTail.clear();
        m_probed = false;
        break;
    case vtVersion0:
        m_state.ShownLog = &m_state.RawChunks;
        break;
    case vtVersion1:
        m_state.ShownLog = &m_state.Version1Packets;
        break;
    case vtVersion2:
        m_state.ShownLog = &m_state.Version2Packets;
        break;
    case vtVersion3:
        m_state.ShownLog = &m_state.Version3Packets;
        break;
    }
    const bool differs = version != m_version;
    m_version = version;
    Trace::write({{QStringLiteral("t"), QStringLiteral("version")},
                  {QStringLiteral("version"), VersionName(version)}});
    Q_EMIT versionChanged(version, differs);
}

void ReceivePipeline::flushOverdueSent()
{
    if (m_state.SentOverdue() && m_state.FlushSent(true))
        Q_EMIT logChanged();
}

void ReceivePipeline::clear()
{
    m_state.RawChunks.clear();
    m_state.Version1Packets.clear();
    m_state.Version2Packets.clear();
    m_state.Version3Packets.clear();
    m_state.BytesReceived = 0;
    m_state.BytesSent = 0;
    m_state.DetectionStart = 0;
}
