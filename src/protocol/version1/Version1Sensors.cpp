// External sensors, relays, passenger counters and 1-Wire devices. Their items are created in
// their sections on first sight, so the monitoring page grows with what the device reports.
#include "protocol/DecoderHost.h"
#include "protocol/DeviceTexts.h"
#include "protocol/version1/Version1Record.h"

#include <optional>

namespace {

const QString Degrees = QStringLiteral(" °C");

// At most one character, a digit.
bool isSingleDigit(QStringView text)
{
    return text.size() <= 1 && isDigits(text);
}

bool isOneDigit(QStringView text)
{
    return text.size() == 1 && isDigits(text);
}

bool isDecimal(QStringView text)
{
    for (QChar c : text) {
        if ((c < u'0' || c > u'9') && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool isRomCode(QStringView text)
{
    if (text.size() != 12)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!(u >= u'0' && u <= u'9') && !(u >= u'A' && u <= u'F') && !(u >= u'a' && u <= u'f'))
            return false;
    }
    return true;
}

// The bus of field 0 (0 RS-232, 1 RS-485, 2 BLE, 3 BLE with percentages), when its characters
// lie between "0" and `highest`.
std::optional<QString> busName(const Version1Record &r, char16_t highest)
{
    static const char16_t *const names[] = {u"232", u"485", u"BLE", u"BLS"};
    for (QChar c : r.field(0)) {
        if (c < u'0' || c > highest)
            return std::nullopt;
    }
    const qint32 bus = r.integer(0);
    if (bus > 3)
        return std::nullopt;
    return QString::fromUtf16(names[bus]);
}

// Makes sure the item exists (new ones go into `section` with `caption`), then shows `value`;
// a missing value rejects the record and leaves the item as it was.
bool showSensor(const Version1Record &r, const QString &ident, const QString &section,
                const QString &caption, const std::optional<QString> &value)
{
    r.host().ensureDisplayItem(ident, section, caption);
    if (!value)
        return false;
    r.send(ident, *value);
    return true;
}

// LLS: bus; number; level; temperature; third value (frequency, voltage or percent).
bool decodeLLS(const Version1Record &r)
{
    const std::optional<QString> bus = busName(r, u'3');
    const QStringView number = r.field(1);
    if (!bus || !isSingleDigit(number))
        return false;
    std::optional<QString> value;
    if (isDigits(r.field(2)) && isDigits(r.field(3)) && isDigits(r.field(4)) &&
        r.integer(2) <= 65535 && r.integer(4) <= 65535 && r.integer(3) < 256) {
        QString third;
        if (*bus == u"BLE")
            third =
                fixedText(r.integer(4) / 10.0, 1) + u' ' + r.translated(QStringLiteral("Units_V"));
        else if (*bus == u"BLS")
            third = QString::number(r.integer(4)) + QStringLiteral(" %");
        else
            third = r.field(4) + u' ' + r.translated(QStringLiteral("UnitsF"));
        // The temperature is a signed byte.
        const qint32 temperature = r.integer(3);
        const QString degrees =
            temperature < 129 ? r.field(3).toString() : QString::number(temperature - 256);
        value =
            r.field(2) + QStringLiteral(" | ") + third + QStringLiteral(" | ") + degrees + Degrees;
    }
    return showSensor(
        r, u'[' + *bus + QStringLiteral("] FLS ") + number, QStringLiteral("_SensorDUT"),
        u'[' + *bus + QStringLiteral("] ") + r.translated(QStringLiteral("FLS ")) + number, value);
}

// MBR: bus; number; register; value.
bool decodeMBR(const Version1Record &r)
{
    const std::optional<QString> bus = busName(r, u'2');
    const QStringView address = r.field(2);
    if (!bus || !isSingleDigit(r.field(1)) || !isDigits(address) || r.integer(2) > 65535)
        return false;
    const std::optional<QString> value =
        isDigits(r.field(3)) ? std::optional<QString>(QStringLiteral(" | ") + r.field(3))
                             : std::nullopt;
    return showSensor(
        r, u'[' + *bus + QStringLiteral("]  MBR ") + address, QStringLiteral("_SensorMB"),
        u'[' + *bus + QStringLiteral("] ") + r.translated(QStringLiteral("MBR ")) + address, value);
}

// BTS and BTSM: number; battery ×10 or level; temperature; contact state.
bool decodeBTS(const Version1Record &r)
{
    const QStringView number = r.field(0);
    if (!isSingleDigit(number))
        return false;
    const bool level = r.key() == u"BTSM";
    const QString name = level ? QStringLiteral("[BTSm]") : QStringLiteral("[BTS]");
    std::optional<QString> value;
    if (isDigits(r.field(1)) && isDecimal(r.field(2)) && isDigits(r.field(3))) {
        // The two kinds report the contact the other way round.
        const bool closed = (r.field(3) == u"0") != level;
        const QString second = level ? QString(QString::number(r.integer(1)) + QStringLiteral(" %"))
                                     : QString(fixedText(r.integer(1) / 10.0, 1) + u' ' +
                                               r.translated(QStringLiteral("Units_V")));
        value = r.field(2) + Degrees + QStringLiteral(" | ") + second + QStringLiteral(" | ") +
                r.translated(closed ? QStringLiteral("Units_CW0") : QStringLiteral("Units_CW1"));
    }
    return showSensor(r, name + QStringLiteral(" FLS ") + number, QStringLiteral("_SensorOWT"),
                      name + u' ' + r.translated(QStringLiteral("FLS ")) + number, value);
}

// OWT: number; ROM code; temperature.
bool decodeOWT(const Version1Record &r)
{
    const QStringView number = r.field(0);
    if (!isDigits(number) || !isRomCode(r.field(1)))
        return false;
    const std::optional<QString> value =
        isDecimal(r.field(2))
            ? std::optional<QString>(r.field(2) + Degrees + QStringLiteral(" | ") + r.field(1))
            : std::nullopt;
    return showSensor(r, QStringLiteral("[OWT] FLS ") + number, QStringLiteral("_SensorOWT"),
                      QStringLiteral("[OWT] ") + r.translated(QStringLiteral("FLS ")) + number,
                      value);
}

// OWK: number; key code.
bool decodeOWK(const Version1Record &r)
{
    const QStringView number = r.field(0);
    if (!isOneDigit(number))
        return false;
    return showSensor(r, QStringLiteral("OWK") + number, QStringLiteral("_SensorOWK"),
                      r.translated(QStringLiteral("_OWK")) + u' ' + number, r.field(1).toString());
}

// RLE and UPC: number (0 or 1); state (0 or 1).
bool decodeSwitch(const Version1Record &r)
{
    const QStringView number = r.field(0);
    const QStringView state = r.field(1);
    if (!isOneDigit(number) || (state != u"0" && state != u"1") || r.integer(0) > 1)
        return false;
    const bool relay = r.key() == u"RLE";
    const QString name = relay ? QStringLiteral("RELAY") : QStringLiteral("UPC");
    const QString text =
        r.translated(name + (r.integer(1) == 1 ? QStringLiteral("_ON") : QStringLiteral("_OFF")));
    return showSensor(r, name + number, QStringLiteral("_Sensor") + name,
                      r.translated(u'_' + name) + u' ' + number, text);
}

} // namespace

void addVersion1SensorRules(Version1Rules &rules)
{
    rules.insert(version1KeyCode(u"LLS"), &decodeLLS);
    rules.insert(version1KeyCode(u"MBR"), &decodeMBR);
    rules.insert(version1KeyCode(u"BTS"), &decodeBTS);
    rules.insert(version1KeyCode(u"BTSM"), &decodeBTS);
    rules.insert(version1KeyCode(u"OWT"), &decodeOWT);
    rules.insert(version1KeyCode(u"OWK"), &decodeOWK);
    rules.insert(version1KeyCode(u"RLE"), &decodeSwitch);
    rules.insert(version1KeyCode(u"UPC"), &decodeSwitch);
}
