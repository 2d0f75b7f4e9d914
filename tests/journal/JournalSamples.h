#pragma once

#include "core/SettingsImageRecords.h"
#include "journal/JournalTypes.h"

#include <QtEndian>

// Terminals, settings images and changes for the journal's tests and benchmark.
namespace JournalSamples {

inline TerminalIdentity terminal(const QString &imei)
{
    TerminalIdentity identity;
    identity.imei = imei;
    identity.name = QStringLiteral("Tracker ") + imei.right(4);
    identity.port = QStringLiteral("/dev/ttyACM0");
    identity.deviceType = QStringLiteral("206");
    identity.softwareVersion = QStringLiteral("2.5.1");
    return identity;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An image of about a terminal's size (some 400 bytes): `counter` in setting 2, an APN text, the
// password record when one is given, and sixty numbers.
inline QByteArray image(quint32 counter, const QByteArray &password = QByteArray())
{
    QList<SettingsImage::Record> records{{2, bigEndian(counter)}};
    if (!password.isEmpty())
        records.append({5, password});
    records.append({10, QByteArrayLiteral("internet.example")});
    for (quint8 number = 20; number < 80; ++number)
        records.append({number, bigEndian(number * 1000u)});
    return SettingsImage::compose(records);
}

// The value of setting 2 in an image, as image() put it there.
inline std::optional<quint32> counterOf(const QByteArray &image)
{
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        if (record.number == 2 && record.data.size() == 4)
            return qFromBigEndian<quint32>(record.data.constData());
    }
    return std::nullopt;
}

// `count` changes, each caption starting with `tag`.
inline QList<SettingChange> changes(const QString &tag, int count)
{
    QList<SettingChange> list;
    for (int i = 0; i < count; ++i) {
        SettingChange change;
        change.number = 20 + i;
        change.alias = QStringLiteral("value%1").arg(change.number);
        change.caption = QStringLiteral("%1 %2").arg(tag).arg(i);
        change.before = QString::number(i);
        change.after = QString::number(i + 1);
        list.append(change);
    }
    return list;
}

} // namespace JournalSamples
