/*
 * Turns one setting's value into the bytes of its wire kind and back. Both directions take a
 * number's width from numericLength and put the high byte first, so a kind added there also needs
 * its case in decodeValue's last switch, whose default yields an unsigned 32-bit value.
 */
#include "settings/SettingsImage.h"

#include "core/Common.h"

namespace SettingsImage {

namespace {

int numericLength(quint16 kind)
{
    switch (kind) {
    case KindInt8:
    case KindUInt8:
        return 1;
    case KindInt16:
    case KindUInt16:
        return 2;
    case KindInt32:
    case KindUInt32:
        return 4;
    default:
        return 0;
    }
}

QByteArray bigEndian(quint32 value, int length)
{
    QByteArray bytes(length, '\0');
    for (int i = length - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

} // namespace

bool isKnownKind(quint16 kind)
{
    return kind == KindText || numericLength(kind) > 0;
}

std::optional<QByteArray> encodeValue(quint16 kind, const Variant &value)
{
    if (kind == KindText) {
        QByteArray text = toAnsi(value.toString());
        // Cut after the conversion, so the limit counts bytes.
        text.truncate(255);
        return text;
    }
    const int length = numericLength(kind);
    if (length == 0)
        return std::nullopt;
    const auto number = value.toInteger();
    if (!number)
        return std::nullopt;
    // -2 as KindInt16 becomes 0xFFFFFFFE, of which the low two bytes FF FE go out.
    return bigEndian(quint32(*number), length);
}

Variant decodeValue(quint16 kind, QByteArrayView data)
{
    if (kind == KindText)
        return fromAnsi(data);
    const int length = numericLength(kind);
    if (length == 0 || data.size() < length)
        return Variant();
    quint32 raw = 0;
    for (int i = 0; i < length; ++i)
        raw = (raw << 8) | quint8(data[i]);
    // The cast to the kind's own width restores the sign: raw 0xFFFE is -2 as KindInt16 and 65534
    // as KindUInt16.
    switch (kind) {
    case KindInt8:
        return Variant(qint8(raw));
    case KindUInt8:
        return Variant(quint8(raw));
    case KindInt16:
        return Variant(qint16(raw));
    case KindUInt16:
        return Variant(quint16(raw));
    case KindInt32:
        return Variant(qint32(raw));
    default:
        return Variant(raw);
    }
}

} // namespace SettingsImage
