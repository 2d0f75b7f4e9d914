#pragma once

#include "journal/Journal.h"

#include <QJsonObject>

class QTextStream;

// The journal as JSON, for a fleet's records and for scripts: each terminal with its entries,
// newest first, and its states, whose images are in Base64 as a .cfg file holds them.
namespace JournalExport {

// {"journal", "exported", "terminals": [{"id", "imei", "name", "port", "type",
//  "softwareVersion", "firstSeen", "lastSeen", "entries": [...], "states": [...]}]}
QJsonObject toJson(const Journal &journal, const QList<JournalTerminal> &terminals);
// One entry: "id", "time", "kind", "user", "machine", "softwareVersion" and what its kind adds.
QJsonObject entryJson(const JournalEntry &entry);
// Writes toJson() to `path` ("-": standard output), whole or not at all.
bool save(const Journal &journal, const QList<JournalTerminal> &terminals, const QString &path);

struct Request
{
    QString journalPath; // empty: the journal in the data folder
    QString outputPath;  // "-": standard output
    QString imei;        // empty: every terminal
};

enum Status
{
    Written = 0,
    Failed = 1,
};

// Writes the export that `request` asks for, reading the journal without changing it; what went
// wrong goes to `err`.
Status run(const Request &request, QTextStream &err);

} // namespace JournalExport
