// Navigation, power, modem, servers, BLE beacons and status texts.
#include "core/Common.h"
#include "i18n/Dictionary.h"
#include "protocol/DecoderHost.h"
#include "protocol/version1/Version1.h"
#include "protocol/version1/Version1Record.h"

namespace {

// Both coordinates must read exactly "0.000000" to count as no fix; then empty values are sent in
// place of a position at zero.
bool decodeGK(const Version1Record &r)
{
    const bool noFix = r.field(0) == u"0.000000" && r.field(1) == u"0.000000";
    r.send(QStringLiteral("_Latitude"), noFix ? Variant() : r.text(0));
    r.send(QStringLiteral("_Longitude"), noFix ? Variant() : r.text(1));
    return true;
}

bool decodeGS(const Version1Record &r)
{
    r.send(QStringLiteral("_Satellites"), r.text(0));
    r.send(QStringLiteral("_Speed"), r.text(1));
    r.send(QStringLiteral("_Altitude"), r.text(2));
    // The field holds tenths: 12 is sent as 1.2. A field that is not a number becomes 0.
    r.send(QStringLiteral("_HDOP"), r.integer(3) / 10.0);
    r.send(QStringLiteral("_Azimuth"), r.text(4));
    return true;
}

// Millivolts to volts, keeping two decimals.
double volts(qint32 millivolts)
{
    // The integer division drops the last digit instead of rounding: 12345 becomes 1234 and then
    // 12.34.
    return (millivolts / 10) / 100.0;
}

bool decodePB(const Version1Record &r)
{
    r.send(QStringLiteral("_ExternalVoltage"), volts(r.integer(0)));
    r.send(QStringLiteral("_BatteryVoltage"), volts(r.integer(1)));
    return true;
}

// Shows signal and operator, and leaves in m_operatorNamed whether the operator was resolved.
// decodeMO reads that flag, so the latest ML record decides whether MO may set the operator.
bool decodeML(const Version1Record &r)
{
    r.send(QStringLiteral("_ModemSignal"), signalBar(0, 31, r.integer(0)), ElementGreen,
           r.field(0).toString());
    if (r.integer(1) != 0) {
        // The two code fields are joined as text, not as numbers, to keep leading zeros: "250" and
        // "01" give "25001".
        const QString name = mobileOperatorName(r.field(1).toString() + r.field(2));
        // A name beginning with "#" counts as unresolved, so a later MO record may replace it.
        r.decoder().m_operatorNamed = !name.startsWith(u'#');
        r.send(QStringLiteral("_ModemOperator"), name);
    } else {
        r.decoder().m_operatorNamed = false;
        r.send(QStringLiteral("_ModemOperator"), Variant());
    }
    return true;
}

bool decodeMO(const Version1Record &r)
{
    r.send(QStringLiteral("_ModemSignal"), signalBar(0, 31, r.integer(0)));
    // The operator name from ML takes precedence; then this record only updates the signal.
    if (r.decoder().m_operatorNamed)
        return true;
    const QStringView name = r.field(0);
    // Without a name, or with the code "00000", the operator is cleared. Otherwise the first three
    // characters of the code are looked up and added after the name, so "25001" is looked up as
    // "250".
    if (name.isEmpty() || r.field(1) == u"00000")
        r.send(QStringLiteral("_ModemOperator"), Variant());
    else
        r.send(QStringLiteral("_ModemOperator"),
               QString(name + u" - " + mobileOperatorName(r.field(1).left(3).toString())));
    return true;
}

bool decodeMD0(const Version1Record &r)
{
    const QString web = QStringLiteral("WEB SERVER");
    QString &name = r.decoder().m_serverName0;
    // The stored name doubles as a mark that the caption was already sent, so repeated records do
    // not send it again.
    if (!r.field(0).isEmpty() && name != web)
        r.send(QStringLiteral("_Server0"), web);
    name = web;
    return true;
}

// MD and MD1 to MD4: host and port of a server. Servers 2 to 4 without host or port are unused.
bool decodeMD(const Version1Record &r)
{
    // The plain key MD means server 1, as MD1 does; for the longer keys the last digit is the
    // server number.
    const int server = r.key().size() == 2 ? 1 : r.key().back().digitValue();
    QString &name = r.decoder().serverName(server);
    const QStringView host = r.field(0);
    const QString address = host + u':' + r.field(1);
    // Sends only when host and port differ from the stored name, so a repeated record does not
    // overwrite the item. The third field is shown but not compared, so a change in it alone sends
    // nothing.
    if (!host.isEmpty() && name != address)
        r.send(QStringLiteral("_Server") + QString::number(server),
               QString(address + u" (" + r.field(2) + u')'));
    name = address;
    // The dash replaces the address just stored, so the next comparison and the server states of
    // the DS2 record see the dash.
    if (server > 1 && (host.isEmpty() || r.field(1) == u"0"))
        name = QStringLiteral("-");
    return true;
}

bool decodeSMS(const Version1Record &r)
{
    r.send(QStringLiteral("_ModemInSMS"), r.text(0));
    r.send(QStringLiteral("_ModemOkSMS"), r.text(1));
    r.send(QStringLiteral("_ModemOutSMS"), r.text(2));
    r.send(QStringLiteral("_ModemInOutSMS"), QString(r.field(0) + u" / " + r.field(2)));
    // Summed in 64 bits so that three 32-bit counts cannot overflow. With 5 in, 3 out and 7 good
    // the result is 1; zero is sent as an empty value.
    const qint64 errors = qint64(r.integer(0)) + r.integer(2) - r.integer(1);
    r.send(QStringLiteral("_ModemErrorSMS"),
           errors == 0 ? Variant() : Variant(QString::number(errors)));
    return true;
}

bool decodeAPN(const Version1Record &r)
{
    r.send(QStringLiteral("_StringAPN"), r.text(0));
    r.send(QStringLiteral("_LoginAPN"), r.text(1));
    r.send(QStringLiteral("_PasswordAPN"), r.text(2));
    return true;
}

bool decodeBLE(const Version1Record &r)
{
    // A missing or non-numeric number reads as 0 and falls outside 1 to 10, so no item is
    // addressed. "3;T;-70" sends "T [-70 dBm]" to _BLE3.
    const qint32 beacon = r.integer(0);
    if (beacon >= 1 && beacon <= 10)
        r.send(QStringLiteral("_BLE") + QString::number(beacon),
               QString(r.field(1) + u" [" + r.field(2) + u" dBm]"));
    return true;
}

// WSP, EMS, MSD: a status text, shown whole.
bool decodeStatusText(const Version1Record &r)
{
    // Each key registered for this function needs an entry here; without one the lookup yields an
    // empty identifier.
    static const QHash<QString, QString> idents = {
        {QStringLiteral("WSP"), QStringLiteral("_PointWIFI")},
        {QStringLiteral("EMS"), QStringLiteral("_StatusExtmemory")},
        {QStringLiteral("MSD"), QStringLiteral("_StatusCardSD")}};
    // The unsplit value keeps any ";" and quotes that belong to the text.
    r.send(idents.value(r.key().toString()), r.whole().toString());
    return true;
}

} // namespace

// MD and its numbered forms share one function, as do the status texts; each tells its keys apart
// through the record's key.
void addVersion1NetworkRules(Version1Rules &rules)
{
    rules.insert(version1KeyCode(u"GK"), &decodeGK);
    rules.insert(version1KeyCode(u"GS"), &decodeGS);
    rules.insert(version1KeyCode(u"PB"), &decodePB);
    rules.insert(version1KeyCode(u"ML"), &decodeML);
    rules.insert(version1KeyCode(u"MO"), &decodeMO);
    rules.insert(version1KeyCode(u"MD0"), &decodeMD0);
    for (const char16_t *key : {u"MD", u"MD1", u"MD2", u"MD3", u"MD4"})
        rules.insert(version1KeyCode(key), &decodeMD);
    rules.insert(version1KeyCode(u"SMS"), &decodeSMS);
    rules.insert(version1KeyCode(u"APN"), &decodeAPN);
    rules.insert(version1KeyCode(u"BLE"), &decodeBLE);
    for (const char16_t *key : {u"WSP", u"EMS", u"MSD"})
        rules.insert(version1KeyCode(key), &decodeStatusText);
}
