#pragma once

#include "core/SettingsImageRecords.h"
#include "core/Variant.h"

#include <QByteArray>

// The binary form in which settings travel to and from a terminal and live in .cfg files: the
// records of core/SettingsImageRecords.h, each holding one setting's value in the form of its
// wire kind (numbers big-endian).
namespace SettingsImage {

// Wire kinds of a setting value.
enum Kind : quint16
{
    KindInt16 = 2,
    KindInt32 = 3,
    KindInt8 = 16,
    KindUInt8 = 17,
    KindUInt16 = 18,
    KindUInt32 = 19,
    KindText = 256,
};

bool isKnownKind(quint16 kind);

// Value bytes of `value` in `kind`; nullopt when the value does not fit the kind's form
// (a text where a number is needed) or the kind is unknown. Texts go out in Windows-1251.
std::optional<QByteArray> encodeValue(quint16 kind, const Variant &value);
// The value of `data` read as `kind`; Empty when the kind is unknown or the data too short.
// Texts come in Windows-1251, so that a text read and written back keeps its bytes.
Variant decodeValue(quint16 kind, QByteArrayView data);

} // namespace SettingsImage
