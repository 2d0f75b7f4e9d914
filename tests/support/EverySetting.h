/*
 * Gives each usable table row a simple encoded value and composes the results into one image.
 */
#pragma once

#include "settings/SettingsImage.h"
#include "settings/SettingTable.h"

#include <QMap>

// A settings image that reports every setting of `table` with a value of its kind.
inline QByteArray everySetting(const SettingTable &table)
{
    // Keyed by number, so a repeated number keeps its last row and the records come out in
    // ascending order.
    QMap<quint8, QByteArray> values;
    for (const SettingRow &row : table.rows()) {
        // The range check protects the quint8 key, where 256 would wrap to 0.
        if (row.number < 1 || row.number > 255 || !SettingsImage::isKnownKind(row.varType))
            continue;
        const Variant value = row.varType == SettingsImage::KindText
                                  ? Variant(QStringLiteral("470913"))
                                  : Variant(qint64(1));
        values.insert(quint8(row.number), *SettingsImage::encodeValue(row.varType, value));
    }
    QList<SettingsImage::Record> records;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        records.append({it.key(), it.value()});
    return SettingsImage::compose(records);
}
