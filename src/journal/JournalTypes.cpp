#include "journal/JournalTypes.h"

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return event;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (hash.addData(&file)) {
        event.size = file.size();
        event.sha256 = hash.result();
    }
    return event;
}
