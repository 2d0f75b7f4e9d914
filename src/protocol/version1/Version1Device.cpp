// Identity, self-test, settings and settings-save records.
#include "protocol/DecoderHost.h"
#include "protocol/version1/Version1Record.h"

namespace {

// A field that is not all digits, or has fewer than four, sends nothing, yet the record still
// counts as taken. The length test also keeps out an empty field, which isDigits would pass.
bool decodeDN(const Version1Record &r)
{
    const QStringView number = r.field(0);
    if (number.size() >= 4 && isDigits(number))
        r.send(QStringLiteral("_DeviceID"), r.text(0));
    return true;
}

// Rejects the record before sending anything when the type is not all digits or is above 250. An
// empty type passes, because isDigits accepts it and integer reads it as 0.
bool decodeDI(const Version1Record &r)
{
    if (!isDigits(r.field(0)) || r.integer(0) > 250)
        return false;
    r.send(QStringLiteral("_DeviceType"), r.text(0));
    // The fields are shown out of order, and the last is padded to two digits: "12;3;7;1" gives
    // "12:1|3.07". Missing or non-numeric fields print as 0.
    r.send(
        QStringLiteral("_SoftVersion"),
        QString::asprintf("%d:%d|%d.%.2d", r.integer(0), r.integer(3), r.integer(1), r.integer(2)));
    return true;
}

bool decodeMN(const Version1Record &r)
{
    const QStringView imei = r.field(0);
    if (imei.size() == 15 && isDigits(imei))
        r.send(QStringLiteral("_DeviceIMEI"), r.text(0));
    return true;
}

bool decodeBTM(const Version1Record &r)
{
    if (!r.field(0).isEmpty())
        r.send(QStringLiteral("_BluetoothMAC"), r.text(0));
    return true;
}

// Serves SID0 and SID1; the key's last character completes the identifier, so SID1 goes to
// _ModemSIMICCID1. An empty field passes the digit test and is sent too.
bool decodeSID(const Version1Record &r)
{
    if (isDigits(r.field(0)))
        r.send(QStringLiteral("_ModemSIMICCID") + r.key().back(), r.text(0));
    return true;
}

bool decodeSYS(const Version1Record &r)
{
    r.send(QStringLiteral("_System"), QString::asprintf("%d | %d", r.integer(0), r.integer(1)));
    return true;
}

bool decodeBMS(const Version1Record &r)
{
    r.send(QStringLiteral("_MAJOR"), r.integer(0));
    r.send(QStringLiteral("_MINOR"), r.integer(1));
    return true;
}

// Only the exact text "1" means the settings were saved; anything else, a missing field included,
// is reported as a failure both in the hint and to the host.
bool decodeSR(const Version1Record &r)
{
    const bool saved = r.field(0) == u"1";
    r.host().context().showHint(
        saved ? HintKind::Success : HintKind::Alarm,
        r.translated(saved ? QStringLiteral("SR1") : QStringLiteral("SR0")));
    r.host().settingsWritten(saved);
    return true;
}

bool decodeSF(const Version1Record &r)
{
    // The Base64 text sits between the value's first and last characters (quotes).
    const QStringView value = r.whole();
    const QStringView text = value.size() >= 2 ? value.mid(1, value.size() - 2) : QStringView();
    const auto image =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // With the abort option one invalid character fails the whole decoding, so a damaged block is
    // rejected instead of reaching the host cut short.
    if (!image)
        return false;
    r.host().takeSettingsBlock(*image);
    return true;
}

bool decodeTEST(const Version1Record &r)
{
    static const QStringList units = {
        QStringLiteral("MEM"),  QStringLiteral("RTC"), QStringLiteral("GPRS"),
        QStringLiteral("GNSS"), QStringLiteral("IO"),  QStringLiteral("RS232"),
        QStringLiteral("CAN"),  QStringLiteral("ACC"), QStringLiteral("SIM1"),
        QStringLiteral("SIM2"), QStringLiteral("WD"),  QStringLiteral("BLE"),
        QStringLiteral("RS485")};
    const QStringView unit = r.field(0);
    // A unit outside the list is ignored but the record is still taken. A known unit with a result
    // other than OK or ERROR sends nothing either.
    if (!units.contains(unit))
        return true;
    const QStringView result = r.field(1);
    if (result == u"OK")
        r.send(QStringLiteral("_Test") + unit, r.text(1), ElementGreen);
    else if (result == u"ERROR")
        r.send(QStringLiteral("_Test") + unit, r.text(1), ElementRed);
    return true;
}

} // namespace

// Adds this family's keys to the shared table. Inserting a key code that is already there replaces
// its rule, so a key must belong to one family.
void addVersion1DeviceRules(Version1Rules &rules)
{
    rules.insert(version1KeyCode(u"DN"), &decodeDN);
    rules.insert(version1KeyCode(u"DI"), &decodeDI);
    rules.insert(version1KeyCode(u"MN"), &decodeMN);
    rules.insert(version1KeyCode(u"BTM"), &decodeBTM);
    rules.insert(version1KeyCode(u"SID0"), &decodeSID);
    rules.insert(version1KeyCode(u"SID1"), &decodeSID);
    rules.insert(version1KeyCode(u"SYS"), &decodeSYS);
    rules.insert(version1KeyCode(u"BMS"), &decodeBMS);
    rules.insert(version1KeyCode(u"SR"), &decodeSR);
    rules.insert(version1KeyCode(u"SF"), &decodeSF);
    rules.insert(version1KeyCode(u"TEST"), &decodeTEST);
}
