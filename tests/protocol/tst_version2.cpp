/*
 * Builds binary frames byte by byte, feeds them to a Version2 decoder and compares the packet log,
 * written as "state:hex", with the events that the recording host receives. Payload helpers feed
 * frame(), which adds the marker, type, length and end bytes; a Fixture then logs the chunks and
 * has them assembled. The assembly rows run twice, once with chunks arriving one at a time and
 * once with them all logged beforehand, and both must give the same result. Texts depend on the
 * default locale and on the language set in the host's context, so tests fix these where they
 * matter.
 */
#include "protocol/DeviceTexts.h"
#include "protocol/version2/Version2.h"
#include "support/ReceiveLog.h"
#include "support/RecordingDecoderHost.h"

#include <QtTest>

#include <cstring>
#include <limits>

namespace {

// Frame types as 32-bit numbers, sent low byte first: Power is 196609 or 0x00030001 and appears as
// 01 00 03 00 in PowerHex.
enum : quint32
{
    Navigation = 65552,
    Time = 131073,
    Modem = 131074,
    Power = 196609,
    InputsOutputs = 2097161
};

// Copies the bit pattern of the float into an integer of the same size, so the value itself is not
// converted; memcpy does this without breaking the aliasing rules.
QByteArray single(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return intToBytes(qint32(bits));
}

// The length field counts the payload alone, without the header or the two end bytes, and its 16
// bits limit the payload to 65535 bytes.
QByteArray frame(quint32 type, const QByteArray &payload)
{
    return QByteArray("\x55\xAA") + intToBytes(qint32(type)) +
           wordToBytes(quint16(payload.size())) + payload + QByteArray("\x7E\x7E");
}

// A payload of 23 bytes. 55.75 and 37.625 are exact in single precision, so their texts have no
// rounding tail; speed and course are in hundredths, HDOP in tenths. The leading integer shows up
// in no event.
QByteArray navigationFrame(float altitude)
{
    return frame(Navigation, intToBytes(0) + single(55.75f) + single(37.625f) + single(altitude) +
                                 wordToBytes(1234) + wordToBytes(9000) + wordToBytes(150) +
                                 byteToBytes(9));
}

QStringList navigationEvents(const QString &altitude)
{
    return {"_Latitude=55.75", "_Longitude=37.625", "_Altitude=" + altitude, "_Speed=12.34",
            "_Azimuth=90",     "_HDOP=1.5",         "_Satellites=9"};
}

// A payload of 14 bytes. The 0, 7 and 8 appear in no event, while the closing 3 and 4 are the SMS
// counts.
QByteArray modemFrame(quint8 state)
{
    return frame(Modem, byteToBytes(state) + byteToBytes(20) + wordToBytes(25001) + wordToBytes(0) +
                            wordToBytes(7) + wordToBytes(8) + wordToBytes(3) + wordToBytes(4));
}

const QByteArray PowerFrame = frame(Power, wordToBytes(12345) + wordToBytes(4012));
// Written out by hand, so it checks frame() as well: 12345 is 0x3039, sent as 39 30, and 4012 is
// 0x0FAC, sent as AC 0F.
const QString PowerHex = QStringLiteral("55AA0100030004003930AC0F7E7E");
const QStringList PowerEvents = {"_ExternalVoltage=12.345", "_BatteryVoltage=4.012"};

// A generation-2 assembler fed chunk by chunk as they arrive, or replaying chunks that are all
// in the buffer already, as after the election of the generation.
struct Fixture
{
    ReceiveState receive;
    RecordingDecoderHost host;
    Version2 version2{receive, host};

    void feed(const QByteArrayList &chunks, bool replay = false)
    {
        if (replay) {
            // Remembers where the new chunks begin. All of them are logged before the first is
            // assembled, so the decoder must not take later chunks in the buffer for part of the
            // current one.
            const qint64 first = receive.rawChunks.size();
            for (const QByteArray &chunk : chunks)
                appendChunk(receive, chunk);
            for (qint64 raw = first; raw < receive.rawChunks.size(); ++raw)
                version2.assembleVersion2(raw);
        } else {
            for (const QByteArray &chunk : chunks)
                version2.assembleVersion2(appendChunk(receive, chunk));
        }
    }
    QStringList packets() const { return entries(receive, receive.version2Packets, true); }
};

} // namespace

class TestVersion2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceClockReadsToTheSecond_data();
    void deviceClockReadsToTheSecond();
    void initTestCase();
    void records_data();
    void records();
    void modemInEnglish();
    void assembly_data();
    void assembly();
    void sentChunkIsAnEntryOfItsOwn();
};

void TestVersion2::deviceClockReadsToTheSecond_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    // 1700000000 s is 14 November 2023, 22:13:20; no time zone is added to a device's clock.
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                           << "14/11/2023 22:13:20";
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << "14.11.2023 22:13:20";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << "11/14/23 10:13:20 PM";
}

void TestVersion2::deviceClockReadsToTheSecond()
{
    QFETCH(QLocale, locale);
    // The default locale is global to the process. It is set back before the comparison, because a
    // failing QTEST returns at once and would leave it changed for later tests.
    QLocale::setDefault(locale);
    const QString text = deviceTimeText(1700000000);
    QLocale::setDefault(QLocale::c());
    QTEST(text, "text");
}

// Qt Test calls this before the first test function, wherever it is declared.
void TestVersion2::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestVersion2::records_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("events");

    // Exact halves go to the even neighbour, so 152.5 gives 152 and the next row's 153.5 gives
    // 154.
    QTest::newRow("navigation, half rounds down to even")
        << navigationFrame(152.5f) << 2 << navigationEvents("152");
    QTest::newRow("navigation, half rounds up to even")
        << navigationFrame(153.5f) << 2 << navigationEvents("154");
    // Infinity has no integer value, so the altitude is cleared while the other fields are still
    // reported.
    QTest::newRow("navigation, altitude beyond integers")
        << navigationFrame(std::numeric_limits<float>::infinity()) << 2
        << navigationEvents("<empty>");
    QTest::newRow("time") << frame(Time, intToBytes(90061) + intToBytes(90061)) << 2
                          << QStringList{"_InternalTtime=2 Jan 1970 01:01:01",
                                         "_Uptime=01 01:01:01"};
    // An uptime of 0 is shown as a time here, whereas the generation-1 TW record leaves it empty.
    QTest::newRow("time, uptime 0")
        << frame(Time, intToBytes(0) + intToBytes(0)) << 2
        << QStringList{"_InternalTtime=1 Jan 1970 00:00:00", "_Uptime=00:00:00"};
    // ML2 is sent twice, first with the numeric network code and then with the operator's name
    // found for it.
    QTest::newRow("modem") << modemFrame(1) << 2
                           << QStringList{
                                  QStringLiteral("_ModemStatus=регистрация в домашней сети"),
                                  "ML=20",
                                  "ML2=25001",
                                  QStringLiteral("ML1=Россия"),
                                  "ML2=MTS",
                                  "_ModemInSMS=3",
                                  "_ModemOutSMS=4"};
    // State 8 has no text, so the status event is left out and the rest still follows.
    QTest::newRow("modem, state without text")
        << modemFrame(8) << 2
        << QStringList{"ML=20",   "ML2=25001",     QStringLiteral("ML1=Россия"),
                       "ML2=MTS", "_ModemInSMS=3", "_ModemOutSMS=4"};
    QTest::newRow("power") << PowerFrame << 2 << PowerEvents;
    // 0x05 sets inputs 0 and 2, 0x82 sets outputs 1 and 7. The events go bit by bit, input before
    // output.
    QTest::newRow("inputs and outputs")
        << frame(InputsOutputs, wordToBytes(0x05) + wordToBytes(0x82)) << 2
        << QStringList{"ID0=1", "OD0=0", "ID1=0", "OD1=1", "ID2=1", "OD2=0", "ID3=0", "OD3=0",
                       "ID4=0", "OD4=0", "ID5=0", "OD5=0", "ID6=0", "OD6=0", "ID7=0", "OD7=1"};
    QTest::newRow("unlisted type") << frame(0x00990001, QByteArray()) << 1 << QStringList();
    // Frames too short for the fields of their type are left alone rather than shown in part.
    QTest::newRow("short navigation")
        << frame(Navigation, QByteArray(22, '\0')) << 1 << QStringList();
    // One byte short of the two 4-byte fields; the other short rows also lack a single byte.
    QTest::newRow("short time") << frame(Time, QByteArray(7, '\0')) << 1 << QStringList();
    QTest::newRow("short modem") << frame(Modem, QByteArray(13, '\0')) << 1 << QStringList();
    QTest::newRow("short power") << frame(Power, QByteArray(3, '\0')) << 1 << QStringList();
}

void TestVersion2::records()
{
    QFETCH(QByteArray, frame);
    Fixture f;
    f.host.context().setLanguage(0); // the texts as the terminal's documentation gives them
    f.feed({frame});
    // Guards the index in the next line, and shows that one frame makes one entry.
    QCOMPARE(f.receive.version2Packets.size(), 1);
    // The cast matches the column's type, as QTEST needs both to be the same.
    QTEST(int(f.receive.version2Packets[0].state), "state");
    QTEST(f.host.events, "events");
}

void TestVersion2::modemInEnglish()
{
    Fixture f;
    f.host.context().setLanguage(1);
    f.feed({modemFrame(1)});
    QCOMPARE(f.host.events.first(), QStringLiteral("_ModemStatus=registered in the home network"));
    QVERIFY(f.host.events.contains(QStringLiteral("ML1=Russia")));
}

void TestVersion2::assembly_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("events");

    // The power frame cut after its marker and 3 bytes of the type, then after 9 bytes.
    const QByteArray first = PowerFrame.left(5);
    // Bytes 5 to 8 complete the type and the length and bring the first payload byte, so the
    // second cut falls inside a field.
    const QByteArray second = PowerFrame.mid(5, 4);
    const QByteArray third = PowerFrame.mid(9);
    QTest::newRow("frame in three chunks, after the first")
        << QByteArrayList{first} << QStringList{"0:55AA010003"} << QStringList();
    QTest::newRow("frame in three chunks, after the second")
        << QByteArrayList{first, second} << QStringList{"0:55AA01000300040039"} << QStringList();
    QTest::newRow("frame in three chunks")
        << QByteArrayList{first, second, third} << QStringList{"2:" + PowerHex} << PowerEvents;
    // The explicit length is needed because the bytes start with a zero, which would end a plain C
    // string.
    QTest::newRow("bytes before the marker")
        << QByteArrayList{QByteArray("\x00\x11", 2) + PowerFrame}
        << QStringList{"0:0011", "2:" + PowerHex} << PowerEvents;
    // The lone 55 may be the first half of a marker, so it is kept as open data.
    QTest::newRow("two frames and a tail in one chunk")
        << QByteArrayList{PowerFrame + PowerFrame + "\x55"}
        << QStringList{"2:" + PowerHex, "2:" + PowerHex, "0:55"} << PowerEvents + PowerEvents;
    // The middle chunk ends one frame and holds the whole header of the next but none of its
    // payload.
    QTest::newRow("frames across chunks")
        << QByteArrayList{PowerFrame + PowerFrame.left(3), PowerFrame.mid(3) + PowerFrame.left(8),
                          PowerFrame.mid(8)}
        << QStringList{"2:" + PowerHex, "2:" + PowerHex, "2:" + PowerHex}
        << PowerEvents + PowerEvents + PowerEvents;
}

void TestVersion2::assembly()
{
    QFETCH(QByteArrayList, chunks);
    // Each pass gets a new Fixture, so nothing carries over from live feeding to the replay.
    for (bool replay : {false, true}) {
        Fixture f;
        f.feed(chunks, replay);
        QTEST(f.packets(), "entries");
        QTEST(f.host.events, "events");
    }
}

// The sent bytes are closed at once with state 255, and the frame received next is not joined to
// them.
void TestVersion2::sentChunkIsAnEntryOfItsOwn()
{
    Fixture f;
    f.version2.assembleVersion2(appendChunk(f.receive, "\x31\x10\xB0\xAB", Packet::Sent));
    f.feed({PowerFrame});
    QCOMPARE(f.packets(), (QStringList{"255:3110B0AB", "2:" + PowerHex}));
}

QTEST_GUILESS_MAIN(TestVersion2)
#include "tst_version2.moc"
