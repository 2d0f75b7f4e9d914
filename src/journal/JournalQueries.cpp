// The journal looked back at: terminals, a terminal's history, its states.
#include "journal/Journal.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// Stored times are milliseconds since the epoch, so 1500 is one and a half seconds after it, in
// UTC.
QDateTime timeOf(const QVariant &msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs.toLongLong(), Qt::UTC);
}

// Shared by the queries that terminalOf() reads. It takes the columns by position, so a change of
// order here needs the same change there.
const QString terminalColumns = QStringLiteral(
    "id, imei, name, port, device_type, software_version, first_seen, last_seen FROM terminals");

// Columns 1 to 5 fill TerminalIdentity in the order its fields are declared.
JournalTerminal terminalOf(const QSqlQuery &query)
{
    return {query.value(0).toLongLong(),
            {query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
             query.value(4).toString(), query.value(5).toString()},
            timeOf(query.value(6)),
            timeOf(query.value(7))};
}

// stateOf() reads these columns by position, in this order.
const QString stateColumns =
    QStringLiteral("id, terminal_id, image, sha256, first_stored FROM states");

StoredState stateOf(const QSqlQuery &query)
{
    return {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toByteArray(),
            query.value(3).toByteArray(), timeOf(query.value(4))};
}

// Expects the column order of the SELECT in history(). A NULL state_id or answer reads as 0, which
// means no state and WriteAnswer::None. The changes stay empty here; history() adds them from a
// second query.
JournalEntry entryOf(const QSqlQuery &query)
{
    JournalEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.kind = EntryKind(query.value(1).toInt());
    entry.time = timeOf(query.value(2));
    entry.user = query.value(3).toString();
    entry.machine = query.value(4).toString();
    entry.softwareVersion = query.value(5).toString();
    entry.stateId = query.value(6).toLongLong();
    entry.passwordHash = query.value(7).toByteArray();
    entry.answer = WriteAnswer(query.value(8).toInt());
    entry.answerText = query.value(9).toString();
    // For reads and writes `file` keeps its defaults, ConfigSaved and size -1, so look at
    // entry.kind before using it.
    if (entry.kind != EntryKind::Read && entry.kind != EntryKind::Write)
        entry.file = {entry.kind, query.value(10).toString(), query.value(11).toLongLong(),
                      query.value(12).toByteArray(), query.value(13).toString()};
    return entry;
}

// Starts at column 1: column 0 is the entry's id, by which history() finds the write the change
// belongs to.
SettingChange changeOf(const QSqlQuery &query)
{
    return {query.value(1).toInt(),      query.value(2).toString(), query.value(3).toString(),
            query.value(4).toString(),   query.value(5).toString(), query.value(6).toByteArray(),
            query.value(7).toByteArray()};
}

} // namespace

// The terminal seen last comes first, the id settling equal times. A closed journal or a failed
// query gives an empty list, just as a journal without terminals does.
QList<JournalTerminal> Journal::terminals() const
{
    if (!isOpen())
        return {};
    QList<JournalTerminal> terminals;
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT " + terminalColumns + u" ORDER BY last_seen DESC, id DESC"))
        return terminals;
    while (query.next())
        terminals.append(terminalOf(query));
    return terminals;
}

// The key column is UNIQUE, so one row at most matches. Without an IMEI, port COM3 and name A are
// looked up as "port:COM3|A"; such a terminal is not found by its name alone.
std::optional<JournalTerminal> Journal::terminal(const TerminalIdentity &identity) const
{
    if (!isOpen())
        return {};
    QSqlQuery query(m_database);
    query.prepare(u"SELECT " + terminalColumns + u" WHERE key = ?");
    query.addBindValue(identity.key());
    if (!query.exec() || !query.next())
        return std::nullopt;
    return terminalOf(query);
}

// Runs two queries, one for the entries and one for the changes of all their writes, rather than
// one more query per write. If the second fails, the entries are still returned, their writes
// without changes.
QList<JournalEntry> Journal::history(qint64 terminalId) const
{
    if (!isOpen())
        return {};
    QList<JournalEntry> entries;
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT id, kind, time, user_name, machine_name, software_version, state_id,"
        " password_hash, answer, answer_text, path, size, sha256, result FROM entries"
        " WHERE terminal_id = ? ORDER BY time DESC, id DESC"));
    query.addBindValue(terminalId);
    if (!query.exec())
        return entries;
    // Indexes rather than pointers, because appending to the list may move its elements.
    QHash<qint64, qsizetype> writes; // entry id -> index
    while (query.next()) {
        entries.append(entryOf(query));
        if (entries.last().kind == EntryKind::Write)
            writes.insert(entries.last().id, entries.size() - 1);
    }
    if (writes.isEmpty())
        return entries;
    // The same query object can be prepared again since the loop above has read its last row.
    // Ordering by position keeps the changes of a write in their recorded order.
    query.prepare(QStringLiteral(
        "SELECT c.entry_id, c.number, c.alias, c.caption, c.before, c.after, c.before_hash,"
        " c.after_hash FROM changes c JOIN entries e ON e.id = c.entry_id"
        " WHERE e.terminal_id = ? AND e.kind = ? ORDER BY c.entry_id, c.position"));
    query.addBindValue(terminalId);
    query.addBindValue(int(EntryKind::Write));
    if (!query.exec())
        return entries;
    while (query.next()) {
        // A write recorded since the entries were read is not among them.
        if (const auto write = writes.constFind(query.value(0).toLongLong());
            write != writes.cend())
            entries[*write].changes.append(changeOf(query));
    }
    return entries;
}

// An unknown id, a failed query and a closed journal all give no state.
std::optional<StoredState> Journal::state(qint64 stateId) const
{
    if (!isOpen())
        return {};
    QSqlQuery query(m_database);
    query.prepare(u"SELECT " + stateColumns + u" WHERE id = ?");
    query.addBindValue(stateId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return stateOf(query);
}

QList<StoredState> Journal::states(qint64 terminalId) const
{
    if (!isOpen())
        return {};
    QList<StoredState> states;
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    // Ordering by id gives oldest first, as SQLite gives a new row the largest id plus one.
    query.prepare(u"SELECT " + stateColumns + u" WHERE terminal_id = ? ORDER BY id");
    query.addBindValue(terminalId);
    if (!query.exec())
        return states;
    while (query.next())
        states.append(stateOf(query));
    return states;
}
