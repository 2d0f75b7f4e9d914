/*
 * Tests the path from raw chunks of received bytes to framed packets, decoded values and the next
 * queued request of a generation 3 device. A Fixture joins the decoder to a pseudo-terminal and a
 * recording host: chunks are appended to the shared ReceiveState, assembled by their index, and
 * the outcome is read back as packet entries, host events and bytes on the terminal. Expected
 * entries carry the packet state as a prefix: 0 for bytes in no frame, 1 for a frame that was not
 * decoded, 2 for a recognised reply and 255 for a sent request. The tests build on one log of
 * requests and replies, so the order in which a test feeds them matters.
 */
#include "link/Device.h"
#include "link/SerialDriver.h"
#include "protocol/version3/Version3.h"
#include "support/LoggedDevice.h"
#include "support/PtyPair.h"
#include "support/ReceiveLog.h"
#include "support/RecordingDecoderHost.h"

#include <QtTest>

namespace {

// A reply frame: marker, type, body and the check byte.
QByteArray reply(quint8 type, const QByteArray &body)
{
    // The type is appended as one char, so it may hold any byte value. A one-byte body gives a
    // frame of five bytes: two of marker, then type, body and check byte.
    return appendCrc8(QByteArray("\x3E\x10") + char(type) + body);
}

// The slot counts from 0 here, while the host's aliases count from 1: the read of slot 3 carries
// the index 2.
QByteArray sensorStateRequest(char slot)
{
    // The explicit length belongs to the literal; the slot is added as a char, so index 0 stays in
    // the request as a zero byte.
    return appendCrc8(QByteArray("\x31\x10\xB4", 3) + slot);
}

// The body has no slot index, so the decoder must learn the slot from elsewhere. The values 300
// and 70000 need more than one and two bytes, which would show a field read too narrowly.
QByteArray sensorStateReply(quint8 depth)
{
    return ::reply(0xB4, byteToBytes(depth) + wordToBytes(300) + wordToBytes(20) +
                             intToBytes(70000) + intToBytes(5) + QByteArray(19, '\0'));
}

// The count is given apart from the items, so that a test can announce more sensors than the frame
// holds.
QByteArray searchReply(quint8 count, const QByteArray &items)
{
    return ::reply(0xB8, byteToBytes(count) + items);
}

// Two search items: an LLS at 01..06 heard at -67 dB and a sensor of unknown kind 9 at 5 dB.
const QByteArray TwoSensors =
    QByteArray::fromHex("01010203040506BD") + QByteArray::fromHex("09A1A2A3A4A5A605");

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A hub of type "250" on a pseudo-terminal, with generation 3 shown, so the send queue logs
// its requests in Version3Packets and holds the next one until a reply has been taken in.
struct Fixture
{
    // The order of these members matters: the device takes its path from pty, and version3 works
    // on receive and host, so each must be built before its user and is destroyed after it.
    ReceiveState receive;
    RecordingDecoderHost host;
    PtyPair pty;
    Device device{pty.path()};
    Version3 version3{receive, host};

    Fixture()
    {
        host.device = &device;
        // The write log is attached before the port opens, so a request written from then on finds
        // it in place.
        logWrites(device, receive);
        device.setReportedType(QStringLiteral("250"));
        device.driver()->open();
        receive.shownLog = &receive.version3Packets;
    }
    // Live feeding assembles each chunk as it arrives. Replay first appends all chunks and then
    // assembles them one by one, so the decoder meets a buffer that already reaches past the chunk
    // it is given.
    void feed(const QByteArrayList &chunks, bool replay = false)
    {
        if (replay) {
            // Replay starts at the first new chunk; chunks logged earlier, such as a sent request,
            // are not assembled a second time.
            const qint64 first = receive.rawChunks.size();
            for (const QByteArray &chunk : chunks)
                appendChunk(receive, chunk);
            for (qint64 raw = first; raw < receive.rawChunks.size(); ++raw)
                version3.assembleVersion3(raw);
        } else {
            for (const QByteArray &chunk : chunks)
                version3.assembleVersion3(appendChunk(receive, chunk));
        }
    }
    // A request that went out before, logged as the send queue logs it.
    void sent(const QByteArray &request)
    {
        version3.assembleVersion3(appendChunk(receive, request, Packet::Sent));
    }
    QStringList packets() const { return entries(receive, receive.version3Packets, true); }
};

} // namespace

class TestVersion3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void framing_data();
    void framing();
    void results_data();
    void results();
    void masterInformation_data();
    void masterInformation();
    void slotSettingsQueueTheSensorReads();
    void sensorStateAnswersTheRequestBeforeIt_data();
    void sensorStateAnswersTheRequestBeforeIt();
    void nextRequestAfterTheReply_data();
    void nextRequestAfterTheReply();
    void searchResult_data();
    void searchResult();
};

void TestVersion3::initTestCase()
{
    // Fixes the default locale, so the expected number texts do not depend on the machine that
    // runs the tests.
    QLocale::setDefault(QLocale::c());
}

void TestVersion3::framing_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("events");

    // Five bytes long, so left(3) ends right after the type and leaves the body and the check byte
    // to the second chunk.
    const QByteArray saved = ::reply(0xB2, byteToBytes(0));
    const QStringList savedHint = {"hint1 Settings saved successfully", "saved"};
    QTest::newRow("reply in two chunks, after the first")
        << QByteArrayList{saved.left(3)} << QStringList{"0:3E10B2"} << QStringList();
    QTest::newRow("reply in two chunks") << QByteArrayList{saved.left(3), saved.mid(3)}
                                         << QStringList{"2:" + hex(saved)} << savedHint;
    QTest::newRow("two replies in one chunk")
        << QByteArrayList{saved + saved} << QStringList{"2:" + hex(saved), "2:" + hex(saved)}
        << savedHint + savedHint;
    // Bytes that lead up to a marker become an entry of their own and do not spoil the reply
    // behind them.
    QTest::newRow("bytes before the marker")
        << QByteArrayList{"\x01\x02" + saved} << QStringList{"0:0102", "2:" + hex(saved)}
        << savedHint;
    // For a type with no known layout the first four bytes make a frame of state 1, and the fifth
    // is left over as state 0.
    QTest::newRow("unlisted type") << QByteArrayList{QByteArray::fromHex("3E10C0007F")}
                                   << QStringList{"1:3E10C000", "0:7F"} << QStringList();
    const QByteArray b3 = ::reply(0xB3, QByteArray(55, '\x11'));
    const QByteArray b6 = ::reply(0xB6, byteToBytes(0));
    // Two such frames back to back show that the first ends at the right byte: 3 + 55 + 1 = 59
    // bytes, after which the next marker begins.
    QTest::newRow("framed, not decoded")
        << QByteArrayList{b3 + b6} << QStringList{"1:" + hex(b3), "1:" + hex(b6)} << QStringList();
    // Its count announces five sensors: the frame waits for all of them.
    const QByteArray fiveAnnounced = searchReply(5, TwoSensors);
    // Items take 8 bytes each, so a count of 5 asks for 3 + 1 + 40 + 1 = 45 bytes, while only 21
    // are there. All of them stay unframed.
    QTest::newRow("search result not all there")
        << QByteArrayList{fiveAnnounced} << QStringList{"0:" + hex(fiveAnnounced)} << QStringList();
    const QByteArray search = searchReply(2, TwoSensors);
    // The cut after 10 bytes falls inside the first item, and the second chunk brings the other 11
    // bytes plus a whole further reply. The host has no sensor list here, so the search itself
    // only reports the clearing.
    QTest::newRow("search result in two chunks")
        << QByteArrayList{search.left(10), search.mid(10) + saved}
        << QStringList{"2:" + hex(search), "2:" + hex(saved)}
        << QStringList{"clear results"} + savedHint;
}

void TestVersion3::framing()
{
    QFETCH(QByteArrayList, chunks);
    // Live, and replayed from a buffer that already holds every chunk.
    for (bool replay : {false, true}) {
        // Each pass gets a new fixture; packets and events of the live pass would otherwise count
        // in the replayed one.
        Fixture f;
        f.feed(chunks, replay);
        QTEST(f.packets(), "entries");
        QTEST(f.host.events, "events");
    }
}

void TestVersion3::results_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("events");

    // Slot and sensor writes also report whether the hub saved them; commands do not.
    QTest::newRow("slot written") << 0xB2 << 0
                                  << QStringList{"hint1 Settings saved successfully", "saved"};
    QTest::newRow("invalid handle")
        << 0xB2 << 0xFB << QStringList{"hint0 Invalid sensor handle.", "not saved"};
    // A code without a text gives no hint, yet the failed save is still reported.
    QTest::newRow("code without text") << 0xB2 << 5 << QStringList{"not saved"};
    // 249 lies directly below 0xFA (250), which has a text, so this row marks the lower edge of
    // the codes with texts.
    QTest::newRow("highest code without text") << 0xB5 << 249 << QStringList{"not saved"};
    QTest::newRow("sensor written, size")
        << 0xB5 << 0xFF << QStringList{"hint0 The data has the wrong length.", "not saved"};
    QTest::newRow("command, not supported")
        << 0xB7 << 0xFA << QStringList{"hint0 The hub does not support this command."};
}

void TestVersion3::results()
{
    QFETCH(int, type);
    QFETCH(int, code);
    Fixture f;
    QByteArray body = byteToBytes(code);
    if (type == 0xB7)
        body += '\0'; // its result has one more byte
    f.feed({::reply(type, body)});
    // The size is checked first because the next line indexes the list. A body of the wrong length
    // for its type would also show here.
    QCOMPARE(f.receive.version3Packets.size(), 1);
    QCOMPARE(f.receive.version3Packets[0].state, quint8(Packet::Recognised));
    QTEST(f.host.events, "events");
}

void TestVersion3::masterInformation_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("sinceReset");

    // 3725 = 1 * 3600 + 2 * 60 + 5.
    QTest::newRow("hours, minutes, seconds") << 3725u << "01:02:05";
    // 90000 s are 25 full hours; the hours run on past 24 and no day is split off.
    QTest::newRow("hours past a day") << 90000u << "25:00:00";
}

void TestVersion3::masterInformation()
{
    QFETCH(quint32, seconds);
    QFETCH(QString, sinceReset);
    Fixture f;
    f.feed({::reply(0xB0, QByteArray::fromHex("010203040506") + "V1.2" + byteToBytes(3) +
                              intToBytes(qint32(seconds)) + QByteArray(17, '\0'))});
    QCOMPARE(f.receive.version3Packets[0].state, quint8(Packet::Recognised));
    // The name keeps the address bytes in the order received, while the shown value master_1 lists
    // them reversed and spaced.
    QCOMPARE(f.device.name(), QStringLiteral("010203040506"));
    QCOMPARE(f.host.events, (QStringList{"master_1=06 05 04 03 02 01", "master_2=V1.2",
                                         "master_3=3", "master_4=" + sinceReset}));
}

// Follows the whole chain for the three slots: one settings reply fills the values, queues a state
// read per slot, and the last answer reports the settings as complete.
void TestVersion3::slotSettingsQueueTheSensorReads()
{
    Fixture f;
    QByteArray blocks;
    // A block is 6 + 1 + 1 + 8 = 16 bytes. For slot 2 it starts with six bytes A2, then 20, then
    // 2, so every shown value tells which slot it came from.
    for (char slot = 1; slot <= 3; ++slot)
        blocks += QByteArray(6, char(0xA0 + slot)) + char(10 * slot) + slot + QByteArray(8, '\0');
    f.feed({::reply(0xB1, blocks)});
    // The events run field by field over all slots, not slot by slot, and each value is shown
    // under both its master and its sensor alias.
    QCOMPARE(f.host.events,
             (QStringList{"master_1_1=A1 A1 A1 A1 A1 A1", "sensor_1_1=A1 A1 A1 A1 A1 A1",
                          "master_2_1=A2 A2 A2 A2 A2 A2", "sensor_2_1=A2 A2 A2 A2 A2 A2",
                          "master_3_1=A3 A3 A3 A3 A3 A3", "sensor_3_1=A3 A3 A3 A3 A3 A3",
                          "master_1_2=10", "sensor_1_2=10", "master_2_2=20", "sensor_2_2=20",
                          "master_3_2=30", "sensor_3_2=30", "master_1_3=1", "sensor_1_3=1",
                          "master_2_3=2", "sensor_2_3=2", "master_3_3=3", "sensor_3_3=3"}));

    // One read goes out at once; each reply taken in lets the next one go.
    for (char slot = 0; slot < 3; ++slot) {
        QCOMPARE(f.pty.receive(4), sensorStateRequest(slot));
        // The read just written has left the queue, so 2, 1 and then 0 reads remain.
        QCOMPARE(f.device.queue().size(), 2 - slot);
        f.host.events.clear();
        f.feed({sensorStateReply(7)});
        const QString sensor = QStringLiteral("sensor_%1_").arg(slot + 1);
        QStringList values{sensor + "4=7", sensor + "5=300", sensor + "6=20", sensor + "7=70000",
                           sensor + "8=5"};
        if (slot == 2) // the last slot completes the hub's settings
            values.append(QStringLiteral("settings reported"));
        QCOMPARE(f.host.events, values);
    }

    QCOMPARE(f.pty.drain(), QByteArray());
    // One settings reply, three requests and three answers make seven entries.
    QCOMPARE(f.receive.version3Packets.size(), 7);
    QCOMPARE(f.receive.version3Packets.constLast().state, quint8(Packet::Recognised));

    // The same reply again and again while the first read is unanswered: each read waits once.
    for (int repeat = 0; repeat < 3; ++repeat)
        f.feed({::reply(0xB1, blocks)});
    // Queueing every read anew for three replies could ask for up to nine. Three waiting reads,
    // all different, show that one already waiting is not added again.
    const QByteArrayList waiting = f.device.queue();
    QCOMPARE(waiting.size(), 3);
    QCOMPARE(QSet<QByteArray>(waiting.cbegin(), waiting.cend()).size(), 3);
}

// The answer takes its slot from the entry logged just before it. It is recognised (2) only if
// that entry is a sent request with a slot index; otherwise it stays a bare frame (1).
void TestVersion3::sensorStateAnswersTheRequestBeforeIt_data()
{
    QTest::addColumn<QByteArray>("before"); // a request sent before the reply, or another reply
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("state");

    QTest::newRow("after the read of slot 3") << sensorStateRequest(2) << true << 2;
    QTest::newRow("after another reply") << ::reply(0xB2, byteToBytes(0)) << false << 1;
    QTest::newRow("after a request without a slot index")
        << appendCrc8("\x31\x10\xB0") << true << 1;
    QTest::newRow("first of the list") << QByteArray() << false << 1;
}

void TestVersion3::sensorStateAnswersTheRequestBeforeIt()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, sent);
    Fixture f;
    if (sent)
        f.sent(before);
    else if (!before.isEmpty())
        f.feed({before});
    // The reply fed before may raise events of its own, which must not count among those of the
    // sensor state.
    f.host.events.clear();
    f.feed({sensorStateReply(7)});
    QTEST(int(f.receive.version3Packets.constLast().state), "state");
    // The five values, and for the last slot the note that the hub's settings are complete.
    QCOMPARE(f.host.events.size(), f.receive.version3Packets.constLast().state == 2 ? 6 : 0);
}

void TestVersion3::nextRequestAfterTheReply_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("released");

    const QByteArray reply = ::reply(0xB2, byteToBytes(0));
    QTest::newRow("reply") << QByteArrayList{reply} << true;
    // Four of the five bytes are there: only the check byte is still to come, so the frame is not
    // complete and the queue keeps waiting.
    QTest::newRow("reply in two chunks, after the first") << QByteArrayList{reply.left(4)} << false;
    QTest::newRow("reply in two chunks") << QByteArrayList{reply.left(4), reply.mid(4)} << true;
    // Two replies in one chunk release one request, not two.
    QTest::newRow("two replies in one chunk") << QByteArrayList{reply + reply} << true;
    // The extra byte could begin another frame, so unframed bytes at the end keep the next request
    // back.
    QTest::newRow("reply and more bytes") << QByteArrayList{reply + "\x3E"} << false;
}

void TestVersion3::nextRequestAfterTheReply()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, released);
    Fixture f;
    const QByteArray first = appendCrc8("\x31\x10\xB7\x01");
    const QByteArray second = appendCrc8("\x31\x10\xB7\x02");
    const QByteArray third = appendCrc8("\x31\x10\xB7\x03");
    f.sent(first); // still unanswered: the queue holds the others
    f.device.send(second);
    f.device.send(third);
    QCOMPARE(f.device.queue().size(), 2);

    f.feed(chunks);
    // Only the second request may reach the terminal; the third needs a reply of its own and stays
    // queued.
    QCOMPARE(f.pty.drain(), released ? second : QByteArray());
    QCOMPARE(f.device.queue().size(), released ? 1 : 2);
    // Written once, after the last reply of the chunk.
    if (released)
        QCOMPARE(f.packets().constLast(), "255:" + hex(second));
}

void TestVersion3::searchResult_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("section");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("items"); // ident|caption of the listed sensors

    QTest::newRow("no sensors") << searchReply(0, QByteArray()) << true
                                << QStringList{"clear results", "hint0 No sensors found"}
                                << QStringList();
    // The last byte of an item is a signed level: BD is 189, and 189 - 256 = -67. Kind 9 has no
    // name, so its caption falls back to the number.
    QTest::newRow("two sensors") << searchReply(2, TwoSensors) << true
                                 << QStringList{"clear results",
                                                "FindResultSensors0=06 05 04 03 02 01",
                                                "FindResultSensors1=A6 A5 A4 A3 A2 A1"}
                                 << QStringList{"FindResultSensors0|LLS / -67 dB",
                                                "FindResultSensors1|type #9 / 5 dB"};
    // Without a list to fill, the reply is still decoded and recognised, but no item is added.
    QTest::newRow("two sensors, no list on the page")
        << searchReply(2, TwoSensors) << false << QStringList{"clear results"} << QStringList();
}

void TestVersion3::searchResult()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, section);
    Fixture f;
    if (section) {
        f.host.sections.insert(RecordingDecoderHost::SensorResult);
        // An item from an earlier search, which must be gone once the new reply has been taken in.
        f.host.addSensorResult(QStringLiteral("FindResultSensors7"), QStringLiteral("old"));
    }
    f.feed({reply});
    QCOMPARE(f.receive.version3Packets[0].state, quint8(Packet::Recognised));
    QTEST(f.host.events, "events");
    QStringList items;
    for (auto item = f.host.items.cbegin(); item != f.host.items.cend(); ++item)
        items.append(item.key() + u'|' + item.value().caption);
    // Sorting makes the comparison independent of the order in which the host keeps its items.
    items.sort();
    QTEST(items, "items");
}

QTEST_GUILESS_MAIN(TestVersion3)
#include "tst_version3.moc"
