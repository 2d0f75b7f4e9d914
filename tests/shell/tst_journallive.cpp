// The journal of the running program, driven by --do against the terminal simulator: what an
// Apply leaves in it, the kept settings brought back as changes, the files and downloads it
// records, and Apply writing nothing when the settings as read cannot be kept.
#include "journal/Journal.h"
#include "settings/SettingsImage.h"
#include "support/LiveRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {

const QString ConsoleId = QStringLiteral("USB\\VID_0483&PID_5742&REV_0200");

// The record `number` of a settings image; empty when it holds none.
QByteArray recordOf(const QByteArray &image, int number)
{
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        if (record.number == number)
            return record.data;
    }
    return {};
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The step of a run whose action is `action`.
QJsonObject stepOf(const QList<QJsonObject> &steps, const QString &action)
{
    for (const QJsonObject &step : steps) {
        if (step.value("action").toString() == action)
            return step;
    }
    return {};
}

} // namespace

class TestJournalLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applyKeepsTheSettingsBeforeAndTheChange_data();
    void applyKeepsTheSettingsBeforeAndTheChange();
    void restoreBringsTheOldValuesBackAsChanges();
    void filesAndDownloadsAreKept();
    void applyWithoutABackup_data();
    void applyWithoutABackup();
    void journalStepsWithoutTheirValue_data();
    void journalStepsWithoutTheirValue();
};

void TestJournalLive::applyKeepsTheSettingsBeforeAndTheChange_data()
{
    QTest::addColumn<QStringList>("terminal");
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QByteArray>("kept"); // the setting's record in the settings before

    QTest::newRow("generation 1") << QStringList{"--gen", "1", "--type", "206"} << QString()
                                  << "206_13_1" << 13 << "Sending period in motion"
                                  << "30 s" << QByteArray::fromHex("001E");
    QTest::newRow("console") << QStringList{"--console"} << ConsoleId << "1_13_1" << 13
                             << "Sending period in motion"
                             << "30 s" << QByteArray::fromHex("001E");
    // The hub sends no image: what it reported is kept as one.
    QTest::newRow("BLE sensor hub")
        << QStringList{"--gen", "3"} << QString() << "sensor_2_6" << 26 << "Bottom level"
        << "0" << QByteArray::fromHex("0000");
}

void TestJournalLive::applyKeepsTheSettingsBeforeAndTheChange()
{
    QFETCH(QStringList, terminal);
    QFETCH(QString, hardwareId);
    QFETCH(QString, alias);
    QFETCH(int, number);
    LiveRun run;
    // No wait-device: the settings come before the terminal tells its IMEI, and their read is
    // still the terminal's that the write is.
    QVERIFY(run.start(terminal, hardwareId,
                      {"wait-settings", "set:" + alias + "=45", "apply", "quit"}));
    const QList<QJsonObject> steps = run.steps();
    QVERIFY2(steps.size() == 4 && steps[2].value("ok").toBool(),
             qPrintable(LiveRun::describe(steps)));

    Journal journal;
    QVERIFY(journal.open(run.path("data/journal.sqlite"), Journal::Access::ReadOnly));
    const QList<JournalTerminal> terminals = journal.terminals();
    QCOMPARE(terminals.size(), 1);
    const QJsonObject device = steps[2].value("device").toObject();
    QCOMPARE(terminals[0].identity.imei, device.value("imei").toString());
    QCOMPARE(terminals[0].identity.deviceType, device.value("type").toString());

    // Newest first: the write with its change and the terminal's answer, then the read.
    const QList<JournalEntry> entries = journal.history(terminals[0].id);
    QCOMPARE(entries.size(), 2);
    const JournalEntry &write = entries[0];
    QCOMPARE(write.kind, EntryKind::Write);
    QCOMPARE(write.answer, WriteAnswer::Saved);
    QVERIFY(!write.user.isEmpty());
    QCOMPARE(write.changes.size(), 1);
    const SettingChange &change = write.changes[0];
    QCOMPARE(change.number, number);
    QCOMPARE(change.alias, alias);
    QTEST(change.caption, "caption");
    QTEST(change.before, "before");
    QVERIFY(change.after.startsWith(u"45"));
    // The settings before the write are the ones read, and hold the old value.
    QCOMPARE(entries[1].kind, EntryKind::Read);
    QVERIFY(write.stateId > 0);
    QCOMPARE(entries[1].stateId, write.stateId);
    const std::optional<StoredState> before = journal.state(write.stateId);
    QVERIFY(before);
    QTEST(recordOf(before->image, number), "kept");
}

// The settings a write replaced come back from the journal as changes on the page, which the
// next Apply writes: the terminal then holds its old value again.
void TestJournalLive::restoreBringsTheOldValuesBackAsChanges()
{
    LiveRun first;
    const QStringList terminal = {
        "--gen", "1", "--type", "206", "--strict", "--settings-out", first.path("stored.cfg")};
    QVERIFY(first.start(terminal, QString(),
                        {"wait-device", "wait-settings", "set:206_13_1=45", "apply",
                         "history:" + first.path("history.json"), "quit"}));
    const QList<QJsonObject> steps = first.steps();
    QVERIFY2(stepOf(steps, "apply").value("ok").toBool(), qPrintable(LiveRun::describe(steps)));
    const QJsonObject history =
        QJsonDocument::fromJson(fileContent(first.path("history.json"))).object();
    const QJsonArray entries = history["terminals"][0]["entries"].toArray();
    QCOMPARE(entries[0]["kind"].toString(), QStringLiteral("write"));
    const qint64 before = entries[0]["beforeStateId"].toInteger();
    QVERIFY(before > 0);

    // The same terminal, in the next session.
    LiveRun second;
    second.options << "--journal" << first.path("data/journal.sqlite");
    QVERIFY(second.startConfigurator(first.simulatorPort(), QString(),
                                     {"wait-device", "wait-settings",
                                      "restore:" + QString::number(before + 100),
                                      "restore:" + QString::number(before), "apply", "quit"}));
    const QList<QJsonObject> done = second.steps();
    QVERIFY2(done.size() == 6, qPrintable(LiveRun::describe(done)));
    QVERIFY(!done[2].value("ok").toBool());
    QCOMPARE(
        done[2].value("detail").toString(),
        QStringLiteral("The journal holds no settings no. %1 of this terminal.").arg(before + 100));
    QVERIFY2(done[3].value("ok").toBool(), qPrintable(LiveRun::describe(done)));
    QCOMPARE(done[3].value("detail").toString(),
             QStringLiteral("Changes taken from the journal: 1; only Apply writes them"));
    QCOMPARE(done[4].value("detail").toString(),
             QStringLiteral("saved; 1 changed: Sending period in motion: 45 s → 30 s"));
    QCOMPARE(recordOf(QByteArray::fromBase64(fileContent(first.path("stored.cfg"))), 13),
             QByteArray::fromHex("001E"));
}

// Each .cfg saved or opened and each download is kept with its size and SHA-256; a download
// that did not end records no file.
void TestJournalLive::filesAndDownloadsAreKept()
{
    LiveRun run;
    QVERIFY(run.start({"--gen", "1", "--type", "206", "--memory-blocks", "8"}, QString(),
                      {"wait-device", "wait-settings", "save-cfg:" + run.path("a.cfg"),
                       "open-cfg:" + run.path("a.cfg"), "dump-all:" + run.path("memory.dump"),
                       "quit"}));
    const QList<QJsonObject> steps = run.steps();
    for (const QJsonObject &step : steps)
        QVERIFY2(step.value("ok").toBool(), qPrintable(LiveRun::describe(steps)));

    Journal journal;
    QVERIFY(journal.open(run.path("data/journal.sqlite"), Journal::Access::ReadOnly));
    QCOMPARE(journal.terminals().size(), 1);
    QList<JournalEntry> files = journal.history(journal.terminals()[0].id);
    files.removeIf([](const JournalEntry &entry) { return entry.kind == EntryKind::Read; });
    QCOMPARE(files.size(), 3);
    const QList<std::pair<EntryKind, QString>> expected = {
        {EntryKind::MemoryDownload, run.path("memory.dump")},
        {EntryKind::ConfigOpened, run.path("a.cfg")},
        {EntryKind::ConfigSaved, run.path("a.cfg")}};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileEvent &file = files[i].file;
        QCOMPARE(files[i].kind, expected[i].first);
        QCOMPARE(QDir::cleanPath(file.path), QDir::cleanPath(expected[i].second));
        const QByteArray content = fileContent(expected[i].second);
        QCOMPARE(file.size, content.size());
        QCOMPARE(file.sha256, QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    }
    QCOMPARE(files[0].file.result, QStringLiteral("end"));
}

void TestJournalLive::applyWithoutABackup_data()
{
    QTest::addColumn<QString>("journal"); // what --journal names; empty: --no-journal
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("detail");

    QTest::newRow("a folder for a journal")
        << "folder" << false
        << "The journal %1 cannot be opened: the settings as read are not kept, so nothing was "
           "written.";
    QTest::newRow("a damaged journal")
        << "damaged.sqlite" << false
        << "%1 is no journal or is damaged: the settings as read are not kept, so nothing was "
           "written.";
    QTest::newRow("no journal kept")
        << QString() << true << "saved; 1 changed: Sending period in motion: 30 s → 45 s";
}

void TestJournalLive::applyWithoutABackup()
{
    QFETCH(QString, journal);
    LiveRun run;
    const QString path = run.path(journal);
    QVERIFY(QDir().mkpath(run.path("folder")));
    QFile damaged(run.path("damaged.sqlite"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    run.options << (journal.isEmpty() ? QStringList{"--no-journal"}
                                      : QStringList{"--journal", path});
    QVERIFY(run.start({"--gen", "1", "--type", "206", "--settings-out", run.path("stored.cfg")},
                      QString(), {"wait-settings", "set:206_13_1=45", "apply", "quit"}));
    const QList<QJsonObject> steps = run.steps();
    QVERIFY2(steps.size() == 4, qPrintable(LiveRun::describe(steps)));
    QFETCH(bool, written);
    QCOMPARE(steps[2].value("ok").toBool(), written);
    QFETCH(QString, detail);
    QCOMPARE(steps[2].value("detail").toString(),
             journal.isEmpty() ? detail : detail.arg(QDir::cleanPath(path)));
    QCOMPARE(QFile::exists(run.path("stored.cfg")), written);

    // A journal that cannot be used is told once, and the program goes on.
    int told = 0;
    for (const QJsonObject &event : run.events()) {
        told += event.value("t").toString() == u"hint" &&
                event.value("text").toString().contains(u"The program goes on");
    }
    QCOMPARE(told, journal.isEmpty() ? 0 : 1);
}

void TestJournalLive::journalStepsWithoutTheirValue_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("error");
    QTest::newRow("restore of no number") << "restore:latest"
                                          << "--do restore: 'latest' is not a value it takes";
    QTest::newRow("restore of 0") << "restore:0"
                                  << "--do restore: '0' is not a value it takes";
    QTest::newRow("history without a path") << "history"
                                            << "--do history needs ':' and a value";
}

// A script whose journal step cannot run stops at the start, before it touches a terminal.
void TestJournalLive::journalStepsWithoutTheirValue()
{
    QFETCH(QString, step);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVEL_PATH), {"--no-scan", "--do", step});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 1);
    QFETCH(QString, error);
    QVERIFY2(QString::fromLocal8Bit(program.readAllStandardError()).contains(error),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TestJournalLive)
#include "tst_journallive.moc"
