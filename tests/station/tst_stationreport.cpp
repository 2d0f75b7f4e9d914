// The station's report: a CSV a spreadsheet opens and a JSON a script reads, one row per
// terminal.
#include "station/StationReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two contrasting rows: the first fills every column but differences and message, the second
// leaves name, imei, type, software and the step times at their defaults.
QList<StationRow> sampleRows()
{
    StationRow verified;
    verified.port = "/dev/ttyACM0";
    verified.name = "30196437";
    verified.imei = "861536030196437";
    verified.type = "206";
    verified.software = "2.4.1";
    verified.state = "verified";
    verified.changes = {"Port: 0 → 20965", "Sending period in motion: 30 s → 60 s"};
    // A fixed moment in UTC keeps the expected text, 2026-12-14T09:30:00Z, the same in whatever
    // time zone the test runs.
    verified.started = QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    verified.readMs = 1200;
    verified.writeMs = 300;
    verified.verifyMs = 900;
    verified.totalMs = 2400;
    StationRow failed;
    failed.port = "/dev/ttyACM1";
    failed.state = "failed";
    // The first row leaves this unset and is expected to report 1, so the 2 here shows that a set
    // count is carried through.
    failed.attempts = 2;
    // The quotes and the comma force quoting in the CSV, while the JSON test expects the same text
    // back unchanged.
    failed.message = "the terminal said \"no\", twice";
    failed.differences = {"APN: internet → —"};
    failed.started = verified.started;
    failed.totalMs = 30000;
    return {verified, failed};
}

} // namespace

// Qt Test runs the private slots one after another; each builds its own rows, so none depends on
// another.
class TestStationReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvRows();
    void jsonRows();
    void writesBoth();
};

void TestStationReport::csvRows()
{
    // Splitting at the line feed alone leaves the carriage return on each line, so the expected
    // lines end in one.
    const QList<QByteArray> lines = StationReport::csv(sampleRows()).split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, the empty rest after the last line end
    QCOMPARE(lines[0], QByteArray("port,name,imei,type,software,result,attempts,changes,"
                                  "differences,message,started,read_ms,write_ms,verify_ms,"
                                  "total_ms\r"));
    // The two changes share one cell, joined by a semicolon and a space; the two empty cells after
    // it are differences and message.
    QCOMPARE(lines[1], QByteArray("/dev/ttyACM0,30196437,861536030196437,206,2.4.1,verified,1,"
                                  "Port: 0 → 20965; Sending period in motion: 30 s → 60 s,,,"
                                  "2026-12-14T09:30:00Z,1200,300,900,2400\r"));
    // A cell with a separator or a quote is quoted; a step not reached is left empty.
    QCOMPARE(lines[2], QByteArray("/dev/ttyACM1,,,,,failed,2,,APN: internet → —,"
                                  "\"the terminal said \"\"no\"\", twice\","
                                  "2026-12-14T09:30:00Z,,,,30000\r"));
    QVERIFY(lines[3].isEmpty());
}

void TestStationReport::jsonRows()
{
    const QJsonObject report = QJsonDocument::fromJson(StationReport::json(sampleRows())).object();
    // The summary counts rows by their state, here one of each.
    QCOMPARE(report.value("results").toObject(), (QJsonObject{{"verified", 1}, {"failed", 1}}));
    const QJsonArray terminals = report.value("terminals").toArray();
    QCOMPARE(terminals.size(), 2);
    const QJsonObject first = terminals[0].toObject();
    QCOMPARE(first.value("imei").toString(), QStringLiteral("861536030196437"));
    QCOMPARE(first.value("result").toString(), QStringLiteral("verified"));
    QCOMPARE(first.value("changes").toArray().size(), 2);
    // toInteger() falls back to 0 for anything but a number, so 900 also shows that the time is
    // not stored as text.
    QCOMPARE(first.value("verifyMs").toInteger(), 900);
    const QJsonObject second = terminals[1].toObject();
    QCOMPARE(second.value("attempts").toInt(), 2);
    // A missing key would read as undefined, for which isNull() is false, so the key must be
    // present with an explicit null.
    QVERIFY(second.value("readMs").isNull());
    QCOMPARE(second.value("differences").toArray().first().toString(),
             QStringLiteral("APN: internet → —"));
    QCOMPARE(second.value("message").toString(), QStringLiteral("the terminal said \"no\", twice"));
}

void TestStationReport::writesBoth()
{
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("batch.csv");
    // The JSON path is derived from the CSV path, so write() needs just the one.
    QCOMPARE(StationReport::jsonPath(csvPath), dir.filePath("batch.json"));
    QString error;
    QVERIFY2(StationReport::write(csvPath, sampleRows(), &error), qPrintable(error));
    for (const auto &[path, contents] :
         {std::pair(csvPath, StationReport::csv(sampleRows())),
          std::pair(dir.filePath("batch.json"), StationReport::json(sampleRows()))}) {
        // Opened without text mode, so the line ends are compared exactly as they were written.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
    // A folder that does not exist takes no report, and says why.
    QVERIFY(!StationReport::write(dir.filePath("gone/batch.csv"), sampleRows(), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestStationReport)
#include "tst_stationreport.moc"
