/*
 * Names the file a program download is saved to and checks its SHA-256 against the published one.
 */
#include "update/ProgramInstall.h"

#include "core/Process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace ProgramInstall {

Check checkSha256(const QString &path, const QByteArray &publishedHex)
{
    if (publishedHex.isEmpty())
        return Check::Unpublished;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read to the end counts as Differs, the same as one with
    // another hash.
    const bool read = file.open(QIODevice::ReadOnly) && hash.addData(&file);
    return read && hash.result().toHex() == publishedHex.toLower() ? Check::Matches
                                                                   : Check::Differs;
}

QString downloadPath()
{
    return Process::updateFolder() + QStringLiteral("update_") +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace ProgramInstall
