// quorvel --journal-export: the journal's history as JSON from the command line, with no display.
#include "journal/Journal.h"
#include "JournalSamples.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace JournalSamples;

// Runs the quorvel program as a separate process and checks its exit code, its error text and the
// JSON it wrote. A journal with two terminals is made once, before the first row, and each row of
// exportsJson_data then gives one command line with the result expected of it. The rows share the
// temporary folder and, for the most part, one output file, so exportsJson removes that file
// before it starts the program. Rows that expect a failure end after the error checks, and the
// others go on to the JSON.
class TestJournalExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exportsJson_data();
    void exportsJson();

private:
    QTemporaryDir m_dir;
};

void TestJournalExport::initTestCase()
{
    // The journal in the data folder, where the program looks without --journal.
    Journal journal;
    QVERIFY(journal.open(m_dir.filePath(QStringLiteral("journal.sqlite"))));
    const TerminalIdentity first = terminal(QStringLiteral("861536030196437"));
    QVERIFY(journal.recordRead(first, image(1, "470913")));
    // Recorded after the read, so this write is the newest entry of its terminal and must come
    // first among its exported entries.
    QVERIFY(journal.recordWrite(first, {image(1, "470913"), changes(QStringLiteral("apply"), 2)}) >
            0);
    // Recorded last, which puts this terminal ahead of the other one in an export of both.
    QVERIFY(journal.recordRead(terminal(QStringLiteral("861536030196438")), image(2)));
}

void TestJournalExport::exportsJson_data()
{
    const QString folder = m_dir.path();
    const QString journal = m_dir.filePath(QStringLiteral("journal.sqlite"));
    const QString out = m_dir.filePath(QStringLiteral("out.json"));
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // the file written, "-" for standard output
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("imeis"); // of the terminals exported, newest first
    // A part of the standard error text, looked at only when the status is not 0.
    QTest::addColumn<QString>("error");
    QTest::newRow("every terminal")
        << QStringList{"--journal-export", out, "--journal", journal} << out << 0
        << QStringList{"861536030196438", "861536030196437"} << QString();
    QTest::newRow("one terminal, to standard output")
        << QStringList{"--journal-export", "-", "--journal", journal, "--imei", "861536030196437"}
        << "-" << 0 << QStringList{"861536030196437"} << QString();
    // Only the folder is given here, so the row depends on the file name that initTestCase used.
    QTest::newRow("the data folder's journal")
        << QStringList{"--journal-export", out, "--data-dir", folder} << out << 0
        << QStringList{"861536030196438", "861536030196437"} << QString();
    QTest::newRow("unknown terminal")
        << QStringList{"--journal-export", out, "--journal", journal, "--imei", "1"} << out << 1
        << QStringList() << "no terminal with IMEI 1";
    // The folder "none" is never made, so there is no journal to open at this path.
    QTest::newRow("no journal there")
        << QStringList{"--journal-export", out, "--journal", folder + "/none/journal.sqlite"} << out
        << 1 << QStringList() << "cannot be opened";
    // The path to write to differs from the output column: out.json stands there for the check
    // that nothing was exported.
    QTest::newRow("output not writable")
        << QStringList{"--journal-export", folder + "/none/out.json", "--journal", journal} << out
        << 1 << QStringList() << "Cannot write";
    QTest::newRow("no journal asked for")
        << QStringList{"--journal-export", out, "--no-journal"} << out << 1 << QStringList()
        << "--journal-export runs alone";
}

void TestJournalExport::exportsJson()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QStringList, imeis);
    QFETCH(QString, error);
    // A file left by an earlier successful row would otherwise break the check that a failed
    // export leaves none.
    QFile::remove(output);

    QProcess program;
    // No display: a window asked for would end the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Overrides a platform such as offscreen set for the test run, under which a window could open
    // unnoticed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVEL_PATH), arguments);
    QVERIFY(program.waitForFinished(30000));
    // Read before the checks below, so that a wrong exit code is reported with the program's own
    // message.
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == status, errors.constData());
    if (status != 0) {
        QVERIFY2(QString::fromUtf8(errors).contains(error), errors.constData());
        QVERIFY(!QFile::exists(output));
        return;
    }

    QByteArray json = program.readAllStandardOutput();
    if (output != u"-") {
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        json = file.readAll();
    }
    // These digits went into both images of the first terminal, and the export must not carry them
    // in any place.
    QVERIFY(!json.contains("470913"));
    const QJsonArray terminals = QJsonDocument::fromJson(json).object()[u"terminals"].toArray();
    QStringList exported;
    for (const QJsonValue &terminal : terminals)
        exported.append(terminal[u"imei"].toString());
    // Must stay ahead of the use of last() below: unreadable JSON gives an empty array, which
    // fails here because each successful row names at least one terminal.
    QCOMPARE(exported, imeis);
    // The last terminal is 861536030196437 in each successful row, whether it is exported alone or
    // after 861536030196438. Its entry 0 is the write with two changes.
    const QJsonValue written = terminals.last()[u"entries"][0];
    QCOMPARE(written[u"kind"].toString(), QStringLiteral("write"));
    QCOMPARE(written[u"changes"].toArray().size(), 2);
}

QTEST_GUILESS_MAIN(TestJournalExport)
#include "tst_journalexport.moc"
