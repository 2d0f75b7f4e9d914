/*
 * Brings a journal file's tables to the current version, all in one transaction. migrate() takes
 * the write lock, reads user_version, runs the steps from that number on, stores the new number
 * and commits. Statements go through run(), and the first failure stops the rest, so its error is
 * the one reported. The version number is part of the same transaction, so it cannot disagree with
 * the tables after a rollback.
 */
#include "journal/JournalSchema.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace JournalSchema {

namespace {

// Version 1: terminals, the distinct settings each reported (states), the entries, the changes
// of each write, and the salt of the password hashes. Times are milliseconds since the epoch.
const Step version1 = {
    QStringLiteral("CREATE TABLE terminals ("
                   " id INTEGER PRIMARY KEY,"
                   " key TEXT NOT NULL UNIQUE,"
                   " imei TEXT NOT NULL, name TEXT NOT NULL, port TEXT NOT NULL,"
                   " device_type TEXT NOT NULL, software_version TEXT NOT NULL,"
                   " first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE states ("
                   " id INTEGER PRIMARY KEY,"
                   " terminal_id INTEGER NOT NULL REFERENCES terminals(id),"
                   " sha256 BLOB NOT NULL, image BLOB NOT NULL, first_stored INTEGER NOT NULL,"
                   " UNIQUE (terminal_id, sha256))"),
    QStringLiteral("CREATE TABLE entries ("
                   " id INTEGER PRIMARY KEY,"
                   " terminal_id INTEGER NOT NULL REFERENCES terminals(id),"
                   " time INTEGER NOT NULL, kind INTEGER NOT NULL,"
                   " user_name TEXT NOT NULL, machine_name TEXT NOT NULL,"
                   " software_version TEXT NOT NULL,"
                   " state_id INTEGER REFERENCES states(id), password_hash BLOB,"
                   " answer INTEGER, answer_text TEXT,"
                   " path TEXT, size INTEGER, sha256 BLOB, result TEXT)"),
    QStringLiteral("CREATE INDEX entries_by_terminal ON entries (terminal_id, time)"),
    QStringLiteral("CREATE INDEX entries_by_time ON entries (time)"),
    QStringLiteral("CREATE TABLE changes ("
                   " entry_id INTEGER NOT NULL REFERENCES entries(id),"
                   " position INTEGER NOT NULL,"
                   " number INTEGER NOT NULL, alias TEXT NOT NULL, caption TEXT NOT NULL,"
                   " before TEXT NOT NULL, after TEXT NOT NULL,"
                   " before_hash BLOB, after_hash BLOB,"
                   " PRIMARY KEY (entry_id, position)) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE meta (name TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID"),
    QStringLiteral("INSERT INTO meta VALUES ('password_salt', randomblob(32))"),
};

// `error` is written on failure only, so a later success does not clear it.
bool run(QSqlDatabase &database, const QString &statement, QSqlError *error)
{
    QSqlQuery query(database);
    if (query.exec(statement))
        return true;
    *error = query.lastError();
    return false;
}

// all_of stops at the first statement that fails, which keeps that statement's error and runs
// nothing after it.
bool runStep(QSqlDatabase &database, const Step &step, QSqlError *error)
{
    return std::all_of(step.cbegin(), step.cend(),
                       [&](const QString &statement) { return run(database, statement, error); });
}

// Its own error is dropped so that the one that led here survives. SQLite may already have ended
// the transaction itself, and ROLLBACK then fails harmlessly.
void rollBack(QSqlDatabase &database)
{
    QSqlError ignored;
    run(database, QStringLiteral("ROLLBACK"), &ignored);
}

} // namespace

// A step's place in the list is the version it starts from. Files already past a step never run it
// again, so altering or reordering an existing step would leave them with other tables than new
// files get.
const QList<Step> &steps()
{
    static const QList<Step> list = {version1};
    return list;
}

Outcome migrate(QSqlDatabase &database, const QList<Step> &steps)
{
    Outcome outcome;
    // IMMEDIATE takes the write lock before the version is read. Of two programs opening a fresh
    // file, the second waits and then reads 1; otherwise both could read 0 and both try to create
    // the tables. On failure no transaction is open, so there is nothing to roll back.
    if (!run(database, QStringLiteral("BEGIN IMMEDIATE"), &outcome.error))
        return outcome;
    QSqlQuery version(database);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        outcome.error = version.lastError();
        rollBack(database);
        return outcome;
    }
    outcome.version = version.value(0).toInt();
    // Ends the read, so that its statement is no longer active while the steps and the COMMIT run.
    version.finish();
    const int target = int(steps.size());
    // With one step, a file of version 0 is Migrated, 1 is UpToDate and 2 is Newer. For the last
    // two the loop below runs no step.
    outcome.status = outcome.version == target  ? Outcome::UpToDate
                     : outcome.version > target ? Outcome::Newer
                                                : Outcome::Migrated;
    bool applied = true;
    for (int step = outcome.version; applied && step < target; ++step)
        applied = runStep(database, steps[step], &outcome.error);
    // Set even when it is the same: a file that cannot be written then says so at once.
    if (applied && outcome.status != Outcome::Newer)
        applied =
            run(database, QStringLiteral("PRAGMA user_version = %1").arg(target), &outcome.error);
    // A newer file gets here too, with nothing changed; the commit just releases the lock. A
    // COMMIT that fails can leave the transaction open, hence the rollback below.
    if (applied && run(database, QStringLiteral("COMMIT"), &outcome.error))
        return outcome;
    rollBack(database);
    outcome.status = Outcome::Failed;
    return outcome;
}

} // namespace JournalSchema
