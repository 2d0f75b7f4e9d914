#pragma once

#include <QList>
#include <QSqlError>
#include <QStringList>

class QSqlDatabase;

// The journal's tables, versioned by the file's user_version. Step i of the list brings a file
// of version i to version i + 1, so a new version is one more step at the end; a fresh file is
// version 0.
namespace JournalSchema {

// The statements of one step.
using Step = QStringList;

const QList<Step> &steps();

struct Outcome
{
    enum Status
    {
        UpToDate,
        Migrated,
        Newer,  // written by a later program: left alone
        Failed, // nothing of the steps stays
    };
    Status status = Failed;
    int version = 0; // the file's before
    QSqlError error;
};

// Brings the file to the version of `steps` in one write transaction, which waits for another
// writer as long as the connection's busy time-out allows.
Outcome migrate(QSqlDatabase &database, const QList<Step> &steps = JournalSchema::steps());

} // namespace JournalSchema
