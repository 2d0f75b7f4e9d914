#include "journal/JournalTypes.h"

#include "core/SafeFile.h"

#include <QCryptographicHash>
#include <QFile>

QString TerminalIdentity::key() const
{
    if (!imei.isEmpty())
        return u"imei:" + imei;
    return u"port:" + port + u'|' + name;
}

FileEvent FileEvent::describe(EntryKind kind, const QString &path, const QString &result)
{
    FileEvent event{kind, path, -1, {}, result};
    // Only a regular file, opened without waiting: a path that became a pipe is not read.
    QString error;
    const std::unique_ptr<QFile> file = SafeFile::openRegular(path, SafeFile::CaptureCap, &error);
    if (!file)
        return event;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (hash.addData(file.get())) {
        event.size = file->size();
        event.sha256 = hash.result();
    }
    return event;
}
