#pragma once

#include "settings/SettingsImage.h"

#include <QByteArrayView>
#include <QMap>

// How a terminal stores one setting: its wire kind and its length in bytes, exact for a number
// and the most a text may take.
struct SettingShape
{
    quint16 kind = SettingsImage::KindText;
    int length = 0;

    bool fits(QByteArrayView data) const;
};

// The settings a terminal type knows, by number.
class SettingLayout
{
public:
    SettingLayout() = default;
    explicit SettingLayout(QMap<quint8, SettingShape> shapes)
        : m_shapes(std::move(shapes))
    {
    }

    // True when every record names a known setting and its data fits that setting's shape.
    bool accepts(const QList<SettingsImage::Record> &records) const;

private:
    QMap<quint8, SettingShape> m_shapes;
};
