/*
 * Feeds text records to a Version1 decoder and checks what it leaves behind: the packet entries in
 * the shared ReceiveState, compared as "state:text", and the ordered event strings that
 * RecordingDecoderHost collects. A chunk is logged with appendChunk first, because
 * assembleVersion1 takes its result. In the expected entries 0 marks text still open, 1 a line
 * that was refused, 2 a line that was accepted and 255 a sent chunk. Tables that decode lines
 * build a new Fixture per row; other tests keep one decoder across several lines, since server
 * names, the operator and the query timing depend on earlier records.
 */
#include "link/Device.h"
#include "protocol/version1/Version1.h"
#include "support/ReceiveLog.h"
#include "support/RecordingDecoderHost.h"

#include <QtTest>

namespace {

// A generation-1 decoder with a current device, fed chunk by chunk.
struct Fixture
{
    // Members are initialised in declaration order, so receive and host have to stay above
    // version1, which is constructed from them.
    ReceiveState receive;
    RecordingDecoderHost host;
    Device device{QString()};
    Version1 version1{receive, host};

    // The host points at this fixture's own device, so a copied Fixture would still refer to the
    // original's. One test sets the pointer to null to cover decoding without a current device.
    Fixture() { host.device = &device; }

    // Logs and decodes one chunk before the next is logged, so the decoder never sees text that
    // has yet to arrive. The state it keeps between calls is what joins a line cut over several
    // chunks.
    void feed(const QByteArrayList &chunks)
    {
        for (const QByteArray &chunk : chunks)
            version1.assembleVersion1(appendChunk(receive, chunk));
    }
    // Feeds one record line and returns the state it ends in.
    int line(const QByteArray &line)
    {
        // Adds the leading '>' and the line end, so the tables can hold just the key, '=' and
        // value.
        feed({'>' + line + "\r\n"});
        // Reads the newest entry, which is the line's own only while nothing else is logged during
        // decoding. The test whose callback adds a sent packet therefore uses feed() and
        // packets(). The list must not be empty here.
        return receive.version1Packets.constLast().state;
    }
    QStringList packets() const { return entries(receive, receive.version1Packets); }
};

// Expected signal bar of 32 characters for a level from 0 to 32: bar(17) is 17 bars followed by 15
// dots.
QString bar(int filled)
{
    return QString(filled, u'|') + QString(32 - filled, u'.');
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a test with its table by name:
// assembly() gets its rows from assembly_data(). Renaming one without the other leaves QFETCH with
// no columns to read.
class TestVersion1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void assembly_data();
    void assembly();
    void sentChunkIsAnEntryOfItsOwn();
    void stringsSentWhileDecodingFollowTheLine();
    void fields_data();
    void fields();
    void records_data();
    void records();
    void operatorNamedByMLStays();
    void createdItems_data();
    void createdItems();
    void typeQuery_data();
    void typeQuery();
    void serverNames();
    void storagePointersLiveInTheDevice();
};

// Runs once before the test functions. The C locale keeps expected dates such as "1 Jan 1970
// 00:00:00" independent of the machine's settings.
void TestVersion1::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

// Each row gives the chunks in order of arrival and what must exist after the last one. The rows
// that stop early repeat the start of a longer row, which pins down the state in between.
void TestVersion1::assembly_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("events");

    const QStringList deviceId = {QStringLiteral("_DeviceID=12345")};
    // Without a line end the text stays an open entry in state 0 and nothing is reported yet.
    QTest::newRow("line in three chunks, after the first")
        << QByteArrayList{">GS"} << QStringList{"0:>GS"} << QStringList();
    QTest::newRow("line in three chunks, after the second")
        << QByteArrayList{">GS", "=9;0;153;1"} << QStringList{"0:>GS=9;0;153;1"} << QStringList();
    // The last cut falls inside a field: "1" and "1;274" join to 11, which is reported in tenths
    // as HDOP 1.1. Decoding before the line is complete would give a wrong value.
    QTest::newRow("line in three chunks")
        << QByteArrayList{">GS", "=9;0;153;1", "1;274\r\n"}
        << QStringList{"2:>GS=9;0;153;11;274\r\n"}
        << QStringList{"_Satellites=9", "_Speed=0", "_Altitude=153", "_HDOP=1.1", "_Azimuth=274"};
    // A carriage return at the end of a chunk must wait for its line feed; both end up in the one
    // entry.
    QTest::newRow("line end split between chunks")
        << QByteArrayList{">DN=12345\r", "\n"} << QStringList{"2:>DN=12345\r\n"} << deviceId;
    // One chunk can yield several entries, decoded in order. 1690000 s is 19 days and 48400 s,
    // hence 20 January at 13:26:40. The uptime of 3600 s also sets off the type query, which is
    // recorded before the events of the second line.
    QTest::newRow("two lines in one chunk")
        << QByteArrayList{">TW=1690000;3600\r\n>PB=12345;4012\r\n"}
        << QStringList{"2:>TW=1690000;3600\r\n", "2:>PB=12345;4012\r\n"}
        << QStringList{"_InternalTtime=20 Jan 1970 13:26:40", "_Uptime=01:00:00", "type query",
                       "_ExternalVoltage=12.34", "_BatteryVoltage=4.01"};
    // Text before '>' gets an entry of its own in state 0, so the record still starts at its
    // marker and decodes.
    QTest::newRow("noise before a line") << QByteArrayList{"xyz>DN=12345\r\n"}
                                         << QStringList{"0:xyz", "2:>DN=12345\r\n"} << deviceId;
    QTest::newRow("text after a line")
        << QByteArrayList{">DN=12345\r\nab"} << QStringList{"2:>DN=12345\r\n", "0:ab"} << deviceId;
    // Open text "xyz" already precedes the unended line, so when a new '>' arrives the unfinished
    // part is added to that text and the new record is decoded by itself.
    QTest::newRow("unended line moves into the open text before it")
        << QByteArrayList{"xyz", ">GS=9;0", ">DN=12345\r\n"}
        << QStringList{"0:xyz>GS=9;0", "2:>DN=12345\r\n"} << deviceId;
    // With no open entry to fall back on, the second '>' is plain data. No ';' stands before it,
    // so field 1 becomes "0>DN=12345" and no device ID is reported.
    QTest::newRow("unended line without open text before it runs on")
        << QByteArrayList{">GS=9;0", ">DN=12345\r\n"} << QStringList{"2:>GS=9;0>DN=12345\r\n"}
        << QStringList{"_Satellites=9", "_Speed=0>DN=12345", "_Altitude=<empty>", "_HDOP=0",
                       "_Azimuth=<empty>"};
    // A line end alone does not finish a record: without '=' there is no key to decode, and the
    // text stays in state 0.
    QTest::newRow("line without = stays open")
        << QByteArrayList{">OK\r\n"} << QStringList{"0:>OK\r\n"} << QStringList();
    // Unlike the unended line above, this open text has its line end, so the next record starts a
    // new entry.
    QTest::newRow("line without = and the next record")
        << QByteArrayList{">OK\r\n", ">DN=12345\r\n"} << QStringList{"0:>OK\r\n", "2:>DN=12345\r\n"}
        << deviceId;
    QTest::newRow("line without = joins the open text before it")
        << QByteArrayList{"ab>OK\r\n"} << QStringList{"0:ab>OK\r\n"} << QStringList();
    // A complete line with an unknown key is closed in state 1, and the host hears nothing of it.
    QTest::newRow("key without a rule")
        << QByteArrayList{">ZZ=1\r\n"} << QStringList{"1:>ZZ=1\r\n"} << QStringList();
}

// Compares the log and the events once, after the last chunk. QTEST takes the expected value from
// the named column of the current row.
void TestVersion1::assembly()
{
    QFETCH(QByteArrayList, chunks);
    Fixture f;
    f.feed(chunks);
    QTEST(f.packets(), "entries");
    QTEST(f.host.events, "events");
}

// A sent chunk must neither be decoded nor joined to received text. Had ">I 7" been received, it
// would stay open in state 0 for want of an '='; as a sent chunk it is closed at once with 255.
void TestVersion1::sentChunkIsAnEntryOfItsOwn()
{
    Fixture f;
    f.version1.assembleVersion1(appendChunk(f.receive, ">I 7\r\n", Packet::Sent));
    QCOMPARE(f.packets(), QStringList{"255:>I 7\r\n"});
    f.feed({">DN=12345\r\n"});
    QCOMPARE(f.packets(), (QStringList{"255:>I 7\r\n", "2:>DN=12345\r\n"}));
}

// The uptime of 100 in the first line sets off the type query, so the callback adds a packet while
// the decoder is still inside the chunk. The sent entry must land between the two lines, and the
// second must still be decoded. Appending may reallocate the list, so the decoder cannot rely on a
// reference into it across the callback.
void TestVersion1::stringsSentWhileDecodingFollowTheLine()
{
    Fixture f;
    // While generation 1 is shown, the send path logs what it writes in Version1Packets too.
    f.host.onTypeQuery = [&f] {
        // Logs the string as a raw chunk first and then copies that same chunk into the packet
        // list, so both lists show it.
        const qint64 raw = appendChunk(f.receive, ">I 7\r\n", Packet::Sent);
        f.receive.version1Packets.append(f.receive.rawChunks[raw]);
    };
    f.feed({">TW=0;100\r\n>PB=12345;4012\r\n"});
    QCOMPARE(f.packets(), (QStringList{"2:>TW=0;100\r\n", "255:>I 7\r\n", "2:>PB=12345;4012\r\n"}));
}

// Fields are counted from 0 and split at ';'. Null means that there is no such field, while an
// empty string means that the field exists and holds nothing.
void TestVersion1::fields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field"); // a null string: no such field

    // The line end is not part of the last field.
    QTest::newRow("third field") << "9;0;153\r\n" << 2 << "153";
    QTest::newRow("past the last") << "9;0;153\r\n" << 3 << QString();
    QTest::newRow("negative index") << "9;0;153\r\n" << -1 << QString();
    // The literal "" becomes an empty but non-null string in the table, which is what sets this
    // row apart from those with QString().
    QTest::newRow("empty field") << "a;;b" << 1 << "";
    QTest::newRow("separator at the end") << "a;" << 1 << "";
    // An empty value has no fields at all, not even an empty field 0, whereas "a;" has an empty
    // field 1.
    QTest::newRow("empty value") << "" << 0 << QString();
    QTest::newRow("spaces do not split") << "a b;c" << 0 << "a b";
    // Quotes hide the separator and are removed from the result, so z is field 1 and not field 2.
    QTest::newRow("quoted separator") << "\"x;y\";z" << 0 << "x;y";
    QTest::newRow("after a quoted field") << "\"x;y\";z" << 1 << "z";
    // Inside quotes a doubled quote stands for one quote character and does not end the field.
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\";2" << 0 << "say \"hi\"";
    // A quote that is never closed takes in the rest of the value, separator included.
    QTest::newRow("unclosed quote") << "\"x;y" << 0 << "x;y";
    // The explicit length of 7 keeps the zero character in the string; without it the conversion
    // would stop after "ab". The ';' lies behind the zero, so field 1 does not exist.
    QTest::newRow("zero ends the value") << QString::fromLatin1("ab\0cd;e", 7) << 1 << QString();
    // The first line end is dropped wherever it stands, and a second one stays in its field.
    QTest::newRow("only the first line end goes") << "a\r\nb;c\r\n" << 1 << "c\r\n";
}

void TestVersion1::fields()
{
    QFETCH(QString, value);
    QFETCH(int, index);
    QFETCH(QString, field);
    const QString result = Version1::version1Field(value, index);
    QCOMPARE(result, field);
    // QCOMPARE treats a null and an empty QString as equal, so a missing field has to be told
    // apart from an empty one separately.
    QCOMPARE(result.isNull(), field.isNull());
}

// The state and the events are independent results. A known key whose value is unusable can still
// end in 2 with no events, as with a DN that is too short, while 1 means the record was refused.
// An event with <empty> clears a shown value, which differs from sending no event.
void TestVersion1::records_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("events");

    // A null string as the device type, for rows where the device has not reported one.
    const QString none;
    // Both coordinates must be zero to count as no fix. The next row has a latitude of 0 with a
    // real longitude and keeps it.
    QTest::newRow("GK no fix") << QByteArray("GK=0.000000;0.000000") << none << 2
                               << QStringList{"_Latitude=<empty>", "_Longitude=<empty>"};
    QTest::newRow("GK") << QByteArray("GK=0.000000;37.617698") << none << 2
                        << QStringList{"_Latitude=0.000000", "_Longitude=37.617698"};
    // Missing fields are reported as empty, except for HDOP, which is calculated and comes out as
    // 0.
    QTest::newRow("GS missing fields")
        << QByteArray("GS=9") << none << 2
        << QStringList{"_Satellites=9", "_Speed=<empty>", "_Altitude=<empty>", "_HDOP=0",
                       "_Azimuth=<empty>"};
    QTest::newRow("DN") << QByteArray("DN=12345") << none << 2 << QStringList{"_DeviceID=12345"};
    QTest::newRow("DN too short") << QByteArray("DN=123") << none << 2 << QStringList();
    // The version text is made of fields 0, 3, 1 and 2, with the last padded to two digits: 213,
    // 1, 2 and 5 give "213:1|2.05".
    QTest::newRow("DI") << QByteArray("DI=213;2;5;1") << none << 2
                        << QStringList{"_DeviceType=213", "_SoftVersion=213:1|2.05"};
    // 251 is just past the highest type accepted, so neither the type nor the version is reported.
    QTest::newRow("DI above 250") << QByteArray("DI=251;2;5;1") << none << 1 << QStringList();
    QTest::newRow("DI not a number") << QByteArray("DI=21a;2;5;1") << none << 1 << QStringList();
    QTest::newRow("MN") << QByteArray("MN=123456789012345") << none << 2
                        << QStringList{"_DeviceIMEI=123456789012345"};
    // This value does have 15 characters, so a check of the length alone would let it through.
    QTest::newRow("MN not 15 digits")
        << QByteArray("MN=12345678901234x") << none << 2 << QStringList();
    QTest::newRow("SID1") << QByteArray("SID1=8970101") << none << 2
                          << QStringList{"_ModemSIMICCID1=8970101"};
    QTest::newRow("SID0 not digits") << QByteArray("SID0=89x") << none << 2 << QStringList();
    QTest::newRow("BTM empty") << QByteArray("BTM=") << none << 2 << QStringList();
    QTest::newRow("SYS") << QByteArray("SYS=3;17") << none << 2 << QStringList{"_System=3 | 17"};

    // Expected when the twelve lowest bits are set, as 4095 is 0xFFF. There is no accelerometer
    // event in this case, although the rows with that status in error have one.
    const QStringList dsFull = {"_InternalMemory=<empty>", "_ExternalMemory=<empty>",
                                "_ModemStatus=OK",         "_ModemSIM=active",
                                "_ModemPIN=<empty>",       "_ModemSIM2=<empty>",
                                "_ModemPIN2=<empty>",      "_NavigationStatus=OK"};
    QTest::newRow("DS type without a clock") << QByteArray("DS=4095") << "215" << 2 << dsFull;
    // The clock event belongs right after the two memory events. Events are compared in order, so
    // its position counts.
    QStringList dsWithClock = dsFull;
    dsWithClock.insert(2, "_RealTimeClock=OK");
    QTest::newRow("DS type with a clock") << QByteArray("DS=4095") << "90" << 2 << dsWithClock;
    // With no bit set the SIM entries are still sent as empty, so that earlier texts do not remain
    // on show.
    QTest::newRow("DS nothing set") << QByteArray("DS=0") << "90" << 2
                                    << QStringList{"_InternalMemory=no settings [red]",
                                                   "_ExternalMemory=Error [red]",
                                                   "_RealTimeClock=Error [red]",
                                                   "_ModemStatus=power off [white]",
                                                   "_ModemSIM=<empty>",
                                                   "_ModemPIN=<empty>",
                                                   "_ModemSIM2=<empty>",
                                                   "_ModemPIN2=<empty>",
                                                   "_NavigationStatus=Error [red]",
                                                   "_AccelerometerStatus=Error [red]"};
    // 24 sets bits 3 and 4. With no device type reported, the clock is left out, as for type 215.
    QTest::newRow("DS modem silent") << QByteArray("DS=24") << none << 2
                                     << QStringList{"_InternalMemory=no settings [red]",
                                                    "_ExternalMemory=Error [red]",
                                                    "_ModemStatus=no Answer [red]",
                                                    "_ModemSIM=<empty>",
                                                    "_ModemPIN=<empty>",
                                                    "_ModemSIM2=<empty>",
                                                    "_ModemPIN2=<empty>",
                                                    "_NavigationStatus=Error [red]",
                                                    "_AccelerometerStatus=Error [red]"};
    // 335944 is 0x52048, so bits 3, 6, 13, 16 and 18 are set. Both SIMs get a text here, the first
    // as installed and the second as active.
    QTest::newRow("DS second SIM active")
        << QByteArray("DS=335944") << none << 2
        << QStringList{"_InternalMemory=no settings [red]", "_ExternalMemory=Error [red]",
                       "_ModemStatus=Error [red]",          "_ModemSIM=installed",
                       "_ModemPIN=PIN Required [white]",    "_ModemSIM2=active",
                       "_ModemPIN2=not required",           "_NavigationStatus=Error [red]",
                       "_AccelerometerStatus=Error [red]"};

    QTest::newRow("DS2 nothing set")
        << QByteArray("DS2=0") << none << 2
        << QStringList{"_NavigationStatus=off",          "_ModemStatus=off",
                       "_ModemSIM=no SIM card [red]",    "_ModemSIM2=no SIM card [grey]",
                       "_Server0=not used {WEB} [grey]", "_Server1=not used [grey]",
                       "_Server2=not used [grey]",       "_Server3=not used [grey]",
                       "_Server4=not used [grey]",       "_ModuleReadings=park",
                       "_Bluetooth=off [grey]"};
    // Navigation 2, modem 3, second SIM active, SIM states 1 and 5, servers 1, 2, 3, 0 and (bits
    // 22-23) 1, movement 3, Bluetooth on.
    QTest::newRow("DS2 fields") << QByteArray("DS2=41130606") << none << 2
                                << QStringList{"_NavigationStatus=search for satellites [red]",
                                               "_ModemStatus=activating internet",
                                               "_ModemSIM=home network [grey]",
                                               "_ModemSIM2=registration roaming",
                                               "_Server0=server connecting ... {WEB}",
                                               "_Server1=in contact with server",
                                               "_Server2=packages confirmed",
                                               "_Server3=not used [grey]",
                                               "_Server4=server connecting ...",
                                               "_ModuleReadings=Test error [red]",
                                               "_Bluetooth=on"};
    // 20 is 5 shifted left by two, which leaves 0 in the two navigation bits and 5 for the modem.
    // That state has no text, so the modem event is left out altogether and not sent as empty.
    QTest::newRow("DS2 modem state without text")
        << QByteArray("DS2=20") << none << 2
        << QStringList{"_NavigationStatus=off",         "_ModemSIM=no SIM card [red]",
                       "_ModemSIM2=no SIM card [grey]", "_Server0=not used {WEB} [grey]",
                       "_Server1=not used [grey]",      "_Server2=not used [grey]",
                       "_Server3=not used [grey]",      "_Server4=not used [grey]",
                       "_ModuleReadings=park",          "_Bluetooth=off [grey]"};

    // White marks a state that is expected to change, as opposed to the settled one in the next
    // row. An unknown code is shown as its number in red.
    QTest::newRow("MS transitional") << QByteArray("MS=0") << none << 2
                                     << QStringList{"_ModemNetworkState=unknown state [white]"};
    QTest::newRow("MS settled") << QByteArray("MS=4") << none << 2
                                << QStringList{"_ModemNetworkState=GPRS activated"};
    QTest::newRow("MS unknown") << QByteArray("MS=12") << none << 2
                                << QStringList{"_ModemNetworkState=12 [red]"};
    // A code without a text, here 9, is reported as empty and does not refuse the record.
    QTest::newRow("DF") << QByteArray("DF=0;9") << none << 2
                        << QStringList{"_SettingsStatus=no assignments", "_SoftStatus=<empty>"};
    QTest::newRow("DF pending") << QByteArray("DF=2;1") << none << 2
                                << QStringList{"_SettingsStatus=confirmation [red]",
                                               "_SoftStatus=required [red]"};
    // 90061 s is 1 day, 1 hour, 1 minute and 1 second; the day count is put in front only when
    // there is one.
    QTest::newRow("TW") << QByteArray("TW=0;90061") << none << 2
                        << QStringList{"_InternalTtime=1 Jan 1970 00:00:00", "_Uptime=01 01:01:01",
                                       "type query"};
    // An uptime of 0 is shown as empty and sends no type query from a new decoder.
    QTest::newRow("TW without uptime")
        << QByteArray("TW=86400;0") << none << 2
        << QStringList{"_InternalTtime=2 Jan 1970 00:00:00", "_Uptime=<empty>"};
    QTest::newRow("TM unknown") << QByteArray("TM=4;0") << none << 2
                                << QStringList{"_ModuleReadings=<empty>", "_RestTime=<empty>"};
    QTest::newRow("TM") << QByteArray("TM=1;59") << none << 2
                        << QStringList{"_ModuleReadings=fixed", "_RestTime=00:00:59"};
    // The signal level goes in brackets behind the text. A state without a text loses its level
    // too, as the row for state 10 shows.
    QTest::newRow("WS transitional")
        << QByteArray("WS=5;-60") << none << 2
        << QStringList{"_ModuleWiFi=Connecting to a network ...[-60] [white]"};
    QTest::newRow("WS settled") << QByteArray("WS=1;-60") << none << 2
                                << QStringList{"_ModuleWiFi=Module installed[-60]"};
    QTest::newRow("WS unknown") << QByteArray("WS=10;-60") << none << 2
                                << QStringList{"_ModuleWiFi=<empty>"};
    QTest::newRow("TEST passed") << QByteArray("TEST=GNSS;OK") << none << 2
                                 << QStringList{"_TestGNSS=OK"};
    QTest::newRow("TEST failed") << QByteArray("TEST=RS485;ERROR") << none << 2
                                 << QStringList{"_TestRS485=ERROR [red]"};
    // Both the unit and the result must be known; otherwise the line is accepted and nothing is
    // shown.
    QTest::newRow("TEST other result") << QByteArray("TEST=CAN;BUSY") << none << 2 << QStringList();
    QTest::newRow("TEST other unit") << QByteArray("TEST=XYZ;OK") << none << 2 << QStringList();

    // Millivolts become volts with two decimals: 12345 is shown as 12.34 and 4012 as 4.01.
    QTest::newRow("PB") << QByteArray("PB=12345;4012") << none << 2
                        << QStringList{"_ExternalVoltage=12.34", "_BatteryVoltage=4.01"};
    // 99999999999 does not fit in 32 bits and reads as 0 without refusing the record; the other
    // field is still converted, sign included.
    QTest::newRow("PB, not a 32-bit number and negative")
        << QByteArray("PB=99999999999;-4012") << none << 2
        << QStringList{"_ExternalVoltage=0", "_BatteryVoltage=-4.01"};
    // Country 250 and network 01 are looked up together and give the operator's name.
    QTest::newRow("ML") << QByteArray("ML=17;250;01") << none << 2
                        << QStringList{"_ModemSignal=" + bar(17) + " {17}", "_ModemOperator=MTS"};
    QTest::newRow("ML no network")
        << QByteArray("ML=5;0;0") << none << 2
        << QStringList{"_ModemSignal=" + bar(5) + " {5}", "_ModemOperator=<empty>"};
    // The first field is no number, so the bar stays empty and has no level in braces. The 250
    // comes from the first three digits of 25001.
    QTest::newRow("MO") << QByteArray("MO=MTS;25001") << none << 2
                        << QStringList{"_ModemSignal=" + bar(0), "_ModemOperator=MTS - #250"};
    // A network code of zeros means no network, so the operator is cleared even though the line
    // carries a name.
    QTest::newRow("MO no network")
        << QByteArray("MO=MTS;00000") << none << 2
        << QStringList{"_ModemSignal=" + bar(0), "_ModemOperator=<empty>"};
    QTest::newRow("BLE") << QByteArray("BLE=3;TAG12;-71") << none << 2
                         << QStringList{"_BLE3=TAG12 [-71 dBm]"};
    QTest::newRow("BLE beyond 10") << QByteArray("BLE=11;A;B") << none << 2 << QStringList();
    QTest::newRow("SR saved") << QByteArray("SR=1") << none << 2
                              << QStringList{"hint1 Settings saved successfully", "saved"};
    QTest::newRow("SR failed") << QByteArray("SR=0") << none << 2
                               << QStringList{"hint0 Save error", "not saved"};

    QTest::newRow("RW") << QByteArray("RW=10/20;300") << none << 2
                        << QStringList{"_StrorageWrite=300", "_StrorageSendServer1=10",
                                       "_StrorageSendServer2=20"};
    QTest::newRow("RW without /") << QByteArray("RW=77;5") << none << 2
                                  << QStringList{"_StrorageWrite=5", "_StrorageSendServer1=",
                                                 "_StrorageSendServer2=77"};
    // The fields are the send pointer, the blocks written, the block count and the first block.
    // Equal pointers mean that nothing is waiting.
    QTest::newRow("RW1 all sent") << QByteArray("RW1=100;100;1000;0") << none << 2
                                  << QStringList{"_StrorageSendServer1=100 %"};
    // 350 - 100 leaves 250 of 1000 blocks to send, so 75 % is done.
    QTest::newRow("RW1 behind") << QByteArray("RW1=100;350;1000;0") << none << 2
                                << QStringList{"_StrorageSendServer1=75.00 %"};
    // The write position has wrapped round behind the send pointer: 100 - 900 + 1000 leaves 200
    // blocks to send, which gives 80 %.
    QTest::newRow("RW1 wrapped") << QByteArray("RW1=900;100;1000;0") << none << 2
                                 << QStringList{"_StrorageSendServer1=80.00 %"};
    // A block count of 0 leaves nothing to divide by, so the record is refused.
    QTest::newRow("RW1 empty store") << QByteArray("RW1=1;2;0;0") << none << 1 << QStringList();
    QTest::newRow("RW3") << QByteArray("RW3=5;10;100;0") << none << 2
                         << QStringList{"_StrorageSendServer3=95.00 %"};
    // FS1 reports two shares: (350 - 100) / 1000 is 25 % for writing, and 100 / 350 is 28.57 % for
    // sending.
    QTest::newRow("FS1") << QByteArray("FS1=100;350;1000") << none << 2
                         << QStringList{"_FileWrite=25.00 %", "_FileSendServer1=28.57 %"};
    // The write share is reported before the record is refused, so its event remains although the
    // state is 1.
    QTest::newRow("FS1 fails after the write share")
        << QByteArray("FS1=900;100;0") << none << 1 << QStringList{"_FileWrite=100 %"};
    // The write share still works out, (0 + 5) / 10 being 50 %, but the send share would divide by
    // a write pointer of 0.
    QTest::newRow("FS1 write pointer 0")
        << QByteArray("FS1=-5;0;10") << none << 1 << QStringList{"_FileWrite=50.00 %"};
    QTest::newRow("FS1 empty store") << QByteArray("FS1=5;5;0") << none << 1 << QStringList();
    // FS2 reports no write share, so a store size of 0 does not matter to it.
    QTest::newRow("FS2") << QByteArray("FS2=100;100;0") << none << 2
                         << QStringList{"_FileSendServer2=100 %"};

    // The CAN keys differ in scale: CA is in hundredths, CE in tenths, and CH is shown as it
    // stands.
    QTest::newRow("CA") << QByteArray("CA=12345") << none << 2
                        << QStringList{"_CanEngineTime=123.45"};
    QTest::newRow("CE") << QByteArray("CE=55") << none << 2
                        << QStringList{"_CanFuelConsumption=5.5"};
    QTest::newRow("CH") << QByteArray("CH=800") << none << 2 << QStringList{"_CanEngineRPM=800"};
    QTest::newRow("CP") << QByteArray("CP=a b") << none << 2 << QStringList{"_CanCrash=a b"};
    QTest::newRow("CANINFO") << QByteArray("CANINFO=J1939") << none << 2
                             << QStringList{"_CanProgram=J1939"};
    QTest::newRow("CAN mileage") << QByteArray("CAN=53;98765") << none << 2
                                 << QStringList{"_CanMileage=987.65"};
    // Code 215 becomes part of the event's name, while code 53 above has a name and a scale of its
    // own.
    QTest::newRow("CAN parameter")
        << QByteArray("CAN=215;7") << none << 2 << QStringList{"_CanPar215=7"};
    QTest::newRow("CAN unlisted code") << QByteArray("CAN=66;1") << none << 2 << QStringList();

    // Errors are received plus sent minus good ones: 5 + 2 - 3 = 4. In the next row 2 + 1 - 3 is
    // 0, which is shown as empty.
    QTest::newRow("SMS") << QByteArray("SMS=5;3;2") << none << 2
                         << QStringList{"_ModemInSMS=5", "_ModemOkSMS=3", "_ModemOutSMS=2",
                                        "_ModemInOutSMS=5 / 2", "_ModemErrorSMS=4"};
    QTest::newRow("SMS without errors")
        << QByteArray("SMS=2;3;1") << none << 2
        << QStringList{"_ModemInSMS=2", "_ModemOkSMS=3", "_ModemOutSMS=1", "_ModemInOutSMS=2 / 1",
                       "_ModemErrorSMS=<empty>"};
    // A lone byte E9 is not valid UTF-8, so the é survives only if the bytes are read as Latin-1.
    QTest::newRow("APN, bytes as Latin-1")
        << QByteArray("APN=caf\xE9;u;p") << none << 2
        << QStringList{QStringLiteral("_StringAPN=café"), "_LoginAPN=u", "_PasswordAPN=p"};
    QTest::newRow("BMS") << QByteArray("BMS=2;7") << none << 2
                         << QStringList{"_MAJOR=2", "_MINOR=7"};
    QTest::newRow("WSP") << QByteArray("WSP=net;-60") << none << 2
                         << QStringList{"_PointWIFI=net;-60"};
    // The quotes are stripped and the Base64 text is decoded before the host gets the bytes.
    // Sixteen characters with one padding sign make 11 bytes.
    QTest::newRow("settings block") << QByteArray("SF=\"AAkjAgIfkCMKAQM=\"") << none << 2
                                    << QStringList{"settings 00 09 23 02 02 1f 90 23 0a 01 03"};
    // '*' is outside the Base64 alphabet. QByteArray::fromBase64 skips such characters by default,
    // so this row fails if the decoder relies on that default.
    QTest::newRow("settings block, no Base64")
        << QByteArray("SF=\"AA*D\"") << none << 1 << QStringList();
    QTest::newRow("empty key") << QByteArray("=5") << none << 1 << QStringList();
}

void TestVersion1::records()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, deviceType);
    Fixture f;
    // The type has to be set before the line is decoded, since the DS events depend on it.
    f.device.setReportedType(deviceType);
    // Decoding happens inside this comparison, so the events checked next do not exist before it.
    QTEST(f.line(line), "state");
    QTEST(f.host.events, "events");
}

// ML names the operator from its codes, and a later MO line must then update the signal but leave
// the name alone. An ML line without a network lifts that hold. The steps share one Fixture
// because the hold lives in the decoder.
void TestVersion1::operatorNamedByMLStays()
{
    Fixture f;
    f.line("ML=17;250;01");
    // Drops the events of the ML line, so that the comparison below sees those of the MO line
    // alone.
    f.host.events.clear();
    f.line("MO=18;25001"); // the bare code of the same network
    QCOMPARE(f.host.events, QStringList{"_ModemSignal=" + bar(18)});
    f.line("ML=5;0;0"); // no network any more: MO names it again
    f.host.events.clear();
    f.line("MO=MTS;25001");
    QCOMPARE(f.host.events.constLast(), QStringLiteral("_ModemOperator=MTS - #250"));
}

// Covers records that create an item in a section of the host when first seen. The ident is the
// item's key and also the name under which its value is reported; rows with no expected item do
// not use it.
void TestVersion1::createdItems_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("item"); // section|caption|units, empty when no item may exist
    QTest::addColumn<QStringList>("events");

    const QStringList inOut = {"_InputOutput"};
    // The digits in the key are the pin number, and the letters before them choose the caption and
    // the units.
    QTest::newRow("discrete input")
        << QByteArray("ID3=1") << inOut << 2 << "3 _InOut"
        << "_InputOutput|PIN 3. In discrete|" << QStringList{"3 _InOut=On"};
    QTest::newRow("analog input") << QByteArray("IA12=4095") << inOut << 2 << "12 _InOut"
                                  << "_InputOutput|PIN 12. In analog|mV"
                                  << QStringList{"12 _InOut=4095"};
    QTest::newRow("frequency input")
        << QByteArray("IF1=50") << inOut << 2 << "1 _InOut"
        << "_InputOutput|PIN 1. In frequency|Hz" << QStringList{"1 _InOut=50"};
    // The first digit after O is the mode and the second the output, so O10 is output 0 in mode 1.
    // Its state is also reported separately, before the item's value.
    QTest::newRow("output 0 in mode 1")
        << QByteArray("O10=1") << inOut << 2 << "0 _InOut"
        << "_InputOutput|PIN 0. Out [mode 1]|" << QStringList{"out 1", "0 _InOut=On"};
    QTest::newRow("output 0 off") << QByteArray("O10=0") << inOut << 2 << "0 _InOut"
                                  << "_InputOutput|PIN 0. Out [mode 1]|"
                                  << QStringList{"out 0", "0 _InOut=Off"};
    // Without the section no item can be made, yet the value is still reported and the line
    // accepted.
    QTest::newRow("input without its section")
        << QByteArray("ID3=1") << QStringList() << 2 << "3 _InOut"
        << "" << QStringList{"3 _InOut=On"};

    const QStringList dut = {"_SensorDUT"};
    // The fields are bus, sensor number, level, temperature and a last value whose unit depends on
    // the bus: Hz here, tenths of a volt on BLE and percent for BLS.
    QTest::newRow("LLS on RS-485")
        << QByteArray("LLS=1;2;812;25;1234") << dut << 2 << "[485] FLS 2"
        << "_SensorDUT|[485] sensor 2|"
        << QStringList{QStringLiteral("[485] FLS 2=812 | 1234 Hz | 25 °C")};
    // The temperature is a signed byte sent as an unsigned number: 250 - 256 = -6.
    QTest::newRow("LLS below zero")
        << QByteArray("LLS=0;2;812;250;1234") << dut << 2 << "[232] FLS 2"
        << "_SensorDUT|[232] sensor 2|"
        << QStringList{QStringLiteral("[232] FLS 2=812 | 1234 Hz | -6 °C")};
    QTest::newRow("LLS on BLE") << QByteArray("LLS=2;1;812;25;36") << dut << 2 << "[BLE] FLS 1"
                                << "_SensorDUT|[BLE] sensor 1|"
                                << QStringList{QStringLiteral("[BLE] FLS 1=812 | 3.6 V | 25 °C")};
    QTest::newRow("LLS in percent")
        << QByteArray("LLS=3;1;812;25;55") << dut << 2 << "[BLS] FLS 1"
        << "_SensorDUT|[BLS] sensor 1|"
        << QStringList{QStringLiteral("[BLS] FLS 1=812 | 55 % | 25 °C")};
    // An unknown bus or a two-digit sensor number is refused before any item is created.
    QTest::newRow("LLS unknown bus") << QByteArray("LLS=5;2;812;25;1234") << dut << 1 << ""
                                     << "" << QStringList();
    QTest::newRow("LLS two-digit number") << QByteArray("LLS=1;22;812;25;1234") << dut << 1 << ""
                                          << "" << QStringList();
    // The level is checked after the item has been created, so the item exists without a value
    // although the record is refused.
    QTest::newRow("LLS level out of range")
        << QByteArray("LLS=1;2;70000;25;1234") << dut << 1 << "[485] FLS 2"
        << "_SensorDUT|[485] sensor 2|" << QStringList();
    // The two spaces are part of the key, and keys are compared exactly.
    QTest::newRow("MBR") << QByteArray("MBR=1;0;17;300") << QStringList{"_SensorMB"} << 2
                         << "[485]  MBR 17"
                         << "_SensorMB|[485] registr 17|" << QStringList{"[485]  MBR 17= | 300"};
    const QStringList owt = {"_SensorOWT"};
    QTest::newRow("BTS") << QByteArray("BTS=1;36;-5.5;0") << owt << 2 << "[BTS] FLS 1"
                         << "_SensorOWT|[BTS] sensor 1|"
                         << QStringList{QStringLiteral("[BTS] FLS 1=-5.5 °C | 3.6 V | Closed")};
    // A last field of 0 reads as Open for BTSM but as Closed for BTS, and the second field is a
    // percentage here, not tenths of a volt.
    QTest::newRow("BTSM") << QByteArray("BTSM=1;80;20;0") << owt << 2 << "[BTSm] FLS 1"
                          << "_SensorOWT|[BTSm] sensor 1|"
                          << QStringList{QStringLiteral("[BTSm] FLS 1=20 °C | 80 % | Open")};
    QTest::newRow("OWT") << QByteArray("OWT=1;28FF6A1B0316;-5.5") << owt << 2 << "[OWT] FLS 1"
                         << "_SensorOWT|[OWT] sensor 1|"
                         << QStringList{QStringLiteral("[OWT] FLS 1=-5.5 °C | 28FF6A1B0316")};
    // The code has 11 digits, one fewer than in the row above, and no item is created for it.
    QTest::newRow("OWT short ROM code") << QByteArray("OWT=1;28FF6A1B031;-5.5") << owt << 1 << ""
                                        << "" << QStringList();
    // The key code is kept as text, so its leading zero survives.
    QTest::newRow("OWK") << QByteArray("OWK=3;0123") << QStringList{"_SensorOWK"} << 2 << "OWK3"
                         << "_SensorOWK|Key 3|" << QStringList{"OWK3=0123"};
    const QStringList relays = {"_SensorRELAY"};
    QTest::newRow("RLE") << QByteArray("RLE=1;1") << relays << 2 << "RELAY1"
                         << "_SensorRELAY|RELAY 1|" << QStringList{"RELAY1=Activated"};
    QTest::newRow("RLE beyond relay 1") << QByteArray("RLE=2;1") << relays << 1 << ""
                                        << "" << QStringList();
    QTest::newRow("UPC") << QByteArray("UPC=0;0") << QStringList{"_SensorUPC"} << 2 << "UPC0"
                         << "_SensorUPC|UPC 0|" << QStringList{"UPC0=Closed"};
}

void TestVersion1::createdItems()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, sections);
    QFETCH(QString, ident);
    QFETCH(QString, item);
    Fixture f;
    // The sections must be in place before the line is decoded, because whether an item is created
    // depends on them.
    f.host.sections = QSet<QString>(sections.cbegin(), sections.cend());
    QTEST(f.line(line), "state");
    QTEST(f.host.events, "events");
    if (item.isEmpty()) {
        QVERIFY(f.host.items.isEmpty());
    } else {
        // Comparing the whole key list also catches surplus items. It guards the next line as
        // well, since operator[] would insert an item for a missing key.
        QCOMPARE(f.host.items.keys(), QStringList{ident});
        const RecordingDecoderHost::Item &created = f.host.items[ident];
        QCOMPARE(created.section + u'|' + created.caption + u'|' + created.units, item);
    }
}

// A query is due when the uptime has moved far enough past the one at the last query, or after
// enough lines without one. The rows sit on both sides of these limits.
void TestVersion1::typeQuery_data()
{
    QTest::addColumn<QList<int>>("uptimes");
    QTest::addColumn<QList<int>>("queries"); // indices of the TW lines that send the query

    QTest::newRow("first uptime above 10") << QList<int>{5, 11} << QList<int>{1};
    // 130 is exactly 30 s past the query at 100 and does not send another; 131 does.
    QTest::newRow("30 seconds past the last query")
        << QList<int>{100, 129, 130, 131} << QList<int>{0, 3};
    // After the query at uptime 100 the uptime stays at 0, so the number of lines decides, and the
    // 31st line after it queries.
    QList<int> thenZeros = {100};
    thenZeros.append(QList<int>(31, 0));
    QTest::newRow("every 31st line") << thenZeros << QList<int>{0, 31};
    // A new decoder queries sooner: the eleventh line, index 10, is enough when no uptime
    // qualifies.
    QTest::newRow("negative uptimes only count") << QList<int>(11, -5) << QList<int>{10};
}

void TestVersion1::typeQuery()
{
    QFETCH(QList<int>, uptimes);
    // One decoder serves the whole row, because it has to remember the last query and the lines
    // since then.
    Fixture f;
    QList<int> queries;
    for (int i = 0; i < uptimes.size(); ++i) {
        // Cleared before each line, so that contains() below speaks for this line alone.
        f.host.events.clear();
        f.line("TW=0;" + QByteArray::number(uptimes[i]));
        if (f.host.events.contains("type query"))
            queries.append(i);
    }
    QTEST(queries, "queries");
}

// MD lines store server names that later records use: DS2 shows them in braces, and the RW and FS
// records check them. MD without a digit means server 1, and server 0 is named WEB SERVER whatever
// the line holds.
void TestVersion1::serverNames()
{
    Fixture f;
    f.line("MD1=srv.example;5000;ok");
    f.line("MD=srv.example;5000;again"); // the same server: nothing new to show
    f.line("MD0=x");
    f.line("MD0=x");
    // Repeated lines add no event. In the second MD line the status text differs, but the name is
    // the same.
    QCOMPARE(f.host.events, (QStringList{"_Server1=srv.example:5000 (ok)", "_Server0=WEB SERVER"}));
    QCOMPARE(f.version1.m_serverName0, QStringLiteral("WEB SERVER"));
    QCOMPARE(f.version1.m_serverName1, QStringLiteral("srv.example:5000"));

    f.host.events.clear();
    // An empty host or a port of 0 stores "-" as the name, which marks the server as unused. The
    // line for server 3 still shows its text, but the one for server 2 shows nothing.
    QCOMPARE(f.line("MD2=;0;x"), 2);
    QCOMPARE(f.line("MD3=backup;0;y"), 2);
    QCOMPARE(f.version1.m_serverName2, QStringLiteral("-"));
    QCOMPARE(f.version1.m_serverName3, QStringLiteral("-"));
    // Unused servers get no percentages, so an empty store cannot fail their records.
    QCOMPARE(f.line("RW2=1;2;0;0"), 2);
    QCOMPARE(f.line("FS3=1;2;0"), 2);
    QCOMPARE(f.host.events, QStringList{"_Server3=backup:0 (y)"});

    f.host.events.clear();
    // The stored names outlive the lines that set them and appear in the status texts.
    f.line("DS2=0");
    QVERIFY(f.host.events.contains("_Server1=not used {srv.example:5000} [grey]"));
    QVERIFY(f.host.events.contains("_Server2=not used {-} [grey]"));
}

// The block and file records share one set of numbers in the Device but fill different parts of
// it. The send pointers count from 0, so server 1 is index 0 and server 3 is index 2.
void TestVersion1::storagePointersLiveInTheDevice()
{
    Fixture f;
    f.line("RW1=100;350;1000;7");
    f.line("FS3=4;5;6");
    Device::MemoryGeometry memory = f.device.memoryGeometry();
    QCOMPARE(memory.sendPointers[0], 100);
    QCOMPARE(memory.sendPointers[2], 4);
    QCOMPARE(memory.writePointer, 5);
    QCOMPARE(memory.storeSize, 6);
    QCOMPARE(memory.firstBlock, 7);
    // The file store's record leaves the block store's numbers as RW1 gave them.
    QCOMPARE(memory.blocksWritten, 350);
    QCOMPARE(memory.blockCount, 1000);
    f.line("RW=1/2;42");
    // memory is a local object that later lines do not change, so the numbers have to be fetched
    // again.
    memory = f.device.memoryGeometry();
    QCOMPARE(memory.writePointer, 42);
    // RW carries a single write position, which sets both numbers, and leaves the block count from
    // RW1 in place.
    QCOMPARE(memory.blocksWritten, 42);
    QCOMPARE(memory.blockCount, 1000);

    // With no current device there is nowhere to keep the numbers, so a line that was accepted
    // above is now refused without any event.
    f.host.device = nullptr;
    f.host.events.clear();
    QCOMPARE(f.line("RW1=100;350;1000;7"), 1);
    QVERIFY(f.host.events.isEmpty());
}

// Needs no display, since it runs on a QCoreApplication. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVersion1)
#include "tst_version1.moc"
