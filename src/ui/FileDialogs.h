#pragma once

#include <QStringList>

class QWidget;

// The window's two file dialogs. Each offers the program's kinds of file and starts on the one
// asked for; a name typed without an extension gets that kind's.
namespace FileDialogs {

enum class SaveKind
{
    Log,
    Dump,
    Configuration,
    ReadableSettings,
    SettingsTable,
    Image,
    Samples,
    History
};
enum class OpenKind
{
    Configuration,
    Firmware,
    Other
};

// The kinds the dialogs offer, in `language`, in the order of the enumerations.
QStringList saveFilters(int language);
QStringList openFilters(int language);
// The path to save to, starting in the current folder with `proposedName`; empty on cancel.
QString askSave(QWidget *parent, SaveKind kind, const QString &proposedName, int language);
// The file to open, from the current folder; empty on cancel.
QString askOpen(QWidget *parent, OpenKind kind, int language);

} // namespace FileDialogs
