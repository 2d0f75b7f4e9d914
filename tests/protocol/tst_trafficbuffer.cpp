/*
 * Checks that a traffic buffer gives back what was written to it when read by position: as
 * integers with the lowest byte first, as floating-point values, as raw bytes and as hex text. It
 * also pins down the edges, where a number that does not fit in the data reads as zero and a range
 * of bytes is clipped, and the search for a byte sequence inside a window. The buffer tests share
 * one buffer that init() refills before each run, so the positions they use depend on its layout.
 * The last test stands apart and checks the colour a packet gets from its state.
 */
#include "protocol/Packet.h"
#include "protocol/TrafficBuffer.h"

#include <QtTest>

class TestTrafficBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void typedReaders();
    void readersOutsideTheData();
    void hexAndText_data();
    void hexAndText();
    void positions_data();
    void positions();
    void packetColors();

private:
    TrafficBuffer m_stream;
};

void TestTrafficBuffer::init()
{
    // Starts from an empty buffer; otherwise the data would grow with each run and position 19
    // would no longer be past the end.
    m_stream = TrafficBuffer();
    m_stream.write(QByteArray(10, 'x'));
    // Layout: 0 to 9 hold x, 10 to 13 hold 01 02 03 04, 14 to 17 hold FF and 18 holds 80. The
    // padding makes a reader that ignores its position fail.
    m_stream.write(QByteArray::fromHex("01020304FFFFFFFF80"));
}

void TestTrafficBuffer::typedReaders()
{
    QCOMPARE(m_stream.readUInt8(10), quint8(1));
    QCOMPARE(m_stream.readUInt16(10), quint16(0x0201));
    QCOMPARE(m_stream.readInt32(10), qint32(0x04030201));
    // 67305985 is 0x04030201, the same four bytes as the signed read above.
    QCOMPARE(m_stream.readUInt32(10), quint32(67305985));
    QCOMPARE(m_stream.readInt32(14), -1);
    QCOMPARE(m_stream.readUInt32(14), 4294967295u);
    QCOMPARE(m_stream.readInt8(18), qint8(-128));

    TrafficBuffer floats;
    const float single = 152.5f;
    const double real = -3.25;
    floats.write(reinterpret_cast<const char *>(&single), sizeof single);
    // The double starts at byte 4, right after the float, so reading it must not depend on 8-byte
    // alignment.
    floats.write(reinterpret_cast<const char *>(&real), sizeof real);
    QCOMPARE(floats.readFloat(0), 152.5f);
    QCOMPARE(floats.readDouble(4), -3.25);
}

void TestTrafficBuffer::readersOutsideTheData()
{
    // 19 bytes are written: anything reaching past them reads as zero or is clipped.
    QCOMPARE(m_stream.readUInt8(19), quint8(0));
    // Byte 18 exists but 19 does not: the result is 0, not a value built from the one byte there
    // is.
    QCOMPARE(m_stream.readUInt16(18), quint16(0));
    QCOMPARE(m_stream.readUInt32(16), 0u);
    QCOMPARE(m_stream.readDouble(15), 0.0);
    QCOMPARE(m_stream.readUInt8(-1), quint8(0));
    // Bytes are clipped where numbers give zero: of the ten asked for, 17 and 18 remain.
    QCOMPARE(m_stream.readBytes(17, 10), QByteArray::fromHex("FF80"));
    QCOMPARE(m_stream.readBytes(100, 2), QByteArray());
    QCOMPARE(m_stream.readHex(17, 4, " ", false), QStringLiteral("FF 80"));
    QCOMPARE(m_stream.indexOf(18, 5, QByteArray("\x80", 1)), 18);
    // Past the data even an empty sign is not found, while inside it one matches at the start of
    // the window.
    QCOMPARE(m_stream.indexOf(20, 5, QByteArray()), -1);
}

void TestTrafficBuffer::hexAndText_data()
{
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<bool>("desc");
    QTest::addColumn<QString>("text");
    QTest::newRow("spaced") << QByteArray(" ") << false << "01 02 03";
    // desc reverses the order of the bytes, not of the digits within a byte.
    QTest::newRow("spaced, most significant first") << QByteArray(" ") << true << "03 02 01";
    QTest::newRow("joined, most significant first") << QByteArray() << true << "030201";
}

void TestTrafficBuffer::hexAndText()
{
    QFETCH(QByteArray, separator);
    QFETCH(bool, desc);
    QFETCH(QString, text);
    QCOMPARE(m_stream.readHex(10, 3, separator, desc), text);
    QCOMPARE(m_stream.readBytes(10, 2), QByteArray::fromHex("0102"));
    QCOMPARE(m_stream.readBytes(10, 0), QByteArray());
    QCOMPARE(m_stream.readBytes(10, -3), QByteArray());
}

void TestTrafficBuffer::positions_data()
{
    QTest::addColumn<qint64>("pos");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("sign");
    QTest::addColumn<qint64>("found");
    const QByteArray pair = QByteArray::fromHex("0203");
    // The result is a position in the whole buffer, 11, not the offset 1 within the window.
    QTest::newRow("inside") << qint64(10) << qint64(9) << pair << qint64(11);
    QTest::newRow("window smaller than the sign") << qint64(11) << qint64(1) << pair << qint64(-1);
    QTest::newRow("sign ending at the window end") << qint64(11) << qint64(2) << pair << qint64(11);
    // The window covers bytes 10 and 11, the pair sits at 11 and 12: a match must lie wholly
    // inside.
    QTest::newRow("sign crossing the window end") << qint64(10) << qint64(2) << pair << qint64(-1);
    QTest::newRow("empty sign") << qint64(12) << qint64(3) << QByteArray() << qint64(12);
    QTest::newRow("first of two") << qint64(0) << qint64(19) << QByteArray("xx") << qint64(0);
    QTest::newRow("absent") << qint64(0) << qint64(19) << QByteArray("zz") << qint64(-1);
}

void TestTrafficBuffer::positions()
{
    QFETCH(qint64, pos);
    QFETCH(qint64, size);
    QFETCH(QByteArray, sign);
    QFETCH(qint64, found);
    QCOMPARE(m_stream.indexOf(pos, size, sign), found);
    // The overload taking a pointer and a length must agree with the one above on each row, the
    // empty sign included.
    QCOMPARE(m_stream.indexOf(pos, size, sign.constData(), sign.size()), found);
}

void TestTrafficBuffer::packetColors()
{
    const auto color = [](quint8 state) { return Packet{0, 0, 0, state}.color(); };
    QCOMPARE(color(0), qRgb(255, 0, 0));
    QCOMPARE(color(1), qRgb(128, 128, 128));
    QCOMPARE(color(2), qRgb(0, 128, 0));
    QCOMPARE(color(3), qRgb(252, 15, 192));
    QCOMPARE(color(255), qRgb(176, 176, 0));
    // 7 gets white, unlike 255 above, which has a colour of its own.
    QCOMPARE(color(7), qRgb(255, 255, 255));
}

QTEST_GUILESS_MAIN(TestTrafficBuffer)
#include "tst_trafficbuffer.moc"
