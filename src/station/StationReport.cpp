/*
 * Turns the station's rows into a CSV table and a JSON document and writes the two side by side.
 * csv and json only build bytes from the rows they are given; write calls both and passes the
 * results to SafeFile. The two formats carry the same fields, so a new field of StationRow has to
 * be added to each of them and to the column names.
 */
#include "station/StationReport.h"

#include "core/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The order must match the cells listed in csv, as nothing checks one against the other.
const QStringList Columns = {
    QStringLiteral("port"),     QStringLiteral("name"),      QStringLiteral("imei"),
    QStringLiteral("type"),     QStringLiteral("software"),  QStringLiteral("result"),
    QStringLiteral("attempts"), QStringLiteral("changes"),   QStringLiteral("differences"),
    QStringLiteral("message"),  QStringLiteral("started"),   QStringLiteral("read_ms"),
    QStringLiteral("write_ms"), QStringLiteral("verify_ms"), QStringLiteral("total_ms")};

// A cell quoted when it holds a separator, a quote or a line break.
QString cell(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled as well:
    // a"b,c becomes "a""b,c".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString startedText(const StationRow &row)
{
    // A start time that was never set gives an empty text.
    return row.started.toString(Qt::ISODate);
}

// A step not reached is no number.
QJsonValue milliseconds(qint64 ms)
{
    // Below zero the value is JSON null, so the key stays in the object. A step of 0 ms was
    // reached and stays a number.
    return ms < 0 ? QJsonValue() : QJsonValue(ms);
}

QString millisecondsText(qint64 ms)
{
    // The same rule for the CSV, where an empty cell stands for null.
    return ms < 0 ? QString() : QString::number(ms);
}

} // namespace

namespace StationReport {

QByteArray csv(const QList<StationRow> &rows)
{
    // The header line is written even when there are no rows.
    QString text = Columns.join(u',') + QStringLiteral("\r\n");
    for (const StationRow &row : rows) {
        // Lists are joined with "; " to fit in one cell, while the JSON keeps them as arrays.
        const QStringList cells = {row.port,
                                   row.name,
                                   row.imei,
                                   row.type,
                                   row.software,
                                   row.state,
                                   QString::number(row.attempts),
                                   row.changes.join(QStringLiteral("; ")),
                                   row.differences.join(QStringLiteral("; ")),
                                   row.message,
                                   startedText(row),
                                   millisecondsText(row.readMs),
                                   millisecondsText(row.writeMs),
                                   millisecondsText(row.verifyMs),
                                   QString::number(row.totalMs)};
        QStringList quoted;
        // Inside this loop `text` is a single cell and hides the report text of the same name.
        for (const QString &text : cells)
            quoted.append(cell(text));
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QByteArray json(const QList<StationRow> &rows)
{
    QJsonArray terminals;
    QJsonObject results; // how many terminals came to each result
    for (const StationRow &row : rows) {
        // A state not met before has no value yet, and toInt makes that 0. Rows in states a, b, a
        // end as a: 2 and b: 1.
        results.insert(row.state, results.value(row.state).toInt() + 1);
        terminals.append(QJsonObject{
            {QStringLiteral("port"), row.port},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("imei"), row.imei},
            {QStringLiteral("type"), row.type},
            {QStringLiteral("software"), row.software},
            {QStringLiteral("result"), row.state},
            {QStringLiteral("attempts"), row.attempts},
            {QStringLiteral("changes"), QJsonArray::fromStringList(row.changes)},
            {QStringLiteral("differences"), QJsonArray::fromStringList(row.differences)},
            {QStringLiteral("message"), row.message},
            {QStringLiteral("started"), startedText(row)},
            {QStringLiteral("readMs"), milliseconds(row.readMs)},
            {QStringLiteral("writeMs"), milliseconds(row.writeMs)},
            {QStringLiteral("verifyMs"), milliseconds(row.verifyMs)},
            {QStringLiteral("totalMs"), row.totalMs}});
    }
    const QJsonObject report{{QStringLiteral("results"), results},
                             {QStringLiteral("terminals"), terminals}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QString jsonPath(const QString &csvPath)
{
    const QFileInfo info(csvPath);
    // completeBaseName cuts at the last dot only: "run.2.csv" gives "run.2.json", where baseName
    // would give "run.json".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

bool write(const QString &csvPath, const QList<StationRow> &rows, QString *error)
{
    // The CSV goes first. If it fails, the JSON is not tried and `error` keeps the CSV's reason.
    return SafeFile::write(csvPath, csv(rows), error) &&
           SafeFile::write(jsonPath(csvPath), json(rows), error);
}

} // namespace StationReport
