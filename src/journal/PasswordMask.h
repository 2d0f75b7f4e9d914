#pragma once

#include "journal/JournalTypes.h"

#include <QByteArray>
#include <QByteArrayView>

// Keeps the device password out of what the journal stores: its record leaves a settings image
// and its texts in a change give way to a mask. A hash keyed with the journal's own salt stays
// instead, so that two hashes tell whether the password changed. Device passwords are short:
// whoever has the journal file, salt and all, can find one from its hash; an export carries no
// salt.
class PasswordMask
{
public:
    // The setting number of the device password, in every device family.
    static constexpr quint8 PasswordSetting = 5;

    explicit PasswordMask(const QByteArray &salt = QByteArray());

    struct MaskedImage
    {
        QByteArray image;        // the records without the password's, under a header of its own
        QByteArray passwordHash; // empty when the image holds no password
    };
    MaskedImage mask(QByteArrayView image) const;
    SettingChange mask(SettingChange change) const;
    QByteArray hash(QByteArrayView secret) const;

    // What a masked text reads.
    static QString maskText();

private:
    QByteArray m_salt;
};
