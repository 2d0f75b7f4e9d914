// A packet decoded on its own gives the values the live pipeline routes when the same packet
// arrives, with their texts, alternates and colours, and touches nothing live.
#include "protocol/PacketDecoding.h"
#include "protocol/ReceivePipeline.h"
#include "support/HubReplies.h"
#include "support/RecordingDecoderHost.h"

#include <QtTest>

namespace {

// Each routed value as "ident=text {alternate} #colour".
QString describe(const QString &ident, const QString &text, const QString &alternate, QRgb color)
{
    return QStringLiteral("%1=%2 {%3} #%4").arg(ident, text, alternate).arg(color, 8, 16);
}

// The live window: what the pipeline routes, in order.
class LiveHost : public RecordingDecoderHost
{
public:
    QStringList values;

    bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                    QRgb color) override
    {
        values.append(describe(name, value.toString(), alternate, color));
        return RecordingDecoderHost::routeValue(name, value, alternate, color);
    }
};

} // namespace

Q_DECLARE_METATYPE(ProtocolVersion)

class TestPacketDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsLive_data();
    void sameAsLive();
    void bytesThatAreNoPacket();
    void binaryValuesKnowTheirBytes_data();
    void binaryValuesKnowTheirBytes();
};

void TestPacketDecoding::sameAsLive_data()
{
    QTest::addColumn<ProtocolVersion>("version");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("recognised");

    QTest::newRow("generation 1, position")
        << Generation1 << QByteArray(">GK=55.726895;37.607217\r\n") << ">GK" << true;
    QTest::newRow("generation 1, satellites and speed")
        << Generation1 << QByteArray(">GS=8;7;150;17;284\r\n") << ">GS" << true;
    QTest::newRow("generation 1, operator")
        << Generation1 << QByteArray(">ML=17;250;01\r\n") << ">ML" << true;
    QTest::newRow("generation 1, unknown record")
        << Generation1 << QByteArray(">ZZ=1\r\n") << ">ZZ" << false;
    QTest::newRow("generation 2, power")
        << Generation2 << QByteArray::fromHex("55AA0100030004003930AC0F7E7E") << "196609" << true;
    QTest::newRow("hub, master information") << Generation3 << hubMasterReply() << "0xB0" << true;
}

void TestPacketDecoding::sameAsLive()
{
    QFETCH(ProtocolVersion, version);
    QFETCH(QByteArray, packet);
    QFETCH(QString, type);
    QFETCH(bool, recognised);

    LiveHost live;
    ReceivePipeline pipeline(live);
    pipeline.setVersion(version);
    pipeline.receive(nullptr, packet);

    const DecodedPacket decoded = PacketDecoding::decode(version, packet, 1);
    QStringList values;
    for (const DecodedPacket::Value &value : decoded.values)
        values.append(describe(value.ident, value.text, value.alternate, value.color));
    QCOMPARE(values, live.values);
    QCOMPARE(decoded.values.isEmpty(), !recognised);
    QCOMPARE(decoded.type, type);
    QCOMPARE(decoded.recognised, recognised);
}

void TestPacketDecoding::bytesThatAreNoPacket()
{
    // Raw traffic, a line without its end, a frame cut short: nothing decoded, nothing thrown.
    QCOMPARE(PacketDecoding::decode(Raw, ">GK=1;2\r\n", 0).values.size(), 0);
    const DecodedPacket open = PacketDecoding::decode(Generation1, ">GK=55.7;37.6", 0);
    QVERIFY(open.values.isEmpty());
    QVERIFY(!open.recognised);
    const DecodedPacket cut = PacketDecoding::decode(Generation3, hubMasterReply().first(10), 0);
    QVERIFY(cut.values.isEmpty());
    QVERIFY(!cut.recognised);
}

void TestPacketDecoding::binaryValuesKnowTheirBytes_data()
{
    QTest::addColumn<ProtocolVersion>("version");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QStringList>("fields"); // "ident position+size ...", one per value

    // 55AA, type 196609, length 4 | external and battery voltage | trailer.
    QTest::newRow("generation 2, power")
        << Generation2 << QByteArray::fromHex("55AA0100030004003930AC0F7E7E")
        << QStringList{"_ExternalVoltage 8+2", "_BatteryVoltage 10+2"};
    // 3E 10 B0 | name (6) | version (4) | 1 byte | 4 bytes | ... ; the framing's read of byte 3
    // is taken into the name that covers it.
    QTest::newRow("hub, master information")
        << Generation3 << hubMasterReply()
        << QStringList{"master_1 3+6", "master_2 9+4", "master_3 13+1", "master_4 14+4"};
    QTest::newRow("generation 1: text, no byte marks")
        << Generation1 << QByteArray(">GS=8;7;150;17;284\r\n")
        << QStringList{"_Satellites", "_Speed", "_Altitude", "_HDOP", "_Azimuth"};
}

void TestPacketDecoding::binaryValuesKnowTheirBytes()
{
    QFETCH(ProtocolVersion, version);
    QFETCH(QByteArray, packet);
    QFETCH(QStringList, fields);
    QStringList found;
    for (const DecodedPacket::Value &value : PacketDecoding::decode(version, packet, 1).values) {
        QStringList parts{value.ident};
        for (const TrafficBuffer::Read &read : value.bytes)
            parts.append(QStringLiteral("%1+%2").arg(read.position).arg(read.size));
        found.append(parts.join(u' '));
    }
    QCOMPARE(found, fields);
}

QTEST_GUILESS_MAIN(TestPacketDecoding)
#include "tst_packetdecoding.moc"
