/*
 * Replaces the device password by its keyed hash, in whole settings images and in single changes,
 * before either is stored.
 */
#include "journal/PasswordMask.h"

#include "core/Common.h"
#include "core/SettingsImageRecords.h"

#include <QMessageAuthenticationCode>

#include <algorithm>

PasswordMask::PasswordMask(const QByteArray &salt)
    : m_salt(salt)
{
}

PasswordMask::MaskedImage PasswordMask::mask(QByteArrayView image) const
{
    QList<SettingsImage::Record> records = SettingsImage::parse(image);
    const auto isPassword = [](const SettingsImage::Record &record) {
        return record.number == PasswordSetting;
    };
    MaskedImage masked;
    if (const auto password = std::find_if(records.cbegin(), records.cend(), isPassword);
        password != records.cend())
        masked.passwordHash = hash(password->data);
    // Removed only after the hash is taken from the record's data. All records with the number go,
    // though only the first is hashed.
    records.removeIf(isPassword);
    masked.image = SettingsImage::compose(records);
    return masked;
}

SettingChange PasswordMask::mask(SettingChange change) const
{
    if (change.number != PasswordSetting)
        return change;
    // Both hashes must be taken before the texts are overwritten below.
    change.beforeHash = hash(toAnsi(change.before));
    change.afterHash = hash(toAnsi(change.after));
    change.before = change.after = maskText();
    return change;
}

// HMAC-SHA-256 gives 32 bytes even for an empty secret, so an empty hash can stand for no password
// record.
QByteArray PasswordMask::hash(QByteArrayView secret) const
{
    return QMessageAuthenticationCode::hash(secret.toByteArray(), m_salt,
                                            QCryptographicHash::Sha256);
}

QString PasswordMask::maskText()
{
    return QStringLiteral("••••••");
}
