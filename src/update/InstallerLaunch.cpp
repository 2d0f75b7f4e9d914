// The one call of the program update that differs by platform.
#include "update/ProgramInstall.h"

#ifdef Q_OS_WIN
#include <QProcess>
#endif

bool ProgramInstall::startInstaller(const QString &path)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(path, {});
#else
    // Elsewhere the new version is installed the platform's way (a package): it is only kept.
    Q_UNUSED(path)
    return false;
#endif
}
