#pragma once

#include <QByteArray>
#include <QString>

// Where the settings a terminal holds are kept before a write replaces them: the journal, when
// the program keeps one. The settings page asks it before every Apply.
class SettingsBackup
{
public:
    virtual ~SettingsBackup() = default;

    // Keeps `image`, the current terminal's settings as read; false, with `reason` saying why
    // in the window's language, when they could not be kept.
    virtual bool keep(const QByteArray &image, QString *reason) = 0;
};
