#pragma once

#include "core/Common.h"

#include <QDate>
#include <QString>
#include <QStringList>

// State that lives beside the main window for the whole run.
namespace Process {

// The build date the program reports as its version.
inline QDate buildDate()
{
    return QDate(2023, 8, 9);
}
// " [yymmdd]", as the caption shows it.
inline QString buildStamp()
{
    return buildDate().toString(QStringLiteral(" '['yyMMdd']'"));
}

// The user's application-data folder: APPDATA where it is set (as Windows sets it), else the
// XDG data home.
QString applicationDataFolder();
// Where downloaded descriptions live; created at start. Ends in a separator.
QString dataFolder();
// Chooses and creates the data folder: `overridePath` when given, else the application-data
// folder's Quorvel.
void initDataFolder(const QString &overridePath);
// Where a downloaded program is kept: the application-data folder's Tarvessa. Ends in a
// separator; created when a download starts.
QString updateFolder();

// Names of the two languages, in index order.
QStringList languageNames();

} // namespace Process
