// The configurator, headless, driven by --do against the terminal simulator on a pseudo-terminal:
// it reads a terminal's settings, changes one, writes them, reads them back and saves them, and
// what it saved must be what the terminal stored (--settings-out), byte for byte.
#include "journal/Journal.h"
#include "settings/SettingsImage.h"
#include "support/LiveRun.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {

const QString ConsoleId = QStringLiteral("USB\\VID_0483&PID_5742&REV_0200");

// The terminal checks every write it is given and says what it stored.
QStringList strict(const QStringList &terminal, const LiveRun &run)
{
    return terminal +
           QStringList{"--strict", "--seed", "3", "--settings-out", run.path("stored.cfg")};
}

// The records of a .cfg file by setting number.
QMap<int, QByteArray> recordsOf(const QByteArray &image)
{
    QMap<int, QByteArray> result;
    for (const SettingsImage::Record &record : SettingsImage::parse(image))
        result.insert(record.number, record.data);
    return result;
}

QMap<int, QByteArray> records(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return recordsOf(QByteArray::fromBase64(file.readAll()));
}

} // namespace

class TestSettingsLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void wrongPasswordAndItsUnlock_data();
    void wrongPasswordAndItsUnlock();
    void fleetRecipe();
    void readBackTellsWhatTheTerminalHolds_data();
    void readBackTellsWhatTheTerminalHolds();
};

void TestSettingsLive::roundTrip_data()
{
    QTest::addColumn<QStringList>("terminal");
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("generation 1, type 206")
        << QStringList{"--gen", "1", "--type", "206"} << QString() << "206_13_1" << 13
        << QByteArray::fromHex("002D");
    QTest::newRow("console") << QStringList{"--console"} << ConsoleId << "1_13_1" << 13
                             << QByteArray::fromHex("002D");
    // The hub's sensor 2 bottom level; the hub stores its slots under the description's numbers.
    QTest::newRow("BLE sensor hub") << QStringList{"--gen", "3"} << QString() << "sensor_2_6" << 26
                                    << QByteArray::fromHex("002D");
}

void TestSettingsLive::roundTrip()
{
    QFETCH(QStringList, terminal);
    QFETCH(QString, hardwareId);
    QFETCH(QString, alias);
    LiveRun run;
    QVERIFY(run.start(strict(terminal, run), hardwareId,
                      {"wait-settings", "set:" + alias + "=45", "apply", "get",
                       "save-cfg:" + run.path("saved.cfg"), "set:" + alias + "=99",
                       "open-cfg:" + run.path("saved.cfg"), "save-cfg:" + run.path("again.cfg"),
                       "quit"}));
    const QList<QJsonObject> steps = run.steps();
    QVERIFY2(steps.size() == 9, qPrintable(LiveRun::describe(steps)));
    for (const QJsonObject &step : steps)
        QVERIFY2(step.value("ok").toBool(), qPrintable(LiveRun::describe(steps)));

    // What the program read back and saved is what the terminal stored, byte for byte.
    const QMap<int, QByteArray> stored = records(run.path("stored.cfg"));
    const QMap<int, QByteArray> saved = records(run.path("saved.cfg"));
    QVERIFY(!stored.isEmpty());
    QCOMPARE(saved, stored);
    QFETCH(int, number);
    QTEST(stored.value(number), "written");
    // The saved file, opened again over a changed value, brings every value back.
    QCOMPARE(records(run.path("again.cfg")), saved);
}

void TestSettingsLive::wrongPasswordAndItsUnlock_data()
{
    QTest::addColumn<QStringList>("terminal");
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("outcomes");

    // The tracker tells its password with its settings: the page stays locked until the user
    // gives the same one.
    QTest::newRow("generation 1")
        << QStringList{"--gen", "1", "--type", "206", "--password", "123456"} << QString()
        << QStringList{"wait-settings",   "apply", "password:123456",
                       "set:206_13_1=45", "apply", "quit"}
        << QStringList{"ok",
                       "Apply is disabled: the device is locked",
                       "unlocked",
                       "ok",
                       "saved; 1 changed: Sending period in motion: 30 s → 45 s",
                       "ok"};
    // The console refuses the factory password and hands out nothing until it gets its own.
    QTest::newRow("console")
        << QStringList{"--console", "--password", "654321"} << ConsoleId
        << QStringList{"sleep:3",       "set:1_13_1=45", "password:654321",
                       "wait-settings", "set:1_13_1=45", "apply",
                       "quit"}
        << QStringList{"ok", "the page is locked until the device's password is given", "ok", "ok",
                       "ok", "saved; 1 changed: Sending period in motion: 30 s → 45 s", "ok"};
}

void TestSettingsLive::wrongPasswordAndItsUnlock()
{
    QFETCH(QStringList, terminal);
    QFETCH(QString, hardwareId);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, outcomes);
    LiveRun run;
    QVERIFY(run.start(strict(terminal, run), hardwareId, steps));
    const QList<QJsonObject> done = run.steps();
    QVERIFY2(done.size() == outcomes.size(), qPrintable(LiveRun::describe(done)));
    for (qsizetype i = 0; i < done.size(); ++i) {
        const QString detail = done[i].value("detail").toString();
        const bool ok = done[i].value("ok").toBool();
        // "ok" stands for success whatever the detail; any other text is the detail expected.
        if (outcomes[i] == u"ok")
            QVERIFY2(ok, qPrintable(LiveRun::describe(done)));
        else
            QVERIFY2(detail == outcomes[i], qPrintable(LiveRun::describe(done)));
    }
    QCOMPARE(records(run.path("stored.cfg")).value(13), QByteArray::fromHex("002D"));
}

// The README's recipe for many terminals: read a reference terminal to a .cfg, then apply it to
// each terminal plugged in after it, unattended.
void TestSettingsLive::fleetRecipe()
{
    LiveRun reference;
    const QString preset = reference.path("preset.cfg");
    QFile presetFile(preset);
    QVERIFY(presetFile.open(QIODevice::WriteOnly));
    presetFile.write(SettingsImage::compose(
                         {{2, QByteArray::fromHex("51E5")}, {13, QByteArray::fromHex("003C")}})
                         .toBase64());
    presetFile.close();
    const QString referenceCfg = reference.path("reference.cfg");
    QVERIFY(reference.start({"--gen", "1", "--type", "206", "--settings", preset}, QString(),
                            {"wait-device", "wait-settings", "save-cfg:" + referenceCfg, "quit"}));
    for (const QJsonObject &step : reference.steps())
        QVERIFY2(step.value("ok").toBool(), qPrintable(LiveRun::describe(reference.steps())));
    const QMap<int, QByteArray> wanted = records(referenceCfg);
    QCOMPARE(wanted.value(13), QByteArray::fromHex("003C"));

    // The terminals come one after the other on the same port.
    LiveRun fleet;
    const QString port = fleet.path("terminal");
    QVERIFY(fleet.startConfigurator(
        port, QString(),
        {"wait-device", "wait-settings", "open-cfg:" + referenceCfg, "apply", "repeat"}));
    for (int terminal = 1; terminal <= 2; ++terminal) {
        const QString stored = fleet.path(QStringLiteral("stored%1.cfg").arg(terminal));
        QVERIFY(!fleet
                     .startSimulator({"--gen", "1", "--type", "206", "--strict", "--seed",
                                      QString::number(terminal), "--imei",
                                      QStringLiteral("86153603000000%1").arg(terminal), "--link",
                                      port, "--settings-out", stored})
                     .isEmpty());
        QVERIFY2(fleet.waitFor("\"action\":\"repeat\"", 60000, terminal),
                 qPrintable(fleet.traceSoFar()));
        LiveRun::stop(fleet.simulator);
        QCOMPARE(records(stored), wanted);
    }
    LiveRun::stop(fleet.configurator);

    // Every terminal is logged: which one it was, what changed and how it answered.
    QList<QJsonObject> devices;
    QList<QJsonObject> applies;
    for (const QJsonObject &step : fleet.steps()) {
        if (step.value("action").toString() == u"wait-device")
            devices.append(step);
        else if (step.value("action").toString() == u"apply")
            applies.append(step);
    }
    QCOMPARE(devices.size(), 2);
    QCOMPARE(applies.size(), 2);
    for (int terminal = 0; terminal < 2; ++terminal) {
        for (const QJsonObject &step : {devices[terminal], applies[terminal]}) {
            const QJsonObject device = step.value("device").toObject();
            QCOMPARE(device.value("type").toString(), QStringLiteral("206"));
            QVERIFY(!device.value("name").toString().isEmpty());
            QVERIFY(!device.value("imei").toString().isEmpty());
        }
        QCOMPARE(applies[terminal].value("detail").toString(),
                 QStringLiteral("saved; 2 changed: Port: 0 → 20965; Sending period in motion: "
                                "30 s → 60 s"));
        QCOMPARE(applies[terminal].value("changes").toArray().size(), 2);
    }

    // Each terminal's write is in the journal, with the settings it replaced.
    Journal journal;
    QVERIFY(journal.open(fleet.path("data/journal.sqlite"), Journal::Access::ReadOnly));
    QStringList imeis;
    for (const JournalTerminal &terminal : journal.terminals()) {
        imeis.append(terminal.identity.imei);
        const QList<JournalEntry> entries = journal.history(terminal.id);
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries[0].kind, EntryKind::Write);
        QCOMPARE(entries[0].answer, WriteAnswer::Saved);
        QCOMPARE(entries[0].changes.size(), 2);
        const std::optional<StoredState> before = journal.state(entries[0].stateId);
        QVERIFY(before);
        QCOMPARE(recordsOf(before->image).value(13), QByteArray::fromHex("001E"));
    }
    std::sort(imeis.begin(), imeis.end());
    QStringList traced;
    for (const QJsonObject &device : devices)
        traced.append(device.value("device").toObject().value("imei").toString());
    std::sort(traced.begin(), traced.end());
    QCOMPARE(imeis, traced);
}

void TestSettingsLive::readBackTellsWhatTheTerminalHolds_data()
{
    QTest::addColumn<QStringList>("terminal");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("detail");
    QTest::newRow("generation 1, stored")
        << QStringList{"--gen", "1", "--type", "206"} << "206_13_1" << true
        << "saved; Read back: the terminal holds what was written";
    // A terminal that says it saved and stores nothing is found out.
    QTest::newRow("generation 1, forgotten")
        << QStringList{"--gen", "1", "--type", "206", "--forget-writes"} << "206_13_1" << false
        << "saved; Read back: the terminal holds something else (1): Sending period in motion: "
           "45 s → 30 s";
    QTest::newRow("BLE sensor hub, stored")
        << QStringList{"--gen", "3"} << "sensor_2_6" << true
        << "saved; Read back: the terminal holds what was written";
}

void TestSettingsLive::readBackTellsWhatTheTerminalHolds()
{
    QFETCH(QStringList, terminal);
    QFETCH(QString, alias);
    LiveRun run;
    run.options << "--read-back";
    QVERIFY(
        run.start(terminal, QString(), {"wait-settings", "set:" + alias + "=45", "apply", "quit"}));
    const QList<QJsonObject> steps = run.steps();
    QVERIFY2(steps.size() == 4, qPrintable(LiveRun::describe(steps)));
    QTEST(steps[2].value("ok").toBool(), "stored");
    QFETCH(QString, detail);
    QVERIFY2(steps[2].value("detail").toString().startsWith(detail),
             qPrintable(steps[2].value("detail").toString()));
}

QTEST_GUILESS_MAIN(TestSettingsLive)
#include "tst_settingslive.moc"
