/*
 * Checks the conversion helpers against fixed results, from checksums and text encodings to the
 * signal bar, easing steps and dates. The table-driven tests come in pairs: QtTest calls the _data
 * method first, then the test once for each row it added. Apart from one environment variable and
 * a temporary file, the tests work on plain values, so they can run in any order.
 */
#include "core/MyTypes.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestMyTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crc8_data();
    void crc8();
    void crc16_data();
    void crc16();
    void base64_data();
    void base64();
    void hexToBin_data();
    void hexToBin();
    void binaryConversions();
    void signalBar();
    void easeStep();
    void dateTimes();
    void fileDate();
};

// The checksums are held as int in the table and narrowed to quint8 in the test.
void TestMyTypes::crc8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("catalogue check value") << QByteArray("123456789") << 0xA1;
    QTest::newRow("hub probe") << QByteArray::fromHex("3110B0") << 0xAB;
    QTest::newRow("empty") << QByteArray() << 0x00;
    // Equals the XOR of the two entries above it, 0x5E ^ 0xBC, as a checksum that starts from 0 is
    // linear.
    QTest::newRow("table entry 1") << QByteArray::fromHex("01") << 0x5E;
    QTest::newRow("table entry 2") << QByteArray::fromHex("02") << 0xBC;
    QTest::newRow("table entry 3") << QByteArray::fromHex("03") << 0xE2;
}

void TestMyTypes::crc8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(Crc8(bytes), quint8(crc));
    // Appending adds exactly one byte and leaves the ones before it unchanged.
    QCOMPARE(AppendCrc8(bytes), bytes + char(crc));
}

// The columns first and last are inclusive positions: "abc" as a whole is 0 to 2.
void TestMyTypes::crc16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("crc");
    QTest::newRow("catalogue check value") << QByteArray("123456789") << 0 << 8 << 0x29B1;
    QTest::newRow("abc") << QByteArray("abc") << 0 << 2 << 0x514A;
    // Here last is below first, so no byte is read and the start value 0xFFFF comes back.
    QTest::newRow("empty range") << QByteArray("abc") << 2 << 1 << 0xFFFF;
    // Positions 2 to 10 hold the nine digits, so the neighbouring letters must not affect the
    // result.
    QTest::newRow("sub-range") << QByteArray("xx123456789yy") << 2 << 10 << 0x29B1;
    QTest::newRow("range past the end is clipped") << QByteArray("abc") << 0 << 40 << 0x514A;
}

void TestMyTypes::crc16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, crc);
    QCOMPARE(Crc16(bytes, first, last), quint16(crc));
}

// The cases run through each remainder of the length by three: one byte left over gives two
// padding signs, two give one, none gives no padding.
void TestMyTypes::base64_data()
{
    // RFC 4648, section 10.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("f") << QByteArray("f") << "Zg==";
    QTest::newRow("fo") << QByteArray("fo") << "Zm8=";
    QTest::newRow("foo") << QByteArray("foo") << "Zm9v";
    QTest::newRow("foob") << QByteArray("foob") << "Zm9vYg==";
    QTest::newRow("fooba") << QByteArray("fooba") << "Zm9vYmE=";
    QTest::newRow("foobar") << QByteArray("foobar") << "Zm9vYmFy";
    // Covers the "/" character, which the letter cases above never produce.
    QTest::newRow("empty settings image") << QByteArray::fromHex("0000FFFF") << "AAD//w==";
}

void TestMyTypes::base64()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(BytesToBase64(bytes), text);
}

void TestMyTypes::hexToBin_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("space inside a pair") << QByteArray("0A 1") << true << QByteArray("\x0A", 1);
    QTest::newRow("spaced address")
        << QByteArray("01 02 0a FF") << true << QByteArray::fromHex("01020AFF");
    // "AB" makes the byte and the single C is ignored without an error.
    QTest::newRow("odd digit dropped") << QByteArray("ABC") << true << QByteArray("\xAB", 1);
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    // One character that is no hexadecimal digit rejects the whole text.
    QTest::newRow("not hexadecimal") << QByteArray("0G") << false << QByteArray();
}

void TestMyTypes::hexToBin()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    const auto result = HexToBin(text);
    // Success is judged before the content, so an empty result and a refusal are told apart.
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, bytes);
}

void TestMyTypes::binaryConversions()
{
    // A value wider than a byte is cut to its low eight bits.
    QCOMPARE(ByteToBin(0x1234), QByteArray("\x34", 1));
    QCOMPARE(WordToBin(0x0201), QByteArray::fromHex("0102"));
    // Four bytes in two's complement, lowest first.
    QCOMPARE(IntToBin(-2), QByteArray::fromHex("FEFFFFFF"));
    // Turns the order of whole bytes, not of the bits within them.
    QCOMPARE(ReverseBin(QByteArray::fromHex("010203")), QByteArray::fromHex("030201"));
    QCOMPARE(IconPrefix(true), QStringLiteral("E_"));
    QCOMPARE(IconPrefix(false), QStringLiteral("D_"));
    qputenv("QUORVEL_TEST_VAR", "value");
    QCOMPARE(GetEnvVar("QUORVEL_TEST_VAR"), QStringLiteral("value"));
    // An unset variable can't be told from an empty one by this comparison.
    QCOMPARE(GetEnvVar("QUORVEL_NO_SUCH_VARIABLE"), QString());
}

void TestMyTypes::signalBar()
{
    // Both ends of the range count, so 0 to 31 gives 32 characters.
    QCOMPARE(SignalBar(0, 31, 5), QString(5, u'|') + QString(27, u'.'));
    QCOMPARE(SignalBar(3, 2, 5), QString());
    QCOMPARE(SignalBar(0, 3, 0), QStringLiteral("...."));
    // A level above the range is capped at the width of the bar, here 4.
    QCOMPARE(SignalBar(0, 3, 9), QStringLiteral("||||"));
}

void TestMyTypes::easeStep()
{
    // The first two arguments are the start and end values and the third is the length: step 15 of
    // 15 gives 60.
    QCOMPARE(EaseStep(0, 60, 15, 0, 15), 60);
    QCOMPARE(EaseStep(0, 60, 15, 0, 0), 0);
    // Half-way along a cosine ease is exactly half the distance; 0.5 rounds to even.
    QCOMPARE(EaseStep(100, 200, 30, 0, 15), 150);
    // Decelerating into place: the last steps move less than the first ones.
    QVERIFY(EaseStep(0, 100, 30, 0, 16) - EaseStep(0, 100, 30, 0, 15) >
            EaseStep(0, 100, 30, 0, 29) - EaseStep(0, 100, 30, 0, 28));
}

void TestMyTypes::dateTimes()
{
    QCOMPARE(UnixToDateTime(0, 0), 25569.0);
    // 86400 seconds are one day and 43200 half a day, so this is 25569 + 1.5.
    QCOMPARE(UnixToDateTime(86400 + 43200, 0), 25570.5);
    // The offset is given in minutes and lowers the result: 720 / 1440 = 0.5.
    QCOMPARE(UnixToDateTime(0, 720), 25568.5);
    const QDateTime moment(QDate(2023, 8, 9), QTime(14, 5, 33, 250));
    QCOMPARE(FromDateTime(ToDateTime(moment)), moment);
    // Noon on day zero, so only the fraction is left.
    QCOMPARE(ToDateTime(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), 0.5);
}

void TestMyTypes::fileDate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("module.json");
    // Has to run before the file is created below, since it checks that a missing file is reported
    // as a failure.
    QVERIFY(!SetFileDate(path, 45000.0)); // no such file
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime when(QDate(2023, 8, 9), QTime(10, 30));
    QVERIFY(SetFileDate(path, ToDateTime(when)));
    // A new QFileInfo reads the time from disk, with no value cached from before the change.
    QCOMPARE(QFileInfo(path).lastModified(), when);
}

QTEST_GUILESS_MAIN(TestMyTypes)
#include "tst_mytypes.moc"
