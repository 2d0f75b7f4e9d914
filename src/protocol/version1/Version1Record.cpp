/*
 * Turns a record's fields into values for the rules and finds the rule for a key. A record splits
 * its value on construction; a rule then reads fields through text and integer and passes results
 * to the host through send. Lookup packs the key into a number, searches a table filled by the
 * rule families, and falls back to the input and output pattern.
 */
#include "protocol/version1/Version1Record.h"

#include "i18n/Dictionary.h"
#include "protocol/DecoderHost.h"

Version1Record::Version1Record(Version1 &decoder, DecoderHost &host, QStringView key,
                               QStringView value)
    : m_decoder(decoder)
    , m_host(host)
    , m_language(host.context().language())
    , m_key(key)
    , m_fields(value)
{
}

// An empty field still becomes a text value; only a missing one, whose view is null, becomes the
// empty value.
Variant Version1Record::text(int index) const
{
    const QStringView raw = field(index);
    return raw.isNull() ? Variant() : Variant(raw.toString());
}

qint32 Version1Record::integer(int index) const
{
    const QStringView raw = field(index);
    // Most fields are short runs of digits; anything else goes the general way.
    const bool negative = !raw.isEmpty() && raw[0] == u'-';
    const QStringView digits = raw.mid(negative ? 1 : 0);
    // Nine digits reach at most 999999999, so the sum cannot overflow 32 bits. Longer or unusual
    // text goes to toInt, and what that refuses or cannot fit gives 0.
    if (!digits.isEmpty() && digits.size() <= 9 && isDigits(digits)) {
        qint32 value = 0;
        for (QChar c : digits)
            value = value * 10 + (c.unicode() - u'0');
        return negative ? -value : value;
    }
    bool ok = false;
    const qint32 value = raw.toInt(&ok);
    return ok ? value : 0;
}

Device *Version1Record::device() const
{
    return m_host.currentDevice();
}

QString Version1Record::translated(const QString &key) const
{
    return translate(m_language, key);
}

void Version1Record::send(const QString &ident, const Variant &value, QRgb color,
                          const QString &alternate) const
{
    m_host.routeValue(ident, value, alternate, color);
}

quint64 version1KeyCode(QStringView key)
{
    if (key.size() > 8)
        return 0;
    quint64 code = 0;
    for (QChar c : key) {
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            return 0; // a zero would make "\0GS" read as "GS"
        // Each character takes one byte, the first ending up highest: "GS" becomes 0x4753. Eight
        // characters fill the 64 bits, hence the length limit.
        code = code << 8 | c.unicode();
    }
    return code;
}

Version1Rule findVersion1Rule(QStringView key)
{
    // Built once, on the first lookup, and constant afterwards.
    static const Version1Rules rules = [] {
        Version1Rules all;
        addVersion1DeviceRules(all);
        addVersion1StatusRules(all);
        addVersion1NetworkRules(all);
        addVersion1StorageRules(all);
        addVersion1CanRules(all);
        addVersion1SensorRules(all);
        return all;
    }();
    // A listed key wins over the input and output pattern, which is tried only when the table has
    // no rule.
    if (const Version1Rule rule = rules.value(version1KeyCode(key)))
        return rule;
    return isVersion1InOutKey(key) ? &decodeVersion1InOut : nullptr;
}

bool isDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
