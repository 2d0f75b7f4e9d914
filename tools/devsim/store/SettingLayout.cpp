/*
 * Checks setting records by number and data length; the kind only decides which length rule
 * applies.
 */
#include "store/SettingLayout.h"

#include <algorithm>

bool SettingShape::fits(QByteArrayView data) const
{
    return kind == SettingsImage::KindText ? data.size() <= length : data.size() == length;
}

bool SettingLayout::accepts(const QList<SettingsImage::Record> &records) const
{
    return std::all_of(records.begin(), records.end(), [this](const SettingsImage::Record &record) {
        // One unknown number fails the whole list; an empty list passes.
        const auto shape = m_shapes.constFind(record.number);
        return shape != m_shapes.cend() && shape->fits(record.data);
    });
}
