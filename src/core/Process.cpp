#include "core/Process.h"

#include <QDir>
#include <QStandardPaths>

namespace Process {

namespace {
QString chosenDataFolder;
}

QString dataFolder()
{
    return chosenDataFolder;
}

void initDataFolder(const QString &overridePath)
{
    QString path = overridePath;
    if (path.isEmpty()) {
        const QString appData = qEnvironmentVariable("APPDATA");
        const QString base =
            appData.isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                : appData;
        path = QDir(base).filePath(QStringLiteral("Quorvel"));
    }
    QDir().mkpath(path);
    chosenDataFolder = QDir::cleanPath(QDir(path).absolutePath()) + QDir::separator();
}

QStringList languageNames()
{
    return {QStringLiteral("Русский"), QStringLiteral("English")};
}

} // namespace Process
