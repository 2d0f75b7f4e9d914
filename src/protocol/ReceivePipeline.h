#pragma once

#include "protocol/ElectedOutput.h"
#include "protocol/ProtocolVersion.h"
#include "protocol/ReceiveState.h"

#include <QObject>

#include <array>
#include <memory>

class DecoderHost;
class OperationReplies;
class Device;
class Version1;
class Version2;
class Version3;

// Where every chunk a device's port delivers goes: it is stored and logged, handed to the
// assembler of the device's protocol generation or, while that is unknown, to all three until
// one of them clearly recognises more than the other two together. The console's answers and
// the replies of a running operation are picked out on the way. Decoded values leave through the
// decoder output, once the generation is known; the rest of the program follows by the signals.
// No widget in sight.
class ReceivePipeline : public QObject
{
    Q_OBJECT

public:
    // About `retained` bytes of the latest traffic are kept; the room for twice that is taken
    // at once.
    explicit ReceivePipeline(DecoderHost &output, QObject *parent = nullptr,
                             qint64 retained = ReceiveState::DefaultRetained);
    ~ReceivePipeline() override;

    // Where the replies of a running operation go; none: they are only logged.
    void setOperationReplies(OperationReplies *replies) { m_replies = replies; }
    ReceiveState &state() { return m_state; }
    const ReceiveState &state() const { return m_state; }
    ProtocolVersion version() const { return m_version; }
    // When the chunk being decoded was received: the time of the values routed from it.
    const Timestamp &decodingTime() const { return m_decodingTime; }

    // A chunk of the current device (none: traffic with no device behind it).
    void receive(Device *device, QByteArrayView chunk);
    // Recorded traffic played back: a chunk received at `time`. While no device is current, the
    // decoders keep what they learn of the recorded one in `device`, which writes nowhere.
    void receiveRecorded(QByteArrayView chunk, Timestamp time) { take(nullptr, chunk, time); }
    void setRecordedDevice(Device *device) { m_elected.setRecordedDevice(device); }
    // A string written at `time`: logged, here or after the packet being received (this only
    // logs it: a recorded string is written nowhere).
    void logSent(const QByteArray &bytes, Timestamp time);
    // Logs what `device` writes, and holds a hub's next request until the last one is answered.
    void attach(Device &device);
    void setVersion(ProtocolVersion version);
    // The generation whose recognised packets outnumber the other two together, if any.
    static ProtocolVersion elect(int c1, int c2, int c3);
    // A hub stays silent until asked: a current device in which nothing is recognised two
    // seconds into its detection is asked for its master information, and again every five
    // seconds until something is.
    void probe(Timestamp now = timestampNow());
    // A packet that stays half received is not waited for: the strings written meanwhile join
    // the log, and the packet ends there.
    void flushOverdueSent(Timestamp now = timestampNow());
    // Marks in the log that the current device went away (`lost`) or that one was attached.
    void noteConnection(bool lost);
    // Forgets everything logged (the data log's Clear).
    void clear();

Q_SIGNALS:
    // The generation was set; `differs` when it is another than before.
    void versionChanged(ProtocolVersion version, bool differs);
    // A hub was elected: its page comes up before the detection's chunks are taken again.
    void hubElected();
    // A generation was elected and the chunks of the detection have been taken again.
    void elected(ProtocolVersion version);
    // The chunk that elected a generation is fully handled.
    void detectionEnded();
    // A chunk or a written string joined the log.
    void logChanged();
    // The oldest traffic was dropped: the logs lost their first entries.
    void logTrimmed();

private:
    // Takes in a chunk received at `time` as one piece.
    void take(Device *device, QByteArrayView chunk, Timestamp time = timestampNow());
    // Takes in a piece of a chunk, cut where a packet that strings are held for ends.
    void takeAfterHeld(Device *device, QByteArrayView piece);
    // How many bytes of `next` complete the packets strings are held for; -1 when they do not.
    qsizetype heldPacketEnd(QByteArrayView next) const;
    // Where in `chunk` the console's answers end, in order.
    QList<qsizetype> consoleAnswerEnds(QByteArrayView chunk) const;
    void assemble(ProtocolVersion version, qint64 rawIndex);
    void detect(qint64 rawIndex);
    void consoleAnswers(Device &device, QByteArrayView chunk);
    // The recognised packets of each generation in this detection that vote in the election.
    std::array<int, 3> votes() const;
    // The packet lists the chunks go to now.
    QList<const PacketList *> assembledLists() const;

    DecoderHost &m_output;
    ElectedOutput m_elected; // what the assemblers decode, once a generation is elected
    OperationReplies *m_replies = nullptr;
    ReceiveState m_state;
    ProtocolVersion m_version = Detecting;
    std::unique_ptr<Version1> m_version1;
    std::unique_ptr<Version2> m_version2;
    std::unique_ptr<Version3> m_version3;
    QByteArray m_consoleTail;
    Timestamp m_probedAt = 0; // of the last probe of this detection; 0: none yet
    Timestamp m_decodingTime = 0;
};
