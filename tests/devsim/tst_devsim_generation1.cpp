/*
 * Exercises a Generation1Terminal through the text lines and binary firmware frames it receives,
 * and holds its answers against the rules of the configurator's decoder. Fixture joins settings,
 * faults, terminal and probe: request() feeds a line and returns the messages it caused, round()
 * advances the terminal by one tick and returns the records of that tick. Small helpers split
 * records into key and value and build the firmware frames. Simulated time moves only when a test
 * calls tick(), directly or through round(); slowSettingsWrite() waits in real time instead.
 */
#include "core/Common.h"
#include "profiles/FirmwareReceiver.h"
#include "profiles/Generation1Terminal.h"
#include "settings/SettingsImage.h"
#include "store/DefaultSettings.h"
#include "TerminalProbe.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

// A generation-1 terminal of type 206 with the built-in settings.
struct Fixture
{
    // By default nothing is dropped or damaged. Tests of faults pass a rate of 1, which hits every
    // time, so their outcome does not hang on chance.
    explicit Fixture(double dropRate = 0, double corruptRate = 0)
        : faults(1, dropRate, corruptRate)
        , terminal(Generation1Identity(), settings, faults, 7)
        , probe(terminal)
    {
    }

    // Pieces of three bytes split even the shortest requests: ">I 0" with its line end arrives as
    // ">I " and "0\r\n". An answer sent later, after a delay, is not in the result and stays in
    // the probe.
    QList<QByteArray> request(const QByteArray &line)
    {
        probe.take();
        feedInPieces(terminal, line + "\r\n", 3);
        return probe.take();
    }

    // One tick stands for one second. The probe is emptied first, so answers nobody has taken yet
    // are lost here.
    QList<QByteArray> round()
    {
        probe.take();
        terminal.tick();
        return probe.take();
    }

    // settings and faults must be declared before the terminal that is constructed from them, as
    // members are built in this order.
    SettingsStore settings{DefaultSettings::builtIn()};
    Faults faults;
    Generation1Terminal terminal;
    TerminalProbe probe;
};

// Takes the text between the leading ">" and the first "=": in ">DN=1234" the "=" is at 3, so two
// characters are taken from 1 on, "DN".
QByteArray keyOf(const QByteArray &line)
{
    return line.mid(1, line.indexOf('=') - 1);
}

// The value as the configurator's decoder sees it: after "=", without the line end.
QByteArray valueOf(const QByteArray &line)
{
    // Cuts at the first "=", so a later one stays part of the value. ">TW=5;1\r\n" gives "5;1".
    return line.mid(line.indexOf('=') + 1).chopped(2);
}

QList<QByteArray> keysOf(const QList<QByteArray> &lines)
{
    QList<QByteArray> keys;
    for (const QByteArray &line : lines)
        keys.append(keyOf(line));
    return keys;
}

// Returns the first record with the key, or an empty array when there is none.
QByteArray lineWithKey(const QList<QByteArray> &lines, const QByteArray &key)
{
    for (const QByteArray &line : lines) {
        if (keyOf(line) == key)
            return line;
    }
    return QByteArray();
}

// A firmware answer frame as the configurator builds it.
QByteArray firmwareFrame(const QByteArray &image, quint32 offset)
{
    // mid() stops at the end of the image. For 2500 bytes and offset 2048 the piece has 452 bytes;
    // at offset 2500 it is empty, and that frame tells the terminal that the image is complete.
    const QByteArray piece = image.mid(offset, FirmwareReceiver::MaxPiece);
    QByteArray frame(4, '\0');
    // Only the first two of the four header bytes are written, low byte first; the other two stay
    // zero. A piece of 452 bytes gives C4 01 00 00.
    qToLittleEndian(quint16(piece.size()), frame.data());
    frame += piece;
    // The check covers header and piece and goes out low byte first, the reverse of the order in a
    // memory block. A frame is thus six bytes longer than its piece.
    const quint16 check = crc16(frame.constData(), frame.size());
    return frame + char(check & 0xFF) + char(check >> 8);
}

// The first four bytes of a request are the offset, low byte first. The fifth is not looked at
// here.
quint32 requestedOffset(const QByteArray &request)
{
    return qFromLittleEndian<quint32>(request.constData());
}

} // namespace

class TestGeneration1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundPassesDecoderRules_data();
    void roundPassesDecoderRules();
    void valuesChangeOverTime();
    void identityRequests_data();
    void identityRequests();
    void settingsRead();
    void settingsWrite_data();
    void settingsWrite();
    void slowSettingsWrite();
    void strictSettingsWrite_data();
    void strictSettingsWrite();
    void memoryBlock();
    void corruption();
    void firmwareUpload_data();
    void firmwareUpload();
    void firmwareUploadRepeatsUnansweredRequest();
    void rebootGoesSilent();
    void serviceCommands();
    void droppedRequestsGoUnanswered();
};

void TestGeneration1::roundPassesDecoderRules_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("valuePattern");
    // The key is also the row name, so a failure shows at once which record broke its rule.
    const auto row = [](const char *key, const char *pattern) {
        QTest::newRow(key) << QByteArray(key) << QString::fromLatin1(pattern);
    };
    row("DN", R"(\d{4,})");
    row("DI", R"(206;\d+;\d+;\d+)");
    row("MN", R"(\d{15})");
    row("GK", R"(5[0-9]\.\d{6};3[0-9]\.\d{6})");
    row("GS", R"(\d+;\d+;\d+;\d+;\d+)");
    row("PB", R"(1[2-4]\d{3};4\d{3})");
    // The first field may be 0 to 31: 10 to 29, 30 or 31, or a single digit.
    row("ML", R"(([12]\d|3[01]|\d);250;01)");
    row("MO", R"(\d+;25001)");
    row("MS", R"([1-7])");
    // Here the value may be empty, unlike in the rows that ask for \d+.
    row("SID0", R"(\d*)");
    row("SID1", R"(\d*)");
    row("SMS", R"(\d+;\d+;\d+)");
    // Only the first of the three fields has to be filled.
    row("APN", R"([^;]+;[^;]*;[^;]*)");
    row("DS", R"(\d+)");
    row("DS2", R"(\d+)");
    row("DF", R"(0;0)");
    row("TW", R"(\d{9,};[1-9]\d*)");
    row("SYS", R"(\d+;\d+)");
    row("TM", R"([0-3];\d+)");
    row("MD0", R"(.+)");
    for (const char *key : {"MD1", "MD2", "MD3", "MD4"})
        row(key, R"([^;]*;\d+;.*)");
    row("RW", R"(\d+/\d+;\d+)");
    // A non-zero count and first block: the configurator divides by the count and refuses a
    // memory read from an empty store.
    for (const char *key : {"RW1", "RW2", "RW3", "RW4"})
        row(key, R"(\d+;\d+;[1-9]\d*;[1-9]\d*)");
    // The last two fields must not be zero or start with a zero.
    for (const char *key : {"FS1", "FS2", "FS3", "FS4"})
        row(key, R"(\d+;[1-9]\d*;[1-9]\d*)");
    for (const char *key : {"ID0", "ID1", "ID2", "ID3", "O10", "O11", "O12", "O13"})
        row(key, R"([01])");
    row("IA4", R"(\d+)");
    row("IF5", R"(\d+)");
    for (const char *key : {"CA", "CB", "CC", "CD", "CE", "CF", "CG", "CH", "CI", "CJ", "CK", "CL",
                            "CM", "CN", "CO", "CQ", "CR", "CS"})
        row(key, R"(\d+)");
    for (const char *key : {"CP", "CU", "CV", "CANINFO"})
        row(key, R"(.+)");
    // The first field is 50 to 68 or 210 to 219.
    row("CAN", R"((5\d|6[0-8]|21\d);.+)");
    // The alternatives in the fourth field let through 0 to 255; 256 fits none of them.
    row("LLS", R"([0-3];\d;\d{1,5};(\d{1,2}|1\d\d|2[0-4]\d|25[0-5]);\d{1,5})");
    row("MBR", R"([0-2];\d;\d{1,5};\d+)");
    row("BTS", R"(\d;\d+;[-\d.]+;\d+)");
    row("BTSM", R"(\d;\d+;[-\d.]+;\d+)");
    row("OWT", R"(\d+;[0-9A-Fa-f]{12};[-\d.]+)");
    row("OWK", R"(\d;.+)");
    row("RLE", R"([01];[01])");
    row("UPC", R"([01];[01])");
    row("BMS", R"(\d+;\d+)");
    row("BLE", R"(([1-9]|10);[^;]+;-?\d+)");
    row("BTM", R"(.+)");
    row("TEST", R"((MEM|RTC|GPRS|GNSS|IO|RS232|CAN|ACC|SIM1|SIM2|WD|BLE|RS485);(OK|ERROR))");
    row("WS", R"([0-9];.*)");
    row("WSP", R"(.+)");
    row("EMS", R"(.+)");
    row("MSD", R"(.+)");
}

// Runs 40 rounds for each key and matches every record of that key against its pattern.
void TestGeneration1::roundPassesDecoderRules()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, valuePattern);
    Fixture fixture;
    // The anchored pattern has to match the whole value. Without it \d+ would accept "12x".
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(valuePattern));
    int seen = 0;
    // A few rounds, so values that move (speed, door, uptime) are checked in several states.
    for (int second = 0; second < 40; ++second) {
        for (const QByteArray &line : fixture.round()) {
            // Applies to every message of the round, not just those with the key: each must be a
            // single complete record, so two records joined in one message fail.
            QVERIFY2(line.startsWith('>') && line.endsWith("\r\n") && line.count("\r\n") == 1,
                     line.constData());
            if (keyOf(line) != key)
                continue;
            ++seen;
            QVERIFY2(pattern.match(QString::fromLatin1(valueOf(line))).hasMatch(),
                     line.constData());
        }
    }
    // Without this count a key that never appears would pass, as the loop would skip every line.
    QVERIFY2(seen >= 40, "every round carries the key");
}

void TestGeneration1::valuesChangeOverTime()
{
    Fixture fixture;
    const QList<QByteArray> first = fixture.round();
    QList<QByteArray> later;
    for (int second = 0; second < 30; ++second)
        later = fixture.round();
    // A key missing from both rounds fails as well, because two empty arrays are equal.
    for (const char *key : {"GK", "TW", "RW1", "CC"})
        QVERIFY2(lineWithKey(first, key) != lineWithKey(later, key), key);
    // The second field counts ticks since the start: 1 after the first round, 31 after 30 more.
    QCOMPARE(valueOf(lineWithKey(first, "TW")).split(';')[1], QByteArray("1"));
    QCOMPARE(valueOf(lineWithKey(later, "TW")).split(';')[1], QByteArray("31"));
}

// An empty list means the request must stay unanswered, which does not mean it has no effect:
// serviceCommands() sees the clock move after ">UNIX=".
void TestGeneration1::identityRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArrayList>("answerKeys");
    QTest::newRow("identity") << QByteArray(">I 0") << QByteArrayList{"DN", "DI", "MN"};
    QTest::newRow("type") << QByteArray(">I 7") << QByteArrayList{"DI"};
    QTest::newRow("clock") << QByteArray(">UNIX=1700000000") << QByteArrayList{};
    QTest::newRow("update over the network") << QByteArray(">D 2;0") << QByteArrayList{};
    QTest::newRow("settings from the network") << QByteArray(">D 0;0") << QByteArrayList{};
    QTest::newRow("test packet") << QByteArray(">D 4;1") << QByteArrayList{};
    QTest::newRow("unknown text") << QByteArray("hello") << QByteArrayList{};
}

void TestGeneration1::identityRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArrayList, answerKeys);
    Fixture fixture;
    const QList<QByteArray> answer = fixture.request(request);
    // Compares the order of the records too, not just which ones came.
    QCOMPARE(keysOf(answer), answerKeys);
    if (answerKeys.contains("DI"))
        QCOMPARE(lineWithKey(answer, "DI"), QByteArray(">DI=206;2;5;14\r\n"));
}

void TestGeneration1::settingsRead()
{
    Fixture fixture;
    // Changes the store after the terminal was built, so the answer has to come from the settings
    // as they are now.
    fixture.settings.setPassword("123456");
    const QList<QByteArray> answer = fixture.request(">D 15;0");
    QCOMPARE(keysOf(answer), QByteArrayList{"SF"});
    // The configurator drops the first and the last three characters of the value with its
    // line end, and reads the rest as Base64.
    const QByteArray value = answer[0].mid(answer[0].indexOf('=') + 1);
    const QByteArray image = QByteArray::fromBase64(value.mid(1).chopped(3));
    QVERIFY(SettingsImage::headerIsValid(image));
    const QList<SettingsImage::Record> records = SettingsImage::parse(image);
    const auto password = std::find_if(records.begin(), records.end(),
                                       [](const auto &record) { return record.number == 5; });
    // Must come before the iterator is used, as end() cannot be dereferenced.
    QVERIFY(password != records.end());
    QCOMPARE(password->data, QByteArray("123456"));
    // The new password replaced built-in record 5 instead of adding one, so the count stays the
    // same.
    QCOMPARE(records.size(), DefaultSettings::builtIn().size());
}

void TestGeneration1::settingsWrite_data()
{
    const QByteArray image = SettingsImage::compose({{2, QByteArray::fromHex("1F90")}, {77, "x"}});
    QByteArray damaged = image;
    // Flips one bit and keeps the size, so this row differs from the one with a byte cut off.
    damaged[5] = char(damaged[5] ^ 1);
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("applied");
    QTest::newRow("written") << "470913*CONF*" + image.toBase64() << QByteArray(">SR=1\r\n")
                             << true;
    QTest::newRow("wrong password")
        << "470914*CONF*" + image.toBase64() << QByteArray(">SR=0\r\n") << false;
    QTest::newRow("check does not match")
        << "470913*CONF*" + damaged.toBase64() << QByteArray(">SR=0\r\n") << false;
    // The byte is cut off before encoding, so the text is still good Base64 and the fault shows
    // only in the decoded image.
    QTest::newRow("length does not match")
        << "470913*CONF*" + image.chopped(1).toBase64() << QByteArray(">SR=0\r\n") << false;
    QTest::newRow("not Base64") << QByteArray("470913*CONF*@@@@") << QByteArray(">SR=0\r\n")
                                << false;
}

void TestGeneration1::settingsWrite()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(bool, applied);
    Fixture fixture;
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    QCOMPARE(fixture.request(request), QList<QByteArray>{answer});
    // Comparing with the flag covers both outcomes: a refused write must leave settings 2 and 77
    // as they were. Setting 77 is not a built-in one, yet it is accepted because this test never
    // calls acceptOnly().
    QCOMPARE(fixture.settings.value(2) == QByteArray::fromHex("1F90"), applied);
    QCOMPARE(fixture.settings.contains(77), applied);
    // The image has no record 5, so a write that succeeds must leave the password alone as well.
    QCOMPARE(fixture.settings.password(), QByteArray("470913"));
    QCOMPARE(stored.size(), applied ? 1 : 0);
    if (applied)
        QCOMPARE(stored[0][0].toByteArray(), fixture.settings.image());
}

// A slow flash answers the write only once it is stored; until then the settings are the old.
void TestGeneration1::slowSettingsWrite()
{
    Fixture fixture;
    // These are real milliseconds, so ticks do not help and the test has to run the event loop.
    fixture.faults.setWriteMs(300);
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    const QByteArray image = SettingsImage::compose({{2, QByteArray::fromHex("1F90")}});
    // An empty result means no answer came while the line was fed. The next check shows that the
    // new value is not visible early either.
    QVERIFY(fixture.request("470913*CONF*" + image.toBase64()).isEmpty());
    QVERIFY(fixture.settings.value(2) != QByteArray::fromHex("1F90"));
    // wait() runs the event loop until the signal arrives and gives up after two seconds, well
    // above the 300 ms of the write.
    QVERIFY(stored.wait(2000));
    QCOMPARE(fixture.probe.take(), QList<QByteArray>{">SR=1\r\n"});
    QCOMPARE(fixture.settings.value(2), QByteArray::fromHex("1F90"));
}

void TestGeneration1::strictSettingsWrite_data()
{
    const QByteArray port = QByteArray::fromHex("1F90");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<SettingsImage::Record>>("records");
    QTest::addColumn<bool>("applied");
    // Type 206 has a description: setting 2 is a 2-byte number, 40 a text of up to 16, 16 the
    // 4-byte word of a set of flags.
    QTest::newRow("known, text at its longest")
        << 206 << QList<SettingsImage::Record>{{2, port}, {40, QByteArray(16, 'a')}} << true;
    QTest::newRow("flag word") << 206
                               << QList<SettingsImage::Record>{{16,
                                                                QByteArray::fromHex("00000005")}}
                               << true;
    // Setting 2 is fine on its own; the unknown one beside it must get the whole write refused.
    QTest::newRow("unknown setting among known ones")
        << 206 << QList<SettingsImage::Record>{{2, port}, {200, "x"}} << false;
    QTest::newRow("number too short")
        << 206 << QList<SettingsImage::Record>{{2, QByteArray::fromHex("1F")}} << false;
    QTest::newRow("number too long")
        << 206 << QList<SettingsImage::Record>{{2, QByteArray::fromHex("00001F90")}} << false;
    // One character over the limit of 16, while the first row tests the limit itself.
    QTest::newRow("text too long")
        << 206 << QList<SettingsImage::Record>{{2, port}, {40, QByteArray(17, 'a')}} << false;
    // Type 4 has none: the built-in set decides.
    QTest::newRow("built-in set, known")
        << 4 << QList<SettingsImage::Record>{{2, port}, {12, QByteArray(1, '\x05')}} << true;
    // The same setting 40 that type 206 knows is refused here, so the type really selects the
    // layout.
    QTest::newRow("built-in set, unknown")
        << 4 << QList<SettingsImage::Record>{{2, port}, {40, "x"}} << false;
}

void TestGeneration1::strictSettingsWrite()
{
    QFETCH(int, type);
    QFETCH(QList<SettingsImage::Record>, records);
    QFETCH(bool, applied);
    Fixture fixture;
    fixture.settings.acceptOnly(DefaultSettings::layoutForType(type));
    // Taken after acceptOnly() and before the write, so the comparison at the end covers the whole
    // store and not just the settings sent.
    const QByteArray before = fixture.settings.image();
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    const QByteArray write = "470913*CONF*" + SettingsImage::compose(records).toBase64();
    // The password is right in every row, so only the records decide between the two answers.
    QCOMPARE(fixture.request(write),
             QList<QByteArray>{applied ? QByteArray(">SR=1\r\n") : QByteArray(">SR=0\r\n")});
    QCOMPARE(stored.size(), applied ? 1 : 0);
    if (applied) {
        for (const SettingsImage::Record &record : records)
            QCOMPARE(fixture.settings.value(record.number), record.data);
    } else {
        QCOMPARE(fixture.settings.image(), before);
    }
}

void TestGeneration1::memoryBlock()
{
    Fixture fixture;
    // The test asks for the fourth stored block, not the first, so a terminal that ignores the
    // number in the request would be found out.
    const int first = fixture.terminal.storage().firstBlock();
    const QList<QByteArray> answer = fixture.request(">D 18;" + QByteArray::number(first + 3));
    QCOMPARE(answer.size(), 1);
    QVERIFY(answer[0].startsWith(QByteArray(">FD=" + QByteArray::number(first + 3) + ',')));
    // Splitting at the quotes gives three parts: the text before, the Base64 in the middle and the
    // line end.
    const QList<QByteArray> quoted = answer[0].split('"');
    QCOMPARE(quoted.size(), 3);
    const QByteArray block = QByteArray::fromBase64(quoted[1]);
    // 256 bytes of data and two of check.
    QCOMPARE(block.size(), 258);
    const quint16 check = crc16(block.constData(), 256);
    // The high byte comes first here: a check of 0x1234 is stored as 12 34. The casts are needed
    // because char may be signed.
    QCOMPARE(quint8(block[256]), quint8(check >> 8));
    QCOMPARE(quint8(block[257]), quint8(check & 0xFF));
    QCOMPARE(block.left(256), fixture.terminal.storage().block(first + 3));
    // Neighbouring blocks must differ, or the comparison above could not tell a wrong block from
    // the right one.
    QVERIFY(block.left(256) != fixture.terminal.storage().block(first + 4));
}

void TestGeneration1::corruption()
{
    // A corruption rate of 1 damages every block and every firmware piece, with nothing dropped.
    Fixture fixture(0, 1);
    const int first = fixture.terminal.storage().firstBlock();
    // A block before the first one and a number that cannot be read both get silence, not an error
    // record.
    QVERIFY(fixture.request(">D 18;" + QByteArray::number(first - 1)).isEmpty());
    QVERIFY(fixture.request(">D 18;x").isEmpty());
    // With every block corrupted the check no longer matches the data.
    const QByteArray block = QByteArray::fromBase64(
        fixture.request(">D 18;" + QByteArray::number(first))[0].split('"')[1]);
    // The damage changes bytes but not the length.
    QCOMPARE(block.size(), 258);
    const quint16 check = crc16(block.constData(), 256);
    // One differing byte is enough, as the damaged data may still share half of its check with the
    // good data.
    QVERIFY(quint8(block[256]) != quint8(check >> 8) || quint8(block[257]) != quint8(check & 0xFF));

    // A firmware piece damaged on the way in is asked for again.
    fixture.request(">D 3;0");
    // The frame itself is built correctly; the damage happens inside the terminal. The first
    // request for offset 0 was already taken by request(), so what the probe holds next is the
    // repeat.
    fixture.terminal.receive(firmwareFrame(QByteArray(600, 'f'), 0));
    QCOMPARE(fixture.probe.take(), QList<QByteArray>{FirmwareReceiver::request(0)});
}

// The last offset in each row equals the image size. The terminal learns the end only from an
// empty piece, so it asks once more even after a short one: 2500 bytes take requests at 0, 1024
// and 2048, then at 2500.
void TestGeneration1::firmwareUpload_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QList<quint32>>("offsets");
    QTest::newRow("short last piece") << 2500 << QList<quint32>{0, 1024, 2048, 2500};
    QTest::newRow("whole pieces") << 2048 << QList<quint32>{0, 1024, 2048};
    QTest::newRow("smaller than a piece") << 10 << QList<quint32>{0, 10};
}

void TestGeneration1::firmwareUpload()
{
    QFETCH(int, imageSize);
    QFETCH(QList<quint32>, offsets);
    QByteArray image(imageSize, '\0');
    // i * 7 repeats every 256 bytes as a char, so i / 256 is added to make the blocks differ: byte
    // 0 is 0, byte 256 is 1, byte 1024 is 4. A piece stored at the wrong offset then shows.
    for (int i = 0; i < imageSize; ++i)
        image[i] = char(i * 7 + i / 256);
    Fixture fixture;
    QSignalSpy received(&fixture.terminal, &Generation1Terminal::firmwareReceived);
    // Not request(), which would take the first firmware request out of the probe and end the loop
    // below before it starts.
    feedInPieces(fixture.terminal, ">D 3;0\r\n", 3);
    QList<quint32> asked;
    // Each frame must bring exactly one new request; the loop ends when the terminal asks for
    // nothing more.
    while (!fixture.probe.sent.isEmpty()) {
        QCOMPARE(fixture.probe.sent.size(), 1);
        // Has to be read before take(), which clears the deliveries.
        QCOMPARE(fixture.probe.deliveries[0], Delivery::WholeChunk);
        const QByteArray request = fixture.probe.take()[0];
        QCOMPARE(request.size(), 5);
        asked.append(requestedOffset(request));
        // Also ends the test if the terminal keeps asking for the same offset, where the loop
        // would otherwise run forever.
        QVERIFY(asked.size() <= offsets.size());
        // Monitoring rests while the upload runs.
        QVERIFY(fixture.round().isEmpty());
        // A full piece makes a frame of 1030 bytes, which arrives in eleven parts, so the terminal
        // must put it together by its length. Feeding comes after round(), which would throw away
        // the next request.
        feedInPieces(fixture.terminal, firmwareFrame(image, asked.last()), 100);
    }
    QCOMPARE(asked, offsets);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0][0].toByteArray(), image);
    // Monitoring has to start again once the image is complete.
    QVERIFY(!fixture.round().isEmpty());
}

void TestGeneration1::firmwareUploadRepeatsUnansweredRequest()
{
    const QByteArray image(1500, 'f');
    Fixture fixture;
    fixture.request(">D 3;0");
    QByteArray damaged = firmwareFrame(image, 0);
    // Byte 10 lies behind the four header bytes, so the length stays right and only the check
    // fails.
    damaged[10] = char(damaged[10] ^ 0x40);
    fixture.terminal.receive(damaged);
    // A bad check is answered at once with a request for the same offset, without waiting for a
    // tick.
    QCOMPARE(fixture.probe.take(), QList<QByteArray>{FirmwareReceiver::request(0)});
    // Silence: the request is asked again after three seconds.
    fixture.terminal.tick();
    // Two ticks stay quiet and the third repeats the request, counted from the last one sent.
    fixture.terminal.tick();
    QVERIFY(fixture.probe.take().isEmpty());
    fixture.terminal.tick();
    QCOMPARE(fixture.probe.take(), QList<QByteArray>{FirmwareReceiver::request(0)});
    // The good piece of 1024 bytes moves the upload on after both repeats, so neither had spoiled
    // its state.
    fixture.terminal.receive(firmwareFrame(image, 0));
    QCOMPARE(fixture.probe.take(), QList<QByteArray>{FirmwareReceiver::request(1024)});
    // A terminal that never gets an answer gives up and goes back to monitoring.
    for (int second = 0; second < 30 && fixture.terminal.isUploading(); ++second)
        fixture.terminal.tick();
    // The loop above stops at 30 ticks, so giving up must happen within them.
    QVERIFY(!fixture.terminal.isUploading());
}

void TestGeneration1::rebootGoesSilent()
{
    Fixture fixture;
    // Lets the counters run past 1, so that the values checked at the end can only come from a new
    // start.
    for (int second = 0; second < 5; ++second)
        fixture.round();
    QVERIFY(fixture.request(">D 1").isEmpty());
    // Two ticks pass in silence and a request between them is lost; the third tick brings the
    // first round after the restart, with its counter at 1 again.
    QVERIFY(fixture.round().isEmpty());
    QVERIFY(fixture.request(">I 0").isEmpty());
    QVERIFY(fixture.round().isEmpty());
    const QList<QByteArray> round = fixture.round();
    QCOMPARE(valueOf(lineWithKey(round, "TW")).split(';')[1], QByteArray("1"));
    QCOMPARE(valueOf(lineWithKey(round, "SYS")).split(';')[0], QByteArray("1"));
}

void TestGeneration1::serviceCommands()
{
    Fixture fixture;
    for (int second = 0; second < 8; ++second)
        fixture.round();
    // Enough rounds have passed for the second field to be above zero; without this the clearing
    // below would prove nothing.
    QVERIFY(valueOf(lineWithKey(fixture.round(), "RW1")).split(';')[1].toInt() > 0);
    QVERIFY(fixture.request(">D 8;0").isEmpty());
    // Clearing resets the first two fields and keeps the last two.
    QCOMPARE(valueOf(lineWithKey(fixture.round(), "RW1")), QByteArray("0;0;4096;16"));

    QVERIFY(fixture.request(">D 9;1").isEmpty());
    const QList<QByteArray> withLog = fixture.round();
    // Log lines are told apart from records by the missing ">". While the log is on, a round
    // carries two of them.
    const auto isLogLine = [](const QByteArray &line) { return !line.startsWith('>'); };
    QCOMPARE(std::count_if(withLog.begin(), withLog.end(), isLogLine), 2);
    fixture.request(">D 9;0");
    const QList<QByteArray> withoutLog = fixture.round();
    QCOMPARE(std::count_if(withoutLog.begin(), withoutLog.end(), isLogLine), 0);

    // With the right password the command switches the output on. The second one asks for off with
    // a wrong password, so the output must stay at 1.
    fixture.request("470913*SERV*8.0.1");
    QCOMPARE(lineWithKey(fixture.round(), "O10"), QByteArray(">O10=1\r\n"));
    fixture.request("111111*SERV*8.0.0");
    QCOMPARE(lineWithKey(fixture.round(), "O10"), QByteArray(">O10=1\r\n"));

    fixture.request(">UNIX=1000000000");
    const qint64 deviceTime =
        valueOf(lineWithKey(fixture.round(), "TW")).split(';')[0].toLongLong();
    // The range leaves ten seconds for the tick and for the running time of the test.
    QVERIFY(deviceTime >= 1000000000 && deviceTime < 1000000010);
}

// With a drop rate of 1 every request is lost on the way in, so both a short and a long answer
// must be missing.
void TestGeneration1::droppedRequestsGoUnanswered()
{
    Fixture fixture(1);
    QVERIFY(fixture.request(">I 0").isEmpty());
    QVERIFY(fixture.request(">D 15;0").isEmpty());
}

QTEST_GUILESS_MAIN(TestGeneration1)
#include "tst_devsim_generation1.moc"
