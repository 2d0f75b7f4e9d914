#pragma once

#include "settings/SettingsImage.h"
#include "store/SettingLayout.h"

#include <QByteArray>
#include <QMap>

#include <optional>

// The settings a simulated terminal holds: raw record data keyed by setting number, exactly
// what the settings image carries. Setting 5 is the device password.
class SettingsStore
{
public:
    static constexpr quint8 PasswordNumber = 5;

    SettingsStore() = default;
    explicit SettingsStore(const QList<SettingsImage::Record> &records) { apply(records); }

    QByteArray value(quint8 number) const { return m_values.value(number); }
    bool contains(quint8 number) const { return m_values.contains(number); }
    QByteArray password() const { return value(PasswordNumber); }
    void setPassword(const QByteArray &password) { m_values.insert(PasswordNumber, password); }

    // From now on an image is taken only when the layout accepts all of its records.
    void acceptOnly(SettingLayout layout) { m_layout = std::move(layout); }

    // Every setting, in ascending number.
    QByteArray image() const;
    // Takes over the records of an image whose header checks out; false leaves all unchanged.
    bool applyImage(QByteArrayView image);
    // The same for an image in Base64, as terminals receive it and .cfg files hold it.
    bool applyBase64Image(const QByteArray &base64);
    void apply(const QList<SettingsImage::Record> &records);

private:
    QMap<quint8, QByteArray> m_values;
    std::optional<SettingLayout> m_layout;
};
