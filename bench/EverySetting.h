/*
 * Encodes one sample value for each usable setting number in the table and composes the results
 * into a single image.
 */
#pragma once

#include "settings/SettingsImage.h"
#include "settings/SettingTable.h"

#include <QMap>

// A settings image that reports every setting of `table` with a value of its kind.
inline QByteArray everySetting(const TSettingTable &table)
{
    // Keyed by number, so records come out in ascending order and a repeated number keeps its last
    // row.
    QMap<quint8, QByteArray> values;
    for (const TSetting &row : table.Rows()) {
        // The key is a quint8: 256 would wrap to 0.
        if (row.Number < 1 || row.Number > 255 || !SettingsImage::isKnownKind(row.VarType))
            continue;
        const Variant value = row.VarType == SettingsImage::KindText
                                  ? Variant(QStringLiteral("470913"))
                                  : Variant(qint64(1));
        values.insert(quint8(row.Number), *SettingsImage::encodeValue(row.VarType, value));
    }
    QList<SettingsImage::Record> records;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        records.append({it.key(), it.value()});
    return SettingsImage::compose(records);
}
