/*
 * Turns setting views of the JSON description into rows, then uses the rows to translate between
 * raw setting records and editor values. SettingRow::fromView() derives a row's control, wire kind
 * and limits, and append() files the row under its setting number, which several rows may share.
 * Reading goes through valuesOf(), which decodes a record for the rows of its number, while
 * rememberRead() keeps the raw bytes. Writing goes through compose(), which merges the editors of
 * a number into one record. Rows must be appended first, and rememberRead() must come before
 * compose() for flag bits without an editor to survive.
 */
#include "settings/SettingTable.h"

#include "settings/SettingsImage.h"

#include <QJsonValue>

#include <algorithm>

using namespace SettingsImage;

namespace {

constexpr int PasswordNumber = 5;
constexpr int PasswordMaxLength = 6;

// A member as the text it spells: numbers in decimal, anything else empty.
QString memberText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return QString();
}

// A member read as a whole number, or nullopt when it is none.
std::optional<qint64> memberInteger(const QJsonValue &value)
{
    // A fraction such as 2.5 fails this comparison and then the parse below, because toString() of
    // a JSON number is empty. The string "12" gives 12.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        return value.toInteger();
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

SettingControl controlOf(const QString &viewType)
{
    const QString type = viewType.toLower();
    if (type == u"string")
        return ControlString;
    if (type == u"int" || type == u"signint")
        return ControlInteger;
    if (type == u"flag")
        return ControlFlag;
    if (type == u"dictionary")
        return ControlList;
    if (type == u"button")
        return ControlButton;
    return ControlNone;
}

// The defaults are also the result for a type and length that match no kind.
struct WireKind
{
    quint16 kind = 0;
    qint64 min = 0;
    qint64 max = 0;
};

// The wire kind of a setting's type and length and the range of that kind. The most negative
// value of a signed kind is left out, as the terminals expect.
WireKind wireKindOf(const QString &settingType, const QString &length)
{
    const QString type = settingType.toLower();
    if (type == u"string")
        return {KindText, 0, 255};
    if (type == u"int") {
        // The length was made text by memberText(), so a JSON 2 and "2" choose the same kind.
        if (length == u"1")
            return {KindUInt8, 0, 255};
        if (length == u"2")
            return {KindUInt16, 0, 65535};
        if (length == u"4")
            return {KindUInt32, 0, 4294967295};
    } else if (type == u"signint") {
        if (length == u"1")
            return {KindInt8, -127, 127};
        if (length == u"2")
            return {KindInt16, -32767, 32767};
        if (length == u"4")
            return {KindInt32, -2147483647, 2147483647};
    }
    return {};
}

quint64 unsignedBigEndian(QByteArrayView data)
{
    quint64 value = 0;
    // The cast keeps a byte of 0x80 or more from sign-extending over the bytes already gathered.
    // Bytes 01 02 give 258, no bytes give 0, and bytes after the fourth are ignored.
    for (char byte : data.first(qMin<qsizetype>(data.size(), 4)))
        value = (value << 8) | quint8(byte);
    return value;
}

// A limit of an integer view: the view's own when it gives a whole number, else the setting's.
Variant viewLimit(const QJsonValue &member, qint64 settingLimit)
{
    if (member.isUndefined())
        return Variant(settingLimit);
    if (member.isDouble() && member.toDouble() == double(member.toInteger()))
        return Variant(member.toInteger());
    return Variant(qint64(qint32(settingLimit)));
}

// The maximum text length of a string view: its setting's length, 255 when it gives none.
Variant textLimit(const QJsonValue &length)
{
    if (length.isDouble())
        return Variant(length.toInteger());
    bool ok = false;
    const qint64 number = length.toString().toLongLong(&ok);
    return Variant(ok ? number : qint64(255));
}

} // namespace

SettingRow SettingRow::fromView(const QString &alias, const QJsonObject &view)
{
    SettingRow row;
    row.alias = alias;
    row.textBefore = view.value(u"textBefore").toString();
    row.textAfter = view.value(u"textAfter").toString();
    row.defaultValue = memberText(view.value(u"defaultValue"));
    row.control = controlOf(view.value(u"type").toString());
    const QJsonValue setting = view.value(u"setting");
    row.complete = setting.isObject();
    // Such a row keeps number -1, which compose() skips, but already has its texts and control.
    if (!row.complete)
        return row;
    const QJsonObject wire = setting.toObject();
    row.number = int(memberInteger(wire.value(u"number")).value_or(-1));
    const WireKind kind =
        wireKindOf(wire.value(u"type").toString(), memberText(wire.value(u"length")));
    row.varType = kind.kind;
    row.min = kind.min;
    row.max = kind.max;
    if (row.control == ControlFlag && view.contains(u"bit"))
        row.bit = int(memberInteger(view.value(u"bit")).value_or(-1));
    if (row.control == ControlString) {
        row.editMax = textLimit(wire.value(u"length"));
    } else if (row.control == ControlInteger) {
        // Needs the wire range set above: for a one-byte unsigned setting, a view with max 100
        // gets 100 and a view without max gets 255.
        row.editMin = viewLimit(view.value(u"min"), row.min);
        row.editMax = viewLimit(view.value(u"max"), row.max);
    }
    return row;
}

bool SettingRow::holdsValue() const
{
    return complete && (control == ControlString || control == ControlInteger ||
                        control == ControlFlag || control == ControlList);
}

bool SettingRow::isFlagBit() const
{
    return bit >= 0 && (varType == KindUInt8 || varType == KindUInt16 || varType == KindUInt32);
}

// The index is taken before the row is added, so it equals the new row's position. The returned
// reference, like the pointers from rowsOf(), holds only until the table is next changed, and a
// number changed through it is not indexed again.
SettingRow &SettingTable::append(const SettingRow &row)
{
    m_byNumber[row.number].append(m_rows.size());
    m_rows.append(row);
    return m_rows.last();
}

void SettingTable::clear()
{
    // The remembered bytes go too, or flag bits of the old description would leak into records
    // composed for the next one.
    m_rows.clear();
    m_byNumber.clear();
    m_read.clear();
}

QList<const SettingRow *> SettingTable::rowsOf(int number) const
{
    QList<const SettingRow *> rows;
    for (qsizetype index : m_byNumber.value(number))
        rows.append(&m_rows[index]);
    return rows;
}

QList<SettingValue> SettingTable::valuesOf(quint8 number, QByteArrayView data) const
{
    QList<SettingValue> values;
    for (const SettingRow *row : rowsOf(number)) {
        // The row is still listed, with an empty value, so the caller learns that the record named
        // it.
        if (!isKnownKind(row->varType)) {
            values.append({row, Variant()});
            continue;
        }
        const Variant value = decodeValue(row->varType, data);
        if (value.isEmpty())
            continue; // shorter than its kind: nothing in it can be trusted
        if (row->isFlagBit()) {
            const quint64 raw = quint64(*value.toInteger()) & 0xFFFFFFFF;
            // The test of the bit comes first because shifting a 64-bit value by 64 or more is
            // undefined; bits from 32 up read as 0. Raw value 10 gives 1 for bit 3 and 0 for bit
            // 2.
            values.append({row, Variant(quint8(row->bit < 32 && (raw >> row->bit) & 1))});
        } else {
            values.append({row, value});
        }
    }
    return values;
}

void SettingTable::rememberRead(quint8 number, const QByteArray &data)
{
    m_read.insert(number, data);
}

// Walks the rows in table order, gathering flag bits over an optional whole value. The last row
// with an editor decides the wire kind and whether anything is written.
std::optional<QByteArray> SettingTable::composeValue(int number, const EditorLookup &editor) const
{
    quint16 kind = 0;
    std::optional<EditorState> last;
    std::optional<Variant> plain;
    quint64 flagMask = 0;
    quint64 flagBits = 0;
    for (const SettingRow *row : rowsOf(number)) {
        const std::optional<EditorState> state = editor(*row);
        if (!state)
            continue;
        kind = row->varType;
        last = state;
        if (state->isFlag && row->bit >= 0) {
            // A bit past 63 adds an empty mask and so changes nothing.
            const quint64 bit = row->bit < 64 ? quint64(1) << row->bit : 0;
            flagMask |= bit;
            if (state->value.toInteger().value_or(0) != 0)
                flagBits |= bit;
        } else {
            plain = state->value; // replaces whatever the rows before gave
            flagMask = flagBits = 0;
        }
    }
    if (!last || !last->isSet || !isKnownKind(kind))
        return std::nullopt;

    Variant value;
    if (flagMask != 0) {
        // Bits without an editor keep what the device or the file last reported.
        const quint64 base = plain ? quint64(plain->toInteger().value_or(0))
                                   : unsignedBigEndian(m_read.value(quint8(number)));
        // With 12 last read and editors for bit 0 (on) and bit 2 (off), the mask is 5 and the bits
        // are 1: 12 without 5 is 8, and the result is 9.
        value = Variant(qint64((base & ~flagMask) | flagBits));
    } else if (plain) {
        value = *plain;
    }
    if (value.isEmptyOrNull())
        return std::nullopt;
    const std::optional<QByteArray> bytes = encodeValue(kind, value);
    // The length is counted in encoded bytes, and a password outside the limits drops its record
    // instead of being cut.
    if (bytes && kind == KindText && number == PasswordNumber &&
        (bytes->isEmpty() || bytes->size() > PasswordMaxLength))
        return std::nullopt;
    return bytes;
}

QByteArray SettingTable::compose(const EditorLookup &editor) const
{
    QList<int> numbers = m_byNumber.keys();
    // QHash returns its keys in no fixed order, so the ascending order of the image comes from
    // this sort.
    std::sort(numbers.begin(), numbers.end());
    QList<Record> records;
    for (int number : std::as_const(numbers)) {
        // A record holds its number in one byte; this also leaves out the rows filed under -1.
        if (number < 1 || number > 255)
            continue;
        if (const std::optional<QByteArray> bytes = composeValue(number, editor))
            records.append({quint8(number), *bytes});
    }
    // The qualifier is needed, since a plain compose would name this member function.
    return SettingsImage::compose(records);
}
