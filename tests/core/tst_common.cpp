/*
 * Pins the shared helpers to known results: checksums, Base64 and hexadecimal text, byte order,
 * the signal bar, easing, day-count dates, file dates and escaped text. Most of the conversions
 * run from a table of cases, where a _data method fills the rows and the method of the same name
 * runs once for each. Nothing is shared between the tests apart from the process environment, and
 * no GUI is started.
 */
#include "core/Common.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestCommon : public QObject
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
    void printableText_data();
    void printableText();
};

void TestCommon::crc8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("catalogue check value") << QByteArray("123456789") << 0xA1;
    QTest::newRow("hub probe") << QByteArray::fromHex("3110B0") << 0xAB;
    // No bytes leave the start value, which is therefore 0.
    QTest::newRow("empty") << QByteArray() << 0x00;
    // With a start value of 0, the checksum of a single byte is that byte's table entry. Entry 3
    // is entry 1 XOR entry 2: 0x5E ^ 0xBC = 0xE2.
    QTest::newRow("table entry 1") << QByteArray::fromHex("01") << 0x5E;
    QTest::newRow("table entry 2") << QByteArray::fromHex("02") << 0xBC;
    QTest::newRow("table entry 3") << QByteArray::fromHex("03") << 0xE2;
}

void TestCommon::crc8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    // The leading :: reaches the function under test, since the test method of the same name hides
    // it inside the class.
    QCOMPARE(::crc8(bytes), quint8(crc));
    // The checksum goes at the end as one byte: 31 10 B0 becomes 31 10 B0 AB.
    QCOMPARE(appendCrc8(bytes), bytes + char(crc));
}

// Both bounds are indices and both are included, so 0 to 8 covers the nine digits.
void TestCommon::crc16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("crc");
    QTest::newRow("catalogue check value") << QByteArray("123456789") << 0 << 8 << 0x29B1;
    QTest::newRow("abc") << QByteArray("abc") << 0 << 2 << 0x514A;
    // A last index below the first selects nothing and gives back the start value, 0xFFFF.
    QTest::newRow("empty range") << QByteArray("abc") << 2 << 1 << 0xFFFF;
    // Skips two bytes at each end, so the result must equal that of the bare digits.
    QTest::newRow("sub-range") << QByteArray("xx123456789yy") << 2 << 10 << 0x29B1;
    // An end of 40 is cut to index 2, the last byte of "abc".
    QTest::newRow("range past the end is clipped") << QByteArray("abc") << 0 << 40 << 0x514A;
}

void TestCommon::crc16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, crc);
    QCOMPARE(::crc16(bytes, first, last), quint16(crc));
}

void TestCommon::base64_data()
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
    // Four bytes give eight characters: 00 00 FF becomes "AAD/" and the remaining FF becomes
    // "/w==".
    QTest::newRow("empty settings image") << QByteArray::fromHex("0000FFFF") << "AAD//w==";
}

void TestCommon::base64()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(toBase64(bytes), text);
}

void TestCommon::hexToBin_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    // Spaces are skipped: 0A makes one byte and the lone 1 has no partner, so it is dropped.
    QTest::newRow("space inside a pair") << QByteArray("0A 1") << true << QByteArray("\x0A", 1);
    QTest::newRow("spaced address")
        << QByteArray("01 02 0a FF") << true << QByteArray::fromHex("01020AFF");
    QTest::newRow("odd digit dropped") << QByteArray("ABC") << true << QByteArray("\xAB", 1);
    // Empty text is valid and gives no bytes, unlike "0G", which gives no result at all.
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("not hexadecimal") << QByteArray("0G") << false << QByteArray();
}

void TestCommon::hexToBin()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    const auto result = hexToBytes(text);
    QCOMPARE(result.has_value(), ok);
    // The optional is read only when a value is expected, as a refused text holds none.
    if (ok)
        QCOMPARE(*result, bytes);
}

void TestCommon::binaryConversions()
{
    // Only the low byte is kept, so 0x1234 gives 0x34.
    QCOMPARE(byteToBytes(0x1234), QByteArray("\x34", 1));
    // The low byte comes first: 0x0201 becomes 01 02, and -2 below becomes FE FF FF FF.
    QCOMPARE(wordToBytes(0x0201), QByteArray::fromHex("0102"));
    QCOMPARE(intToBytes(-2), QByteArray::fromHex("FEFFFFFF"));
    QCOMPARE(reversed(QByteArray::fromHex("010203")), QByteArray::fromHex("030201"));
    QCOMPARE(iconPrefix(true), QStringLiteral("E_"));
    QCOMPARE(iconPrefix(false), QStringLiteral("D_"));
    qputenv("QUORVEL_TEST_VAR", "value");
    QCOMPARE(environmentVariable("QUORVEL_TEST_VAR"), QStringLiteral("value"));
    // A variable that isn't set reads as an empty string.
    QCOMPARE(environmentVariable("QUORVEL_NO_SUCH_VARIABLE"), QString());
}

void TestCommon::signalBar()
{
    // The bar has one cell for each value from 0 to 31, 32 in all: 5 filled and 27 empty.
    QCOMPARE(::signalBar(0, 31, 5), QString(5, u'|') + QString(27, u'.'));
    // A range that ends before it starts has no cells.
    QCOMPARE(::signalBar(3, 2, 5), QString());
    QCOMPARE(::signalBar(0, 3, 0), QStringLiteral("...."));
    // A level of 9 fills the four cells and goes no further.
    QCOMPARE(::signalBar(0, 3, 9), QStringLiteral("||||"));
}

void TestCommon::easeStep()
{
    // The last argument is the current step: at 15 of 15 the end value is reached exactly, and at
    // 0 the start value still holds.
    QCOMPARE(::easeStep(0, 60, 15, 0, 15), 60);
    QCOMPARE(::easeStep(0, 60, 15, 0, 0), 0);
    // Half-way along a cosine ease is exactly half the distance; 0.5 rounds to even.
    QCOMPARE(::easeStep(100, 200, 30, 0, 15), 150);
    // Decelerating into place: the last steps move less than the first ones.
    QVERIFY(::easeStep(0, 100, 30, 0, 16) - ::easeStep(0, 100, 30, 0, 15) >
            ::easeStep(0, 100, 30, 0, 29) - ::easeStep(0, 100, 30, 0, 28));
}

void TestCommon::dateTimes()
{
    // Timestamps count days from 30 December 1899, which makes 1 January 1970 day 25569; the
    // fraction is the time of day.
    QCOMPARE(timestampFromUnix(0, 0), 25569.0);
    QCOMPARE(timestampFromUnix(86400 + 43200, 0), 25570.5);
    // The second argument is in minutes and is subtracted: 720 minutes take off half a day.
    QCOMPARE(timestampFromUnix(0, 720), 25568.5);
    const QDateTime moment(QDate(2023, 8, 9), QTime(14, 5, 33, 250));
    // The milliseconds have to survive the trip through a floating-point day count.
    QCOMPARE(fromTimestamp(toTimestamp(moment)), moment);
    // A summer and a winter moment: each with its own offset from UTC, where the zone has two.
    const QDateTime winter(QDate(2024, 1, 15), QTime(3, 0, 0, 5));
    QCOMPARE(msecsSinceEpoch(toTimestamp(moment)), moment.toMSecsSinceEpoch());
    QCOMPARE(msecsSinceEpoch(toTimestamp(winter)), winter.toMSecsSinceEpoch());
    QCOMPARE(toTimestamp(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), 0.5);
}

void TestCommon::fileDate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("module.json");
    QVERIFY(!setFileDate(path, 45000.0)); // no such file
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Closed before the date is set, so that closing the file can't touch its time afterwards.
    file.close();
    // Whole minutes, so the comparison doesn't depend on how finely the file system stores times.
    const QDateTime when(QDate(2023, 8, 9), QTime(10, 30));
    QVERIFY(setFileDate(path, toTimestamp(when)));
    QCOMPARE(QFileInfo(path).lastModified(), when);
}

void TestCommon::printableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::newRow("plain") << "host.example:2020"
                           << "host.example:2020";
    // Letters outside ASCII stay as they are; it is control characters and the backslash that are
    // escaped.
    QTest::newRow("Cyrillic") << "трекер"
                              << "трекер";
    QTest::newRow("an escape that erases the line") << "evil\x1b[2K\r"
                                                    << "evil\\x1b[2K\\r";
    QTest::newRow("line breaks and a tab") << "a\nb\tc"
                                           << "a\\nb\\tc";
    // Doubling the backslash keeps a typed "\n" distinct from an escaped line break.
    QTest::newRow("a backslash") << "C:\\tmp"
                                 << "C:\\\\tmp";
    // Built from QChar values because a plain string literal would end at the NUL.
    QTest::newRow("NUL and DEL") << QString(QChar(0)) + QChar(0x7F) << "\\x00\\x7f";
}

void TestCommon::printableText()
{
    QFETCH(QString, text);
    QTEST(::printableText(text), "printed");
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
