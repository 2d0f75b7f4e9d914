/*
 * Records reads, settings writes, their answers and file events of terminals in a SQLite database.
 * open() makes the connection; prepare() checks the schema, loads the password salt and, for a
 * writable journal, prepares the statements. The record methods hand their work to write(), which
 * runs it as one transaction, so an entry is stored together with its terminal, state and changes
 * or not at all. The work's statements go through run(), which keeps the error until write() has
 * rolled back and passes it to fail().
 */
#include "journal/Journal.h"

#include "core/Process.h"
#include "journal/JournalSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// SQLite's primary result codes that tell why a statement failed.
enum SqliteCode
{
    SqlitePermission = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
};

Journal::Failure failureOf(const QSqlError &error)
{
    // An extended SQLite code carries the primary code in its low byte: 517 & 0xFF is 5, which
    // gives Busy. A code that is no number becomes 0 and ends as WriteFailed.
    switch (error.nativeErrorCode().toInt() & 0xFF) {
    case SqliteBusy:
    case SqliteLocked:
        return Journal::Failure::Busy;
    case SqliteReadOnly:
        return Journal::Failure::ReadOnly;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return Journal::Failure::NotAJournal;
    case SqlitePermission:
    case SqliteCantOpen:
        return Journal::Failure::CannotOpen;
    default:
        return Journal::Failure::WriteFailed;
    }
}

QString describe(Journal::Failure failure, const QString &path)
{
    switch (failure) {
    case Journal::Failure::None:
        return QString();
    case Journal::Failure::CannotOpen:
        return QStringLiteral("The journal %1 cannot be opened").arg(path);
    case Journal::Failure::ReadOnly:
        return QStringLiteral("The journal %1 is read-only: nothing is recorded").arg(path);
    case Journal::Failure::NotAJournal:
        return QStringLiteral("%1 is no journal or is damaged: nothing is recorded").arg(path);
    case Journal::Failure::NewerVersion:
        return QStringLiteral("The journal %1 was written by a newer version of the program: "
                              "nothing is recorded")
            .arg(path);
    case Journal::Failure::Busy:
        return QStringLiteral("The journal %1 is held by another program: the entry was not "
                              "recorded")
            .arg(path);
    case Journal::Failure::WriteFailed:
        return QStringLiteral("The journal %1 could not be written: the entry was not recorded")
            .arg(path);
    }
    return QString();
}

// The user the program runs as: from the environment, else (a service, sudo) from the system.
QString operatorName()
{
    for (const char *variable : {"USER", "USERNAME", "LOGNAME"}) {
        if (const QString user = qEnvironmentVariable(variable); !user.isEmpty())
            return user;
    }
    // getpwuid() gives null for a user id without an account; the name is then a null string,
    // which text() stores as ''.
    const passwd *account = getpwuid(geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

// Qt binds a null string as NULL.
QVariant text(const QString &value)
{
    // A null string is stored as '', which the terminal upsert takes for "not told".
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant nullable(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

QVariant nullable(qint64 id)
{
    // SQLite numbers rows from 1 by default, so 0 can stand for "no row" and is stored as NULL.
    return id == 0 ? QVariant() : QVariant(id);
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

JournalEntry entryNow(EntryKind kind)
{
    JournalEntry entry;
    entry.kind = kind;
    entry.time = QDateTime::currentDateTimeUtc();
    return entry;
}

} // namespace

// The statements an entry runs, prepared once.
struct Journal::Statements
{
    explicit Statements(const QSqlDatabase &database)
        : upsertTerminal(database)
        , findState(database)
        , insertState(database)
        , insertEntry(database)
        , insertChange(database)
        , latestRead(database)
        , updateAnswer(database)
    {
    }

    bool prepare()
    {
        // If a terminal stored as "Truck 7" comes with the name '', nullif() makes it NULL and
        // coalesce() keeps "Truck 7"; any other name replaces it. imei and first_seen stay as
        // first inserted. RETURNING yields the id of a new and of a known terminal alike. Values
        // are bound by position, so the columns here and the addBindValue() calls must change
        // together. The chain stops at the first statement that cannot be prepared.
        return upsertTerminal.prepare(QStringLiteral(
                   "INSERT INTO terminals (key, imei, name, port, device_type, software_version,"
                   " first_seen, last_seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                   // What the terminal has not told (yet) is kept as it was.
                   " ON CONFLICT (key) DO UPDATE"
                   " SET name = coalesce(nullif(excluded.name, ''), name),"
                   " port = coalesce(nullif(excluded.port, ''), port),"
                   " device_type = coalesce(nullif(excluded.device_type, ''), device_type),"
                   " software_version ="
                   " coalesce(nullif(excluded.software_version, ''), software_version),"
                   " last_seen = excluded.last_seen RETURNING id")) &&
               findState.prepare(
                   QStringLiteral("SELECT id FROM states WHERE terminal_id = ? AND sha256 = ?")) &&
               insertState.prepare(
                   QStringLiteral("INSERT INTO states (terminal_id, sha256, image, first_stored)"
                                  " VALUES (?, ?, ?, ?)")) &&
               insertEntry.prepare(QStringLiteral(
                   "INSERT INTO entries (terminal_id, time, kind, user_name, machine_name,"
                   " software_version, state_id, password_hash, answer, answer_text, path, size,"
                   " sha256, result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
               insertChange.prepare(QStringLiteral(
                   "INSERT INTO changes (entry_id, position, number, alias, caption, before,"
                   " after, before_hash, after_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
               latestRead.prepare(QStringLiteral(
                   "SELECT s.sha256, e.password_hash FROM entries e"
                   " JOIN states s ON s.id = e.state_id"
                   " WHERE e.terminal_id = ? AND e.kind = ? ORDER BY e.time DESC, e.id DESC"
                   " LIMIT 1")) &&
               updateAnswer.prepare(QStringLiteral(
                   "UPDATE entries SET answer = ?, answer_text = ? WHERE id = ? AND kind = ?"));
    }

    QSqlQuery upsertTerminal;
    QSqlQuery findState;
    QSqlQuery insertState;
    QSqlQuery insertEntry;
    QSqlQuery insertChange;
    QSqlQuery latestRead;
    QSqlQuery updateAnswer;
};

Journal::Journal(QObject *parent)
    : QObject(parent)
    , m_user(operatorName())
    , m_machine(QSysInfo::machineHostName())
{
}

Journal::~Journal()
{
    close();
}

QString Journal::defaultPath()
{
    return Process::dataFolder() + QStringLiteral("journal.sqlite");
}

bool Journal::open(const QString &path, Access access, int busyTimeoutMs)
{
    close();
    m_path = QDir::cleanPath(path);
    // The object's address keeps the name unique among live journals; addDatabase() would replace
    // a connection of the same name.
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                           QStringLiteral("journal-%1").arg(quintptr(this)));
    // How long a statement waits for another connection's lock before it ends as Busy.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_database.setConnectOptions(options);
    m_database.setDatabaseName(m_path);
    std::optional<Problem> problem;
    if (!m_database.isValid())
        problem = {Failure::CannotOpen,
                   QSqlError(QStringLiteral("Qt's SQLite driver is missing (libqt6sql6-sqlite)"))};
    else if (!m_database.open())
        problem = {Failure::CannotOpen, m_database.lastError()};
    else
        problem = prepare(access);
    if (!problem)
        return true;
    // `problem` has its own copy of the error, so the connection can go first; m_path outlives
    // close() and still appears in the message.
    close();
    return fail(problem->failure, problem->error);
}

std::optional<Journal::Problem> Journal::prepare(Access access)
{
    QSqlQuery query(m_database);
    if (access == Access::ReadWrite) {
        // WAL: readers and one writer at once, and a killed writer leaves only its own
        // transaction undone. A commit is in the file when it returns; on the disk only when a
        // backup asks for it (Sync::ToDisk) or the system writes it out.
        for (const QString &pragma : {QStringLiteral("PRAGMA journal_mode = WAL"),
                                      QStringLiteral("PRAGMA synchronous = NORMAL"),
                                      QStringLiteral("PRAGMA foreign_keys = ON")}) {
            // SQLite opens a file without reading it, so a file that is no database shows up here,
            // as code 26, and becomes NotAJournal.
            if (!query.exec(pragma))
                return Problem{failureOf(query.lastError()), query.lastError()};
        }
        const JournalSchema::Outcome outcome = JournalSchema::migrate(m_database);
        if (outcome.status == JournalSchema::Outcome::Newer)
            return Problem{Failure::NewerVersion, QSqlError()};
        if (outcome.status == JournalSchema::Outcome::Failed)
            return Problem{failureOf(outcome.error), outcome.error};
    } else {
        // A read-only connection cannot migrate, so the version must equal the number of steps:
        // with 3 steps, 4 is NewerVersion and 2 is NotAJournal.
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return Problem{failureOf(query.lastError()), query.lastError()};
        const int version = query.value(0).toInt();
        if (version > JournalSchema::steps().size())
            return Problem{Failure::NewerVersion, QSqlError()};
        if (version < JournalSchema::steps().size())
            return Problem{Failure::NotAJournal, QSqlError()};
    }
    // The salt is stored in the journal, so that hashes made now can be compared with those of
    // earlier sessions, as latestReadHolds() does.
    const std::optional<QByteArray> salt = readSalt();
    if (!salt)
        return Problem{Failure::NotAJournal, m_database.lastError()};
    m_mask = PasswordMask(*salt);
    if (access == Access::ReadWrite) {
        // Only a writable journal gets statements, and write() relies on that. They name the
        // migrated tables, so they cannot be prepared before the migration.
        m_statements = std::make_unique<Statements>(m_database);
        if (!m_statements->prepare())
            return Problem{Failure::NotAJournal, m_database.lastError()};
    }
    return std::nullopt;
}

std::optional<QByteArray> Journal::readSalt() const
{
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE name = 'password_salt'")) ||
        !query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

void Journal::close()
{
    // The queries go before the connection they use. The name is read while m_database still has
    // it, and that handle must be gone before removeDatabase(), which would otherwise find the
    // connection in use. Without a connection the name is empty and nothing is removed, so close()
    // can be called repeatedly.
    m_statements.reset();
    const QString connection = m_database.connectionName();
    m_database.close();
    m_database = QSqlDatabase();
    if (!connection.isEmpty())
        QSqlDatabase::removeDatabase(connection);
}

bool Journal::fail(Failure failure, const QSqlError &error)
{
    // m_failure and m_errorText follow each failure, but the signal is emitted only while
    // m_failureTold is unset, so a journal that fails entry after entry does not repeat it. The
    // result is false for callers to return directly.
    m_failure = failure;
    m_errorText = describe(failure, m_path);
    if (!error.text().isEmpty())
        m_errorText += QStringLiteral(" (%1)").arg(error.text());
    if (!m_failureTold) {
        m_failureTold = true;
        Q_EMIT failed(m_failure, m_errorText);
    }
    return false;
}

// --- Recording -------------------------------------------------------------------------------

bool Journal::write(Sync sync, const std::function<bool()> &work)
{
    // A closed or read-only journal records nothing and reports no further failure.
    if (!m_statements)
        return false;
    QSqlQuery transaction(m_database);
    // SQLite does not change this setting inside a transaction, so it is raised before BEGIN, and
    // the guard lowers it after COMMIT or ROLLBACK, whichever way the method returns.
    if (sync == Sync::ToDisk)
        transaction.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    const auto restore = qScopeGuard([&] {
        if (sync == Sync::ToDisk)
            transaction.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    });
    // Takes the write lock at once, so another writer is met here, within the busy timeout, and
    // not halfway through the work.
    if (!transaction.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(failureOf(transaction.lastError()), transaction.lastError());
    m_statementError = QSqlError();
    // `work` returns false to have everything undone. COMMIT goes through run() as well because it
    // can fail itself, and the error must be kept before ROLLBACK replaces the one in the query.
    if (work() && run(transaction, QStringLiteral("COMMIT")))
        return true;
    transaction.exec(QStringLiteral("ROLLBACK"));
    // Work that found nothing to do is no failure of the journal.
    return m_statementError.isValid() ? fail(failureOf(m_statementError), m_statementError) : false;
}

bool Journal::run(QSqlQuery &query, const QString &statement)
{
    // An empty statement runs the prepared query with the values bound to it.
    if (statement.isEmpty() ? query.exec() : query.exec(statement))
        return true;
    m_statementError = query.lastError();
    return false;
}

std::optional<qint64> Journal::terminalId(const TerminalIdentity &terminal, qint64 now)
{
    QSqlQuery &query = m_statements->upsertTerminal;
    for (const QVariant &value :
         {text(terminal.key()), text(terminal.imei), text(terminal.name), text(terminal.port),
          text(terminal.deviceType), text(terminal.softwareVersion), QVariant(now), QVariant(now)})
        query.addBindValue(value);
    if (!run(query) || !query.next())
        return std::nullopt;
    const qint64 id = query.value(0).toLongLong();
    // The returned row leaves the statement active, and SQLite refuses to commit while a writing
    // statement is active.
    query.finish();
    return id;
}

std::optional<qint64> Journal::stateId(qint64 terminal, const QByteArray &maskedImage, qint64 now)
{
    // An image is stored once per terminal: a second read with equal masked bytes gets the id of
    // the first. The hash is taken over the masked image, as in latestReadHolds().
    const QByteArray hash = sha256(maskedImage);
    QSqlQuery &find = m_statements->findState;
    find.addBindValue(terminal);
    find.addBindValue(hash);
    if (!run(find))
        return std::nullopt;
    if (find.next()) {
        const qint64 id = find.value(0).toLongLong();
        find.finish();
        return id;
    }
    // BEGIN IMMEDIATE keeps other writers out, so nobody can store this state between the lookup
    // and the insert.
    QSqlQuery &insert = m_statements->insertState;
    for (const QVariant &value :
         {QVariant(terminal), QVariant(hash), QVariant(maskedImage), QVariant(now)})
        insert.addBindValue(value);
    if (!run(insert))
        return std::nullopt;
    return insert.lastInsertId().toLongLong();
}

std::optional<qint64> Journal::insertEntry(qint64 terminal, const TerminalIdentity &identity,
                                           const JournalEntry &entry)
{
    QSqlQuery &query = m_statements->insertEntry;
    // Any kind other than Read and Write counts as a file event. Columns that do not apply are
    // NULL: a Read has neither answer nor file, a Write no file, a file event no answer.
    const bool isFile = entry.kind != EntryKind::Read && entry.kind != EntryKind::Write;
    const bool isWrite = entry.kind == EntryKind::Write;
    for (const QVariant &value :
         {QVariant(terminal), QVariant(entry.time.toMSecsSinceEpoch()), QVariant(int(entry.kind)),
          text(m_user), text(m_machine), text(identity.softwareVersion), nullable(entry.stateId),
          nullable(entry.passwordHash), isWrite ? QVariant(int(entry.answer)) : QVariant(),
          isWrite ? QVariant(entry.answerText) : QVariant(),
          isFile ? QVariant(entry.file.path) : QVariant(),
          isFile ? QVariant(entry.file.size) : QVariant(),
          isFile ? nullable(entry.file.sha256) : QVariant(),
          isFile ? QVariant(entry.file.result) : QVariant()})
        query.addBindValue(value);
    if (!run(query))
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

bool Journal::insertRead(qint64 terminal, const TerminalIdentity &identity,
                         const PasswordMask::MaskedImage &masked)
{
    JournalEntry entry = entryNow(EntryKind::Read);
    const std::optional<qint64> state =
        stateId(terminal, masked.image, entry.time.toMSecsSinceEpoch());
    if (!state)
        return false;
    entry.stateId = *state;
    entry.passwordHash = masked.passwordHash;
    return insertEntry(terminal, identity, entry).has_value();
}

bool Journal::recordRead(const TerminalIdentity &terminal, const QByteArray &image)
{
    return write(Sync::Normal, [&] {
        // The terminal comes first because states and entries refer to it by its row id.
        const std::optional<qint64> terminalRow =
            terminalId(terminal, QDateTime::currentMSecsSinceEpoch());
        return terminalRow && insertRead(*terminalRow, terminal, m_mask.mask(image));
    });
}

bool Journal::latestReadHolds(qint64 terminal, const PasswordMask::MaskedImage &masked)
{
    QSqlQuery &query = m_statements->latestRead;
    query.addBindValue(terminal);
    query.addBindValue(int(EntryKind::Read));
    // A failed query counts as "does not hold", so ensureBackup() tries to record the read instead
    // of skipping it.
    if (!run(query))
        return false;
    // The image is stored masked, so the password hash is compared as well. A NULL hash reads back
    // as empty bytes and equals an empty one; a terminal without reads gives no row and so false.
    const bool holds = query.next() && query.value(0).toByteArray() == sha256(masked.image) &&
                       query.value(1).toByteArray() == masked.passwordHash;
    query.finish();
    return holds;
}

bool Journal::ensureBackup(const TerminalIdentity &terminal, const QByteArray &image)
{
    // Masking needs no database, so it is done before the write lock is taken.
    const PasswordMask::MaskedImage masked = m_mask.mask(image);
    // The terminal is seen again in any case, so that there is a commit to sync: it takes the
    // read before it, recorded earlier, to the disk too.
    return write(Sync::ToDisk, [&] {
        const std::optional<qint64> terminalRow =
            terminalId(terminal, QDateTime::currentMSecsSinceEpoch());
        // Only the latest read counts: after reads A and B, a backup of A adds a new entry, though
        // it reuses A's stored state.
        return terminalRow && (latestReadHolds(*terminalRow, masked) ||
                               insertRead(*terminalRow, terminal, masked));
    });
}

qint64 Journal::recordWrite(const TerminalIdentity &terminal, const SettingsWrite &write)
{
    qint64 entryId = 0;
    const bool stored = this->write(Sync::Normal, [&] {
        JournalEntry entry = entryNow(EntryKind::Write);
        const qint64 now = entry.time.toMSecsSinceEpoch();
        const std::optional<qint64> terminalRow = terminalId(terminal, now);
        if (!terminalRow)
            return false;
        if (!write.imageBefore.isEmpty()) {
            const std::optional<qint64> before =
                stateId(*terminalRow, m_mask.mask(write.imageBefore).image, now);
            if (!before)
                return false;
            entry.stateId = *before;
        }
        // The changes refer to this id, so the entry is inserted before them.
        const std::optional<qint64> id = insertEntry(*terminalRow, terminal, entry);
        if (!id)
            return false;
        QSqlQuery &insert = m_statements->insertChange;
        for (int position = 0; position < write.changes.size(); ++position) {
            // Masked before anything is bound, so the text columns receive what the mask leaves
            // and the hash columns its hashes. `position` counts from 0 and keeps the order of the
            // list. A change that cannot be stored undoes the entry and the changes before it.
            const SettingChange change = m_mask.mask(write.changes[position]);
            for (const QVariant &value :
                 {QVariant(*id), QVariant(position), QVariant(change.number), text(change.alias),
                  text(change.caption), text(change.before), text(change.after),
                  nullable(change.beforeHash), nullable(change.afterHash)})
                insert.addBindValue(value);
            if (!run(insert))
                return false;
        }
        entryId = *id;
        return true;
    });
    // entryId is set before COMMIT, which can still fail; 0 then tells the caller that no entry
    // exists.
    return stored ? entryId : 0;
}

bool Journal::recordAnswer(qint64 writeId, WriteAnswer answer, const QString &text)
{
    return write(Sync::Normal, [&] {
        QSqlQuery &query = m_statements->updateAnswer;
        for (const QVariant &value : {QVariant(int(answer)), QVariant(text), QVariant(writeId),
                                      QVariant(int(EntryKind::Write))})
            query.addBindValue(value);
        // An id that is unknown or belongs to another kind of entry changes no row: the result is
        // false and the transaction is rolled back, but no failure is reported because no
        // statement failed.
        return run(query) && query.numRowsAffected() == 1;
    });
}

bool Journal::recordFile(const TerminalIdentity &terminal, const FileEvent &event)
{
    return write(Sync::Normal, [&] {
        JournalEntry entry = entryNow(event.kind);
        // The event's kind has to be a file kind: for Read or Write, insertEntry() would leave out
        // path, size, hash and result.
        entry.file = event;
        const std::optional<qint64> terminalRow =
            terminalId(terminal, entry.time.toMSecsSinceEpoch());
        return terminalRow && insertEntry(*terminalRow, terminal, entry).has_value();
    });
}
