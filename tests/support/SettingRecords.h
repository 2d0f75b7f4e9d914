#pragma once

#include "core/Common.h"
#include "settings/SettingsImage.h"

// Records of a settings image, as a terminal reports them.
namespace SettingRecords {

inline SettingsImage::Record number(quint8 setting, quint16 kind, qint64 value)
{
    return {setting, *SettingsImage::encodeValue(kind, Variant(value))};
}

inline SettingsImage::Record text(quint8 setting, const QString &value)
{
    return {setting, toAnsi(value)};
}

} // namespace SettingRecords
