/*
 * Drives a simulated hub terminal in memory with binary request frames and compares its reply
 * frames byte by byte. A test builds a Fixture, sends requests made by the small helper functions,
 * and reads what the probe caught. State lives in the terminal of that one Fixture, so a test that
 * reads back a write must use the same Fixture for both, and separate tests cannot disturb each
 * other. Some tests also listen to the settingsStored signal, to see whether a write was stored
 * and which numbered settings it changed.
 */
#include "core/Common.h"
#include "profiles/HubTerminal.h"
#include "protocol/HubFrames.h"
#include "settings/SettingsImage.h"
#include "store/DefaultSettings.h"
#include "TerminalProbe.h"

#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

struct Fixture
{
    explicit Fixture(
        QList<FoundSensor> found = *parseSensorList(u"1:A1B2C3D4E5F6:-67,4:010203040506:-80"_qs))
        : terminal(std::move(found), faults)
        , probe(terminal)
    {
    }

    // The first take throws away whatever was sent earlier, so the returned list belongs to this
    // request alone.
    QList<QByteArray> ask(const QByteArray &request)
    {
        probe.take();
        terminal.receive(request);
        return probe.take();
    }

    // The single reply to a request, checked for its frame: start, type and check byte.
    QByteArray reply(const QByteArray &request)
    {
        const QList<QByteArray> replies = ask(request);
        // Silence and several replies both give an empty array, so a caller's comparison of size
        // or content fails.
        if (replies.size() != 1)
            return QByteArray();
        const QByteArray frame = replies[0];
        // The check byte covers all bytes before it, hence chopped(1). The last byte is cast to
        // quint8 because a plain char may be negative and would then differ from the crc8 result.
        const bool sound = frame.startsWith(QByteArray::fromHex("3E10")) &&
                           frame[2] == request[2] && crc8(frame.chopped(1)) == quint8(frame.back());
        return sound ? frame : QByteArray();
    }

    // Members are built in the order they are declared: faults must exist before terminal receives
    // it, and terminal before probe attaches to it.
    Faults faults;
    HubTerminal terminal;
    TerminalProbe probe;
};

// Takes the frame without its check byte: "3110B0" gives four bytes, the last one computed.
QByteArray request(const char *hex)
{
    return appendCrc8(QByteArray::fromHex(hex));
}

// With a six-byte address the frame has 21 bytes: 3 of header, slot, address, network, type, 8
// zero bytes and the check byte.
QByteArray slotWrite(quint8 slot, const QByteArray &address, quint8 network, quint8 type)
{
    return appendCrc8(QByteArray::fromHex("3110B2") + char(slot) + address + char(network) +
                      char(type) + QByteArray(8, '\0'));
}

QByteArray sensorWrite(quint8 slot, quint8 depth, quint16 top, quint16 bottom, quint32 full,
                       quint32 empty)
{
    // The 13 value bytes are packed without gaps, little-endian: depth at 0, top at 1, bottom at
    // 3, full at 5 and empty at 9. The 19 zero bytes added below bring the block to 32.
    QByteArray values(13, '\0');
    values[0] = char(depth);
    qToLittleEndian(top, values.data() + 1);
    qToLittleEndian(bottom, values.data() + 3);
    qToLittleEndian(full, values.data() + 5);
    qToLittleEndian(empty, values.data() + 9);
    return appendCrc8(QByteArray::fromHex("3110B5") + char(slot) + values + QByteArray(19, '\0'));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class TestHub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyLengths_data();
    void replyLengths();
    void masterInformation();
    void slotWritesAreReadBack();
    void writesStoreSettingsOfType250();
    void sensorTypes_data();
    void sensorTypes();
    void badSlotIndex();
    void rebootResetsUptime();
    void search_data();
    void search();
    void framing_data();
    void framing();
};

void TestHub::replyLengths_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");
    QTest::newRow("master information") << request("3110B0") << 36;
    // 3 bytes of header, 3 slots of 16 bytes and the check byte make 52.
    QTest::newRow("slot settings") << request("3110B1") << 52;
    QTest::newRow("slot write") << slotWrite(1, QByteArray(6, '\1'), 3, 1) << 5;
    QTest::newRow("sensor state") << request("3110B402") << 36;
    QTest::newRow("sensor write") << sensorWrite(0, 4, 4000, 10, 3900, 20) << 5;
    QTest::newRow("command") << request("3110B70001") << 6;
    // 3 bytes of header, a count byte, 2 sensors of 8 bytes and the check byte make 21.
    QTest::newRow("search, two sensors") << request("3110B8") << 21;
}

void TestHub::replyLengths()
{
    QFETCH(QByteArray, request);
    QFETCH(int, length);
    Fixture fixture;
    // The length is looked up from the type byte and includes the check byte. The framing code can
    // thus tell where a request ends.
    QCOMPARE(HubTerminal::requestLength(quint8(request[2])), request.size());
    QCOMPARE(fixture.reply(request).size(), length);
}

void TestHub::masterInformation()
{
    Fixture fixture;
    // One tick counts as one second of uptime, so 75 ticks must read back as 75.
    for (int second = 0; second < 75; ++second)
        fixture.terminal.tick();
    // The check byte is written out here, so this request does not depend on appendCrc8.
    const QByteArray info = fixture.reply(QByteArray::fromHex("3110B0AB"));
    QCOMPARE(info.size(), 36);
    QCOMPARE(info.mid(9, 4), QByteArray("2.14"));
    QCOMPARE(quint8(info[13]), quint8(HubTerminal::Slots));
    QCOMPARE(qFromLittleEndian<quint32>(info.constData() + 14), 75u);
}

void TestHub::slotWritesAreReadBack()
{
    Fixture fixture;
    const QByteArray address = QByteArray::fromHex("112233445566");
    QCOMPARE(fixture.reply(slotWrite(2, address, 9, 3))[3], char(HubTerminal::Success));
    QCOMPARE(fixture.reply(sensorWrite(2, 5, 4001, 17, 123456, 654))[3],
             char(HubTerminal::Success));

    const QByteArray slots = fixture.reply(request("3110B1"));
    // Slot 2 starts after the 3 header bytes and two slots of 16 bytes, at offset 35. Its first 8
    // bytes are address, network and type in the order they were written.
    QCOMPARE(slots.mid(3 + 32, 8), address + char(9) + char(3));
    // The state reply carries the values from offset 3 in the same packing that sensorWrite uses.
    const QByteArray state = fixture.reply(request("3110B402"));
    QCOMPARE(quint8(state[3]), quint8(5));
    QCOMPARE(qFromLittleEndian<quint16>(state.constData() + 4), quint16(4001));
    QCOMPARE(qFromLittleEndian<quint16>(state.constData() + 6), quint16(17));
    QCOMPARE(qFromLittleEndian<quint32>(state.constData() + 8), 123456u);
    QCOMPARE(qFromLittleEndian<quint32>(state.constData() + 12), 654u);
    // The other slots keep what they had.
    QVERIFY(fixture.reply(request("3110B400")).mid(3, 13) != state.mid(3, 13));
}

void TestHub::writesStoreSettingsOfType250()
{
    Fixture fixture;
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    fixture.reply(slotWrite(1, QByteArray::fromHex("010203040506"), 9, 3));
    fixture.reply(sensorWrite(1, 5, 0x0FA1, 0x0011, 0x0001E240, 0x028E));
    // Both writes must store, one signal per write. The last image is enough for the checks below
    // because it holds the result of both.
    QCOMPARE(stored.size(), 2);
    const QByteArray image = stored.last()[0].toByteArray();
    QVERIFY(SettingsImage::headerIsValid(image));
    QMap<int, QByteArray> settings;
    for (const SettingsImage::Record &record : SettingsImage::parse(image))
        settings.insert(record.number, record.data);
    // Slot 1 owns settings 21 to 28. The address is stored as text with its bytes in the reverse
    // of their order on the wire: 01 02 ... 06 becomes "06 05 ... 01".
    QCOMPARE(settings.value(21), QByteArray("06 05 04 03 02 01"));
    QCOMPARE(settings.value(22).toHex(), QByteArray("09"));
    QCOMPARE(settings.value(23).toHex(), QByteArray("03"));
    QCOMPARE(settings.value(24).toHex(), QByteArray("05"));
    // Numbers are stored big-endian although they travel little-endian: 0x0FA1 is sent as A1 0F
    // and stored as 0f a1. The width is kept too, so 0x028E becomes the four bytes 0000028e.
    QCOMPARE(settings.value(25).toHex(), QByteArray("0fa1"));
    QCOMPARE(settings.value(26).toHex(), QByteArray("0011"));
    QCOMPARE(settings.value(27).toHex(), QByteArray("0001e240"));
    QCOMPARE(settings.value(28).toHex(), QByteArray("0000028e"));
    // The slots left alone are there too, the first with its address and levels.
    QCOMPARE(settings.value(11), QByteArray("A1 B2 C3 D4 E5 F6"));
    QCOMPARE(settings.value(16).toHex(), QByteArray("0078"));
    QCOMPARE(settings.value(38).toHex(), QByteArray("00000000"));
    // Three slots of 8 settings each, 24 in all, and nothing else in the image.
    QCOMPARE(settings.size(), 3 * 8);
    // Every number and length is one the configurator's type-250 description knows.
    QVERIFY(DefaultSettings::layoutForType(250).accepts(SettingsImage::parse(image)));
}

void TestHub::sensorTypes_data()
{
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<int>("result");
    QTest::newRow("strict, empty slot") << true << 0 << int(HubTerminal::Success);
    QTest::newRow("strict, thermo") << true << 4 << int(HubTerminal::Success);
    // Type 4 is still accepted and 5 is refused, so these two rows mark the upper limit in strict
    // mode. The lenient row sends the same 5 and expects it to be stored.
    QTest::newRow("strict, unknown") << true << 5 << int(HubTerminal::NotSupported);
    QTest::newRow("strict, highest") << true << 255 << int(HubTerminal::NotSupported);
    QTest::newRow("lenient, unknown") << false << 5 << int(HubTerminal::Success);
}

void TestHub::sensorTypes()
{
    QFETCH(bool, strict);
    QFETCH(int, sensorType);
    QFETCH(int, result);
    Fixture fixture;
    fixture.terminal.setStrict(strict);
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    const QByteArray before = fixture.reply(request("3110B1"));
    const QByteArray address = QByteArray::fromHex("112233445566");
    // The reply byte goes through quint8 before int, so a result code above 127 would not turn
    // negative and miss the expected value.
    QCOMPARE(int(quint8(fixture.reply(slotWrite(2, address, 9, quint8(sensorType)))[3])), result);
    const bool taken = result == HubTerminal::Success;
    // A refused write must neither signal a store nor change a byte of the slot table.
    QCOMPARE(stored.size(), taken ? 1 : 0);
    const QByteArray slots = fixture.reply(request("3110B1"));
    if (taken)
        QCOMPARE(slots.mid(3 + 32, 8), address + char(9) + char(sensorType));
    else
        QCOMPARE(slots, before);
}

void TestHub::badSlotIndex()
{
    Fixture fixture;
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    const QByteArray before = fixture.reply(request("3110B1"));
    // Valid slots are 0 to 2, so 3 is the first index past the end.
    QCOMPARE(quint8(fixture.reply(slotWrite(3, QByteArray(6, '\7'), 1, 1))[3]),
             HubTerminal::InvalidHandle);
    QCOMPARE(quint8(fixture.reply(sensorWrite(7, 1, 2, 3, 4, 5))[3]), HubTerminal::InvalidHandle);
    QCOMPARE(fixture.reply(request("3110B1")), before);
    // Reading a slot that does not exist is still answered with a full frame, its 32 data bytes
    // all zero.
    QCOMPARE(fixture.reply(request("3110B403")).mid(3, 32), QByteArray(32, '\0'));
    QCOMPARE(stored.size(), 0);
}

void TestHub::rebootResetsUptime()
{
    Fixture fixture;
    for (int second = 0; second < 10; ++second)
        fixture.terminal.tick();
    // Another command code is answered with success but must leave the uptime at 10.
    const QByteArray other = fixture.reply(request("3110B70002"));
    QCOMPARE(quint8(other[3]), HubTerminal::Success);
    QCOMPARE(qFromLittleEndian<quint32>(fixture.reply(request("3110B0")).constData() + 14), 10u);
    fixture.reply(request("3110B70001"));
    // One tick after the reboot must give 1. Without the reset it would give 11.
    fixture.terminal.tick();
    QCOMPARE(qFromLittleEndian<quint32>(fixture.reply(request("3110B0")).constData() + 14), 1u);
}

void TestHub::search_data()
{
    QTest::addColumn<QString>("sensors");
    QTest::addColumn<QByteArray>("items");
    QTest::newRow("none") << u"none"_qs << QByteArray::fromHex("00");
    // Each item is 8 bytes: the number before the first colon, the address reversed, and the
    // signal level as a signed byte. -67 becomes 256 - 67 = 189, or BD, and -80 becomes B0.
    QTest::newRow("two") << u"1:A1B2C3D4E5F6:-67,4:010203040506:-80"_qs
                         << QByteArray::fromHex("02"
                                                "01F6E5D4C3B2A1BD"
                                                "04060504030201B0");
}

void TestHub::search()
{
    QFETCH(QString, sensors);
    QFETCH(QByteArray, items);
    Fixture fixture(*parseSensorList(sensors));
    const QByteArray reply = fixture.reply(request("3110B8"));
    // The first expected byte is the sensor count, from which the reply length follows.
    QCOMPARE(reply.size(), int(HubFrames::replyLength(0xB8, quint8(items[0]))));
    QCOMPARE(reply.mid(3, items.size()), items);
}

void TestHub::framing_data()
{
    const QByteArray probe = QByteArray::fromHex("3110B0AB");
    QByteArray badCheck = request("3110B1");
    // Flipping one bit is enough to make the check byte wrong while the length stays right.
    badCheck.back() = char(badCheck.back() ^ 1);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QByteArray>("replyTypes");
    QTest::newRow("byte by byte") << probe + request("3110B402") << 1
                                  << QByteArray::fromHex("B0B4");
    // The bytes before the request include a false start, 31 31, and those after it never form a
    // request. One reply is expected.
    QTest::newRow("garbage around")
        << "\x31\x31xyz" + probe + "\x10\x31" << 64 << QByteArray::fromHex("B0");
    QTest::newRow("wrong check ignored") << badCheck + probe << 64 << QByteArray::fromHex("B0");
    // The check byte of this request is correct, so it is the type that gets it skipped. Pieces of
    // two bytes also split both frames.
    QTest::newRow("unknown type skipped")
        << request("3110C0") + probe << 2 << QByteArray::fromHex("B0");
}

void TestHub::framing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pieceSize);
    QFETCH(QByteArray, replyTypes);
    Fixture fixture;
    feedInPieces(fixture.terminal, bytes, pieceSize);
    QByteArray types;
    // The probe is not emptied during the feed, so sent holds the replies to all pieces in order.
    // The third byte of a reply names the request type it answers.
    for (const QByteArray &reply : fixture.probe.sent)
        types.append(reply[2]);
    QCOMPARE(types.toHex(), replyTypes.toHex());
}

QTEST_GUILESS_MAIN(TestHub)
#include "tst_devsim_hub.moc"
