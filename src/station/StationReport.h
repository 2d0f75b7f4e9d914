#pragma once

#include "station/StationRow.h"

#include <QByteArray>
#include <QList>

// The station's report: one row per terminal with who it is, where it got to, what changed and
// how long it took, as CSV (for a spreadsheet) and as JSON (for a script), written whole or not
// at all.
namespace StationReport {

QByteArray csv(const QList<StationRow> &rows);
QByteArray json(const QList<StationRow> &rows);
// The JSON's path beside the CSV's: "report.csv" → "report.json".
QString jsonPath(const QString &csvPath);
// Writes both; false with `error` when either cannot be written.
bool write(const QString &csvPath, const QList<StationRow> &rows, QString *error);

} // namespace StationReport
