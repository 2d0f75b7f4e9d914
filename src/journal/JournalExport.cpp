/*
 * Turns journal contents into one JSON document and writes it to a file or to standard output.
 * run() opens the journal read-only, chooses the terminals and passes them to save(), which has
 * toJson() build the whole document in memory before it opens an output. Each terminal's entries
 * and states are queried while the document is built, so the journal must still be open then.
 * Missing hashes and sizes become JSON null.
 */
#include "journal/JournalExport.h"

#include "core/Common.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

namespace JournalExport {

namespace {

// Converted to UTC first, so the text ends in Z and does not depend on the time zone of the
// exporting machine.
QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// A default QJsonValue is null, which keeps an absent hash apart from a text; the bytes 0A FF give
// "0aff".
QJsonValue hexOrNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(bytes.toHex()));
}

QJsonValue idOrNull(qint64 id)
{
    return id == 0 ? QJsonValue() : QJsonValue(id);
}

// Kinds read from the file are cast unchecked, so a number outside the enum can arrive here; it
// gives an empty text.
QString kindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Read:
        return QStringLiteral("read");
    case EntryKind::Write:
        return QStringLiteral("write");
    case EntryKind::ConfigOpened:
        return QStringLiteral("configOpened");
    case EntryKind::ConfigSaved:
        return QStringLiteral("configSaved");
    case EntryKind::MemoryDownload:
        return QStringLiteral("memoryDownload");
    case EntryKind::FirmwareUpload:
        return QStringLiteral("firmwareUpload");
    }
    return QString();
}

// None leaves the switch to share the last return with a number outside the enum.
QString answerName(WriteAnswer answer)
{
    switch (answer) {
    case WriteAnswer::Saved:
        return QStringLiteral("saved");
    case WriteAnswer::Refused:
        return QStringLiteral("refused");
    case WriteAnswer::None:
        break;
    }
    return QStringLiteral("none");
}

QJsonObject changeJson(const SettingChange &change)
{
    QJsonObject object{{QStringLiteral("number"), change.number},
                       {QStringLiteral("alias"), change.alias},
                       {QStringLiteral("caption"), change.caption},
                       {QStringLiteral("before"), change.before},
                       {QStringLiteral("after"), change.after}};
    // PasswordMask sets both hashes together, so testing one is enough. Equal hashes mean the
    // password was the same before and after.
    if (!change.beforeHash.isEmpty()) {
        object.insert(QStringLiteral("beforeHash"), hexOrNull(change.beforeHash));
        object.insert(QStringLiteral("afterHash"), hexOrNull(change.afterHash));
    }
    return object;
}

QJsonObject terminalJson(const Journal &journal, const JournalTerminal &terminal)
{
    QJsonArray entries;
    for (const JournalEntry &entry : journal.history(terminal.id))
        entries.append(entryJson(entry));
    // Queried after the entries, so that a state stored along with an entry already listed is
    // found too while another program writes.
    QJsonArray states;
    for (const StoredState &state : journal.states(terminal.id))
        states.append(QJsonObject{{QStringLiteral("id"), state.id},
                                  {QStringLiteral("stored"), timeText(state.firstStored)},
                                  {QStringLiteral("sha256"), hexOrNull(state.sha256)},
                                  {QStringLiteral("image"), toBase64(state.image)}});
    const TerminalIdentity &identity = terminal.identity;
    return {{QStringLiteral("id"), terminal.id},
            {QStringLiteral("imei"), identity.imei},
            {QStringLiteral("name"), identity.name},
            {QStringLiteral("port"), identity.port},
            {QStringLiteral("type"), identity.deviceType},
            {QStringLiteral("softwareVersion"), identity.softwareVersion},
            {QStringLiteral("firstSeen"), timeText(terminal.firstSeen)},
            {QStringLiteral("lastSeen"), timeText(terminal.lastSeen)},
            {QStringLiteral("entries"), entries},
            {QStringLiteral("states"), states}};
}

} // namespace

QJsonObject entryJson(const JournalEntry &entry)
{
    QJsonObject object{{QStringLiteral("id"), entry.id},
                       {QStringLiteral("time"), timeText(entry.time)},
                       {QStringLiteral("kind"), kindName(entry.kind)},
                       {QStringLiteral("user"), entry.user},
                       {QStringLiteral("machine"), entry.machine},
                       {QStringLiteral("softwareVersion"), entry.softwareVersion}};
    switch (entry.kind) {
    case EntryKind::Read:
        object.insert(QStringLiteral("stateId"), entry.stateId);
        object.insert(QStringLiteral("passwordHash"), hexOrNull(entry.passwordHash));
        break;
    case EntryKind::Write: {
        QJsonArray changes;
        for (const SettingChange &change : entry.changes)
            changes.append(changeJson(change));
        // The id is 0 when no state before the write was stored; null keeps a script from looking
        // for a state 0.
        object.insert(QStringLiteral("beforeStateId"), idOrNull(entry.stateId));
        object.insert(QStringLiteral("answer"), answerName(entry.answer));
        object.insert(QStringLiteral("answerText"), entry.answerText);
        object.insert(QStringLiteral("changes"), changes);
        break;
    }
    // The file kinds, and any kind number unknown here: entryOf() fills entry.file for the same
    // set, everything but Read and Write.
    default:
        object.insert(QStringLiteral("path"), entry.file.path);
        // A size of -1 stands for no file and becomes null, while an empty file keeps its 0.
        object.insert(QStringLiteral("size"),
                      entry.file.size < 0 ? QJsonValue() : QJsonValue(entry.file.size));
        object.insert(QStringLiteral("sha256"), hexOrNull(entry.file.sha256));
        object.insert(QStringLiteral("result"), entry.file.result);
        break;
    }
    return object;
}

QJsonObject toJson(const Journal &journal, const QList<JournalTerminal> &terminals)
{
    QJsonArray list;
    for (const JournalTerminal &terminal : terminals)
        list.append(terminalJson(journal, terminal));
    return {{QStringLiteral("journal"), journal.path()},
            {QStringLiteral("exported"), timeText(QDateTime::currentDateTimeUtc())},
            {QStringLiteral("terminals"), list}};
}

bool save(const Journal &journal, const QList<JournalTerminal> &terminals, const QString &path)
{
    const QByteArray json = QJsonDocument(toJson(journal, terminals)).toJson();
    if (path == u"-") {
        QFile out;
        // QFile does not close a handle it was given, so stdout stays open after the return.
        return out.open(stdout, QIODevice::WriteOnly) && out.write(json) == json.size();
    }
    // QSaveFile writes to a temporary file, which commit() puts in the place of `path`. A failed
    // open or a short write skips commit(), and a file already there stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit();
}

Status run(const Request &request, QTextStream &err)
{
    Journal journal;
    const QString path =
        request.journalPath.isEmpty() ? Journal::defaultPath() : request.journalPath;
    if (!journal.open(path, Journal::Access::ReadOnly)) {
        err << journal.errorText() << Qt::endl;
        return Failed;
    }
    QList<JournalTerminal> terminals;
    // Only the IMEI is needed, since key() then ignores name and port: IMEI 123 is looked up as
    // "imei:123". A terminal that has told no IMEI can be exported only along with all the others.
    TerminalIdentity wanted;
    wanted.imei = request.imei;
    // A journal without terminals is no error: the export then holds an empty "terminals" array.
    if (request.imei.isEmpty()) {
        terminals = journal.terminals();
    } else if (const auto terminal = journal.terminal(wanted); terminal) {
        terminals = {*terminal};
    } else {
        err << QStringLiteral("The journal %1 holds no terminal with IMEI %2")
                   .arg(journal.path(), request.imei)
            << Qt::endl;
        return Failed;
    }
    if (!save(journal, terminals, request.outputPath)) {
        err << QStringLiteral("Cannot write %1").arg(request.outputPath) << Qt::endl;
        return Failed;
    }
    return Written;
}

} // namespace JournalExport
