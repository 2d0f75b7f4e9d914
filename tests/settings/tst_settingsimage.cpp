/*
 * Checks the binary settings image byte by byte: how values are encoded by kind, how records are
 * composed into an image, and how they are read back. An image is a four-byte header followed by
 * records, each with a marker, a number, a length and its data. Parsing and the header check are
 * separate steps: parse() returns the records it can read whole, while headerIsValid() tells
 * whether the header matches them.
 */
#include "core/Common.h"
#include "settings/SettingsImage.h"

#include <QtTest>

#include <numeric>

using namespace SettingsImage;

Q_DECLARE_METATYPE(Variant)

class TestSettingsImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composeKnownImage();
    void emptyImage();
    void values_data();
    void values();
    void textIsWindows1251();
    void parseStopsAtCutRecord();
    void headerCheck();
};

void TestSettingsImage::composeKnownImage()
{
    const QByteArray image = compose(
        {{2, *encodeValue(KindUInt16, Variant(8080))}, {10, *encodeValue(KindUInt8, Variant(3))}});
    // The header holds the length of the records, 0009, and the check value EC83. Each record
    // starts with 23, the character #, then its number and data length. 8080 becomes 02 02 1F90
    // with the high byte first, and 3 becomes 0A 01 03, so the records take 5 + 4 = 9 bytes.
    QCOMPARE(image, QByteArray::fromHex("0009EC83230202"
                                        "1F90230A0103"));
    const QList<Record> records = parse(image);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].number, quint8(2));
    QCOMPARE(decodeValue(KindUInt16, records[0].data).toString(), QStringLiteral("8080"));
}

void TestSettingsImage::emptyImage()
{
    // Without records the length is 0 and the check value stays FFFF. An empty image is thus still
    // four bytes long, not an empty array.
    QCOMPARE(compose({}), QByteArray::fromHex("0000FFFF"));
    QCOMPARE(toBase64(compose({})), QStringLiteral("AAD//w=="));
    QVERIFY(parse(compose({})).isEmpty());
}

void TestSettingsImage::values_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("uint32 max") << int(KindUInt32) << Variant(qint64(4294967295))
                                << QByteArray::fromHex("FFFFFFFF") << "4294967295";
    // The bytes equal those of the largest uint32 in the row above. Only the kind tells them
    // apart, so it must be the same for writing and reading.
    QTest::newRow("int32 -1") << int(KindInt32) << Variant(-1) << QByteArray::fromHex("FFFFFFFF")
                              << "-1";
    QTest::newRow("int8 sign-extended")
        << int(KindInt8) << Variant(-128) << QByteArray::fromHex("80") << "-128";
    // A number too wide for its kind is not refused but cut to its low bits: 0x1FF is 511 and
    // reads back as 255.
    QTest::newRow("uint8 low bits")
        << int(KindUInt8) << Variant(0x1FF) << QByteArray::fromHex("FF") << "255";
    QTest::newRow("int16") << int(KindInt16) << Variant(-2) << QByteArray::fromHex("FFFE") << "-2";
    QTest::newRow("flags") << int(KindUInt32) << Variant(5) << QByteArray::fromHex("00000005")
                           << "5";
    QTest::newRow("text") << int(KindText) << Variant(QStringLiteral("APN")) << QByteArray("APN")
                          << "APN";
    QTest::newRow("empty text") << int(KindText) << Variant(QString()) << QByteArray() << "";
}

void TestSettingsImage::values()
{
    QFETCH(int, kind);
    QFETCH(Variant, value);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    const auto encoded = encodeValue(quint16(kind), value);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
    QCOMPARE(decodeValue(quint16(kind), bytes).toString(), readBack);
}

void TestSettingsImage::textIsWindows1251()
{
    QCOMPARE(*encodeValue(KindText, Variant(QStringLiteral("А"))), QByteArray("\xC0", 1));
    QCOMPARE(decodeValue(KindText, QByteArray("\xC0", 1)).toString(), QStringLiteral("А"));
    // Whatever bytes a terminal stores come back unchanged when written again.
    QByteArray everyByte(256, '\0');
    std::iota(everyByte.begin(), everyByte.end(), 0);
    // A record holds at most 255 bytes, so the 256 built here lose the last one and the comparison
    // covers 00 to FE.
    QCOMPARE(*encodeValue(KindText, decodeValue(KindText, everyByte)), everyByte.left(255));
    // Text that is no number and a kind that is not known both give no result, so callers must
    // test the optional before using it.
    QVERIFY(!encodeValue(KindUInt8, Variant(QStringLiteral("abc"))));
    QVERIFY(!encodeValue(77, Variant(1)));
    // Two bytes are too few for a 32-bit value. Decoding reports this, like an unknown kind, with
    // an empty Variant and not with a partial number.
    QVERIFY(decodeValue(KindUInt32, QByteArray::fromHex("0102")).isEmpty());
    QVERIFY(decodeValue(0, QByteArray::fromHex("01")).isEmpty());
    // A text longer than a record can hold is cut to 255 bytes, keeping the stream readable.
    QCOMPARE(encodeValue(KindText, Variant(QString(300, u'x')))->size(), 255);
}

void TestSettingsImage::parseStopsAtCutRecord()
{
    QByteArray image = compose({{7, QByteArray::fromHex("012C")}, {9, QByteArray("abc")}});
    // The second record still announces three bytes but only two are left. parse() keeps the whole
    // record before it and drops the cut one, even though the header no longer fits the image.
    image.chop(1);
    const QList<Record> records = parse(image);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].data, QByteArray::fromHex("012C"));
    // A foreign marker is skipped by its length, not taken.
    QByteArray foreign = compose({{7, QByteArray::fromHex("01")}});
    // Index 4 is the first byte after the header, the marker of the only record.
    foreign[4] = '$';
    QVERIFY(parse(foreign).isEmpty());
}

void TestSettingsImage::headerCheck()
{
    QByteArray image = compose({{5, QByteArray("470913")}});
    QVERIFY(headerIsValid(image));
    // The data starts at index 7, after four bytes of header and three of record head, so this
    // changes the third character, 0, to X. The length still fits and only the check value can
    // reveal it.
    image[9] = 'X';
    QVERIFY(!headerIsValid(image));
    // Input shorter than the four-byte header must be refused, not read past its end.
    QVERIFY(!headerIsValid(QByteArray::fromHex("00")));
    QVERIFY(!headerIsValid(compose({}).left(3)));
}

QTEST_GUILESS_MAIN(TestSettingsImage)
#include "tst_settingsimage.moc"
