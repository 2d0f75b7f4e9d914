/*
 * Works out the per-user folders and holds the chosen data folder for the whole run;
 * initDataFolder must come before dataFolder, which returns an empty string until then.
 */
#include "core/Process.h"

#include <QDir>
#include <QStandardPaths>

namespace Process {

namespace {
QString chosenDataFolder;
}

QString applicationDataFolder()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : appData;
}

QString dataFolder()
{
    return chosenDataFolder;
}

void initDataFolder(const QString &overridePath)
{
    QString path = overridePath;
    if (path.isEmpty())
        path = QDir(applicationDataFolder()).filePath(QStringLiteral("Quorvel"));
    QDir().mkpath(path);
    // Stored as an absolute path, so a later change of working directory does not move it.
    chosenDataFolder = QDir::cleanPath(QDir(path).absolutePath()) + QDir::separator();
}

QString updateFolder()
{
    return QDir(applicationDataFolder()).filePath(QStringLiteral("Tarvessa")) + u'/';
}

QStringList languageNames()
{
    return {QStringLiteral("Русский"), QStringLiteral("English")};
}

} // namespace Process
