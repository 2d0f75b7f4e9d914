#include "core/Common.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/SerialDriver.h"
#include "log/LogRows.h"
#include "protocol/PacketAssembly.h"
#include "protocol/ReceivePipeline.h"
#include "support/HubReplies.h"
#include "support/PtyPair.h"
#include "support/ReceiveLog.h"
#include "support/RecordingDecoderHost.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString ConsoleId = QStringLiteral("USB\\VID_0483&PID_5742&REV_0200");

// The pipeline with no window: a device on a pseudo-terminal, and a host that writes down
// what the decoders route.
struct Fixture
{
    RecordingDecoderHost host;
    ReceivePipeline pipeline{host};
    PtyPair pty;
    Device device{pty.path()};

    explicit Fixture(const QString &usbId = QString())
    {
        host.device = &device;
        device.setUsbId(usbId);
        device.driver()->open();
        pipeline.attach(device);
    }
    void feed(const QByteArray &chunk) { pipeline.receive(&device, chunk); }
    int recognised(const PacketList &packets) const
    {
        int count = 0;
        for (const Packet &packet : packets)
            count += packet.state == Packet::Recognised;
        return count;
    }
};

// What the window would make of a stream: everything the decoders did, the generation, and
// the log it shows.
struct Outcome
{
    QStringList events;
    ProtocolVersion version = Detecting;
    QStringList log;
};

// Feeds `stream` in pieces that end at `cuts` (and at the stream's end).
Outcome receiveInPieces(const QByteArray &stream, const QString &usbId,
                        const QList<qsizetype> &cuts)
{
    Fixture f(usbId);
    qsizetype from = 0;
    for (const qsizetype cut : cuts + QList<qsizetype>{stream.size()}) {
        f.feed(stream.sliced(from, cut - from));
        from = cut;
    }
    f.pipeline.state().flushSent(true);
    const ReceiveState &state = f.pipeline.state();
    return {f.host.events, f.pipeline.version(), entries(state, *state.shownLog, true)};
}

} // namespace

class TestReceivePipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void election_data();
    void election();
    void generation1IsElectedAndReplayedOnce();
    void generation3Election();
    void consoleAnswers();
    void consoleAnswerFromAnotherTypeIsIgnored();
    void rawTrafficIsNeverParsed();
    void endlessEntriesAreBounded_data();
    void endlessEntriesAreBounded();
    void longSessionKeepsTheLatestTraffic_data();
    void longSessionKeepsTheLatestTraffic();
    void noiseDoesNotElectTheHub_data();
    void noiseDoesNotElectTheHub();
    void chunkingChangesNothing_data();
    void chunkingChangesNothing();
    void detectionShowsEachPacketOnce_data();
    void detectionShowsEachPacketOnce();
    void sentStringNeverSplitsALine_data();
    void sentStringNeverSplitsALine();
};

void TestReceivePipeline::election_data()
{
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("c2");
    QTest::addColumn<int>("c3");
    QTest::addColumn<int>("elected");
    QTest::newRow("3,1,1") << 3 << 1 << 1 << int(Generation1);
    QTest::newRow("2,1,1: not more than the others together") << 2 << 1 << 1 << int(Detecting);
    QTest::newRow("1,1,0: waits") << 1 << 1 << 0 << int(Detecting);
    QTest::newRow("0,2,1") << 0 << 2 << 1 << int(Generation2);
    QTest::newRow("0,0,1") << 0 << 0 << 1 << int(Generation3);
    QTest::newRow("nothing") << 0 << 0 << 0 << int(Detecting);
}

void TestReceivePipeline::election()
{
    QFETCH(int, c1);
    QFETCH(int, c2);
    QFETCH(int, c3);
    QFETCH(int, elected);
    QCOMPARE(int(ReceivePipeline::elect(c1, c2, c3)), elected);
}

void TestReceivePipeline::generation1IsElectedAndReplayedOnce()
{
    Fixture f;
    QSignalSpy elected(&f.pipeline, &ReceivePipeline::elected);
    f.feed("xyz>DN=12345\r\n>GS=9;0;153;11;274\r\n");
    QCOMPARE(f.pipeline.version(), Generation1);
    QCOMPARE(elected.size(), 1);
    QCOMPARE(elected[0][0].value<ProtocolVersion>(), Generation1);
    // The chunks of the detection are logged once, by the elected decoder.
    QCOMPARE(f.recognised(f.pipeline.state().version1Packets), 2);
    QCOMPARE(f.pipeline.state().shownLog, &f.pipeline.state().version1Packets);
    QVERIFY(f.host.events.contains(QStringLiteral("_Satellites=9")));
    f.feed(">DI=206;2;5;1\r\n");
    QVERIFY(f.host.events.contains(QStringLiteral("_DeviceType=206")));
}

void TestReceivePipeline::generation3Election()
{
    Fixture f;
    QSignalSpy hub(&f.pipeline, &ReceivePipeline::hubElected);
    f.feed(hubMasterReply());
    QCOMPARE(f.pipeline.version(), Generation3);
    QCOMPARE(hub.size(), 1);
    QCOMPARE(f.device.type(), QStringLiteral("250"));
    QCOMPARE(f.device.devicePassword(), QStringLiteral("470913"));
    QCOMPARE(f.device.name(), QStringLiteral("010203040506"));
    QCOMPARE(f.recognised(f.pipeline.state().version3Packets), 1);
}

void TestReceivePipeline::consoleAnswers()
{
    Fixture f(ConsoleId);
    QCOMPARE(f.device.type(), QStringLiteral("1"));
    f.feed("banner\r\nDEVICE PASS");
    QVERIFY(f.host.events.filter(QStringLiteral("hint")).isEmpty());
    f.feed("WORD ERROR\r\n");
    QCOMPARE(f.device.readLockState(), 1);
    QCOMPARE(f.host.events.filter(QStringLiteral("hint")).size(), 1);
    f.feed("> "); // the answer is still in the kept tail, but it was already handled
    QCOMPARE(f.host.events.filter(QStringLiteral("hint")).size(), 1);

    f.device.setUserPassword(QStringLiteral("111222"));
    f.feed("DEVICE PASSWO");
    f.feed("RD OK\r\nSettings write OK EXTFLASH\r\n");
    QCOMPARE(f.device.readLockState(), 0);
    QCOMPARE(f.device.devicePassword(), QStringLiteral("111222"));
    QCOMPARE(f.host.events.constLast(), QStringLiteral("saved"));
    f.feed("Settings write Error EXTFLASH\r\n");
    QCOMPARE(f.host.events.constLast(), QStringLiteral("not saved"));
}

void TestReceivePipeline::consoleAnswerFromAnotherTypeIsIgnored()
{
    Fixture f;
    f.feed("DEVICE PASSWORD ERROR\r\n");
    QCOMPARE(f.device.readLockState(), 0);
    QVERIFY(f.host.events.filter(QStringLiteral("hint")).isEmpty());
}

void TestReceivePipeline::rawTrafficIsNeverParsed()
{
    Fixture f;
    f.pipeline.setVersion(Raw);
    f.feed(">DN=12345\r\n");
    QVERIFY(f.pipeline.state().version1Packets.isEmpty());
    QCOMPARE(f.pipeline.state().bytesReceived, qint64(11));
    QCOMPARE(f.pipeline.state().rawChunks.constLast().size, qint64(11));
    QCOMPARE(f.pipeline.version(), Raw);
    QVERIFY(f.host.events.isEmpty());
}

void TestReceivePipeline::endlessEntriesAreBounded_data()
{
    QTest::addColumn<bool>("elected");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("a line without its end, in detection") << false << QByteArray(">GS=");
    QTest::newRow("a line without its end, generation 1") << true << QByteArray(">GS=");
    QTest::newRow("noise, in detection") << false << QByteArray("~");
    QTest::newRow("a frame's marker and noise, in detection") << false << QByteArray("\x55\xAA");
}

// A megabyte that never closes an entry: every list ends its entries at a bound, the data log
// shows a bounded part of each, and later records are read again.
void TestReceivePipeline::endlessEntriesAreBounded()
{
    QFETCH(bool, elected);
    QFETCH(QByteArray, start);
    Fixture f;
    if (elected)
        f.pipeline.setVersion(Generation1);
    f.feed(start);
    const QByteArray filler(4096, 'A');
    for (int i = 0; i < 256; ++i)
        f.feed(filler);
    const ReceiveState &state = f.pipeline.state();
    for (const PacketList *packets :
         {&state.version1Packets, &state.version2Packets, &state.version3Packets}) {
        for (const Packet &packet : *packets) {
            QVERIFY(packet.size <= LongestOpenEntry + filler.size());
            for (const bool hex : {false, true}) {
                const QString row =
                    LogRows::dataText(state.buffer, packet, {hex, false, 1}, LogRows::Use::List);
                QVERIFY(row.size() <= 3 * 1024 + 20);
            }
        }
    }
    // Closed entries are whole in a saved file; what comes next is read as ever.
    const Packet &first = state.version1Packets.first();
    QCOMPARE(LogRows::dataText(state.buffer, first, {}, LogRows::Use::File).size(), first.size);
    f.feed("\r\n>DN=12345\r\n");
    QVERIFY2(f.host.events.contains(QStringLiteral("_DeviceID=12345")),
             qPrintable(f.host.events.join(u' ')));
}

void TestReceivePipeline::longSessionKeepsTheLatestTraffic_data()
{
    QTest::addColumn<bool>("elected");
    QTest::newRow("generation 1") << true;
    QTest::newRow("in detection, noise") << false;
}

// Past its budget the session lets the oldest traffic go, in whole chunks, with a marker in
// each list; what is kept reads as before, and a detection goes on with the chunks kept.
void TestReceivePipeline::longSessionKeepsTheLatestTraffic()
{
    QFETCH(bool, elected);
    Fixture f;
    ReceiveState &state = f.pipeline.state();
    state.retained = 4096;
    if (elected)
        f.pipeline.setVersion(Generation1);
    QSignalSpy trimmed(&f.pipeline, &ReceivePipeline::logTrimmed);
    // Records, or noise that closes entries only at their bound.
    for (int i = 0; i < 2000; ++i)
        f.feed(elected ? ">DN=" + QByteArray::number(i) + "\r\n" : QByteArray(160, '~'));
    QVERIFY(trimmed.size() > 0);
    // An entry still growing is kept whole, and none grows past its bound.
    QVERIFY(state.buffer.size() - state.buffer.base() <= 2 * state.retained + LongestOpenEntry);
    QVERIFY(state.buffer.base() > 0);
    QVERIFY(!state.rawChunks.isEmpty() && !state.version1Packets.isEmpty());
    for (const PacketList *packets : {&state.rawChunks, &state.version1Packets,
                                      &state.version2Packets, &state.version3Packets}) {
        if (packets->isEmpty())
            continue; // a generation not assembled after the election
        QCOMPARE(packets->first().state, quint8(Packet::Dropped));
        for (qsizetype i = 1; i < packets->size(); ++i)
            QVERIFY(packets->at(i).position >= state.buffer.base());
    }
    QVERIFY(LogRows::dataText(state.buffer, state.rawChunks.first(), {false, false, 1},
                              LogRows::Use::List)
                .contains(u"earlier traffic"));
    const Packet &kept = state.rawChunks[1];
    QCOMPARE(LogRows::dataText(state.buffer, kept, {}, LogRows::Use::List).size(),
             qMin<qint64>(kept.size, 1024));

    // Records after the cut are read as ever; a detection elects from the chunks kept.
    f.feed(">DN=77777\r\n>DN=77778\r\n");
    QCOMPARE(f.pipeline.version(), Generation1);
    QVERIFY(f.host.events.contains(QStringLiteral("_DeviceID=77778")));
    QCOMPARE(state.version1Packets.last().state, Packet::Recognised);
}

void TestReceivePipeline::noiseDoesNotElectTheHub_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("hub");
    QTest::newRow("a write result with a wrong check byte")
        << QByteArray::fromHex("3E10B20000") << false;
    QTest::newRow("a write result with its check byte")
        << appendCrc8(QByteArray::fromHex("3E10B200")) << true;
}

// Noise with five bytes that read as a hub's reply: only a right check byte elects the hub.
// While nothing is recognised the hub is asked, however much noise came.
void TestReceivePipeline::noiseDoesNotElectTheHub()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, hub);
    Fixture f;
    f.feed("\x01\x02\x03" + reply);
    QCOMPARE(f.pipeline.version() == Generation3, hub);
    if (hub)
        return;
    const auto secondsIn = [&f](double seconds) {
        return f.device.activeSince() + seconds / 86400;
    };
    const QByteArray masterRequest = appendCrc8(QByteArray::fromHex("3110B0"));
    f.pty.drain();
    f.pipeline.probe(secondsIn(1));
    QCOMPARE(f.pty.drain(), QByteArray()); // too early
    f.pipeline.probe(secondsIn(3));
    QCOMPARE(f.pty.receive(4), masterRequest);
    f.pipeline.probe(secondsIn(6)); // not again so soon
    QCOMPARE(f.pty.drain(), QByteArray());
    f.pipeline.probe(secondsIn(8.5)); // a hub that missed the first request is asked again
    QCOMPARE(f.pty.receive(4), masterRequest);
}

void TestReceivePipeline::chunkingChangesNothing_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("usbId");
    // Recordings of the simulator and the console, as the receive fuzz targets keep them: a
    // byte of the target's own, then the stream.
    const auto recorded = [](const char *name) {
        QFile file(QStringLiteral(QUORVEL_CORPUS_DIR "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().sliced(1) : QByteArray();
    };
    QTest::newRow("generation 1") << recorded("receive_generation1/simulator-detecting")
                                  << QString();
    QTest::newRow("console") << recorded("receive_generation1/console-detecting") << ConsoleId;
    QTest::newRow("generation 2") << recorded("receive_generation2/simulator-detecting")
                                  << QString();
    // The hub's replies that tell what they answer: a sensor's state does not, and has its
    // meaning only after the request it follows.
    const QByteArray sensors = QByteArray::fromHex("01A1A2A3A4A5A6C4"
                                                   "04B1B2B3B4B5B6D0");
    QTest::newRow("generation 3") << QByteArray(
                                         hubMasterReply() +
                                         appendCrc8(QByteArray::fromHex("3E10B200")) +
                                         appendCrc8(QByteArray::fromHex("3E10B70000")) +
                                         appendCrc8(QByteArray::fromHex("3E10B802") + sensors) +
                                         appendCrc8(QByteArray::fromHex("3E10B2FC")))
                                  << QString();
}

// However the port cuts a stream (whole, byte by byte, at random points), the same generation is
// elected, the same values reach the window and the log reads the same.
void TestReceivePipeline::chunkingChangesNothing()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, usbId);
    QVERIFY(!stream.isEmpty());
    const Outcome whole = receiveInPieces(stream, usbId, {});
    QVERIFY(whole.version != Detecting);
    QVERIFY(!whole.events.isEmpty());

    QList<QList<qsizetype>> cutting;
    QList<qsizetype> everyByte;
    for (qsizetype at = 1; at < stream.size(); ++at)
        everyByte.append(at);
    cutting.append(everyByte);
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        QList<qsizetype> cuts;
        for (qsizetype at = random.bounded(1, 97); at < stream.size(); at += random.bounded(1, 97))
            cuts.append(at);
        cutting.append(cuts);
    }
    for (const QList<qsizetype> &cuts : std::as_const(cutting)) {
        const Outcome pieces = receiveInPieces(stream, usbId, cuts);
        QCOMPARE(pieces.version, whole.version);
        QCOMPARE(pieces.events, whole.events);
        QCOMPARE(pieces.log, whole.log);
    }
}

void TestReceivePipeline::detectionShowsEachPacketOnce_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("events");
    const QString saved = translate(1, QStringLiteral("SR1"));
    QTest::newRow("a settings write answered")
        << QByteArray(">DN=12345\r\n>SR=1\r\n")
        << QStringList{QStringLiteral("_DeviceID=12345"), QStringLiteral("hint1 ") + saved,
                       QStringLiteral("saved")};
    // A hub's empty search result, check byte and all, among a terminal's lines: generation 1
    // wins, and the hub's "no sensor found" never shows.
    QTest::newRow("a hub's reply in a terminal's stream")
        << QByteArray(appendCrc8(QByteArray::fromHex("3E10B800")) +
                      ">DN=10001\r\n>DN=10002\r\n>DN=10003\r\n")
        << QStringList{QStringLiteral("_DeviceID=10002"), QStringLiteral("_DeviceID=10003")};
}

// While the generation is being detected all three decoders read every chunk, and the winner
// reads them again: the window hears of each packet once, from the winner only.
void TestReceivePipeline::detectionShowsEachPacketOnce()
{
    QFETCH(QByteArray, stream);
    Fixture f;
    f.feed(stream);
    QCOMPARE(f.pipeline.version(), Generation1);
    QTEST(f.host.events, "events");
}

void TestReceivePipeline::sentStringNeverSplitsALine_data()
{
    QTest::addColumn<bool>("elected");
    QTest::addColumn<double>("pauseSeconds");
    QTest::addColumn<QByteArray>("rest");     // the chunk that ends the line
    QTest::addColumn<QStringList>("entries"); // of generation 1
    const QStringList whole{QStringLiteral("2:>PB=11111;4012\r\n"), QStringLiteral("255:>I 7\r\n")};
    QTest::newRow("a pause inside the line, generation 1")
        << true << 0.5 << QByteArray("012\r\n") << whole;
    QTest::newRow("a pause inside the line, in detection")
        << false << 0.5 << QByteArray("012\r\n") << whole;
    // The string goes right after the line it waited for, before what came after it.
    QTest::newRow("more lines after it")
        << true << 0.5 << QByteArray("012\r\n>DN=7\r\n>PB=")
        << whole + QStringList{QStringLiteral("2:>DN=7\r\n"), QStringLiteral("0:>PB=")};
    QTest::newRow("its line end cut in two")
        << true << 0.5 << QByteArray("012\r") << QStringList{QStringLiteral("0:>PB=11111;4012\r")};
    // A device silent for seconds in the middle of a line has dropped it: the line ends there.
    QTest::newRow("a stalled line, generation 1")
        << true << 3.0 << QByteArray("012\r\n")
        << QStringList{QStringLiteral("1:>PB=11111;4"), QStringLiteral("255:>I 7\r\n"),
                       QStringLiteral("0:012\r\n")};
    QTest::newRow("a stalled line, in detection")
        << false << 3.0 << QByteArray("012\r\n")
        << QStringList{QStringLiteral("1:>PB=11111;4"), QStringLiteral("0:012\r\n")};
}

// The program writes while the device is in the middle of a line: the string is logged right
// after the line, which is read whole; only a line that stalls gives way, and never takes in the
// string's bytes.
void TestReceivePipeline::sentStringNeverSplitsALine()
{
    QFETCH(bool, elected);
    QFETCH(double, pauseSeconds);
    QFETCH(QByteArray, rest);
    Fixture f;
    if (elected)
        f.pipeline.setVersion(Generation1);
    f.feed(">PB=11111;4");
    f.device.send(">I 7\r\n");
    QCOMPARE(f.pty.receive(6), QByteArray(">I 7\r\n"));
    f.pipeline.flushOverdueSent(timestampNow() + pauseSeconds / 86400);
    f.feed(rest);
    const ReceiveState &state = f.pipeline.state();
    QTEST(entries(state, state.version1Packets), "entries");
    QVERIFY(entries(state, state.rawChunks).count(QStringLiteral("255:>I 7\r\n")) <= 1);
    for (const PacketList *log : {&state.rawChunks, &state.version1Packets}) {
        for (qsizetype i = 1; i < log->size(); ++i)
            QVERIFY(log->at(i).time >= log->at(i - 1).time);
    }
}

QTEST_GUILESS_MAIN(TestReceivePipeline)
#include "tst_receivepipeline.moc"
