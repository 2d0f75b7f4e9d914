// The configurator, headless, driven by --do against the terminal simulator on a pseudo-terminal:
// it reads a terminal's settings, changes one, writes them, reads them back and saves them, and
// what it saved must be what the terminal stored (--settings-out), byte for byte.
#include "settings/SettingsImage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ConsoleId = QStringLiteral("USB\\VID_0483&PID_5742&REV_0200");

// A configurator run against one simulated terminal, with --do steps; its trace is collected.
class Run
{
public:
    ~Run()
    {
        for (QProcess *process : {&configurator, &simulator}) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }

    QString Path(const QString &name) const { return m_dir.filePath(name); }

    bool Start(const QStringList &terminal, const QString &hardwareId, const QStringList &steps)
    {
        simulator.start(QStringLiteral(DEVSIM_PATH),
                        terminal + QStringList{"--strict", "--seed", "3", "--settings-out",
                                               Path("stored.cfg")});
        if (!simulator.waitForReadyRead(5000))
            return false;
        const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
        QStringList arguments{"--port",     hardwareId.isEmpty() ? port : port + u'=' + hardwareId,
                              "--no-scan",  "--trace",
                              "-",          "--lang",
                              "en",         "--data-dir",
                              Path("data"), "--quit-after",
                              "60"};
        for (const QString &step : steps)
            arguments << "--do" << step;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        configurator.setProcessEnvironment(environment);
        configurator.setWorkingDirectory(m_dir.path());
        configurator.start(QStringLiteral(QUORVEL_PATH), arguments);
        return configurator.waitForStarted(5000);
    }

    // The outcome of every --do step, in order, once the program has quit.
    QList<QJsonObject> Steps(int timeoutMs = 45000)
    {
        configurator.waitForFinished(timeoutMs);
        QList<QJsonObject> steps;
        for (const QByteArray &line : configurator.readAllStandardOutput().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value("t").toString() == u"do")
                steps.append(event);
        }
        return steps;
    }

    QProcess simulator;
    QProcess configurator;

private:
    QTemporaryDir m_dir;
};

// The records of a .cfg file by setting number.
QMap<int, QByteArray> records(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = QByteArray::fromBase64(file.readAll());
    QMap<int, QByteArray> result;
    for (const SettingsImage::Record &record : SettingsImage::parse(image))
        result.insert(record.number, record.data);
    return result;
}

QString describe(const QList<QJsonObject> &steps)
{
    QStringList lines;
    for (const QJsonObject &step : steps)
        lines.append(QString::fromUtf8(QJsonDocument(step).toJson(QJsonDocument::Compact)));
    return lines.join(u'\n');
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
    Run run;
    QVERIFY(run.Start(terminal, hardwareId,
                      {"wait-settings", "set:" + alias + "=45", "apply", "get",
                       "save-cfg:" + run.Path("saved.cfg"), "set:" + alias + "=99",
                       "open-cfg:" + run.Path("saved.cfg"), "save-cfg:" + run.Path("again.cfg"),
                       "quit"}));
    const QList<QJsonObject> steps = run.Steps();
    QVERIFY2(steps.size() == 9, qPrintable(describe(steps)));
    for (const QJsonObject &step : steps)
        QVERIFY2(step.value("ok").toBool(), qPrintable(describe(steps)));

    // What the program read back and saved is what the terminal stored, byte for byte.
    const QMap<int, QByteArray> stored = records(run.Path("stored.cfg"));
    const QMap<int, QByteArray> saved = records(run.Path("saved.cfg"));
    QVERIFY(!stored.isEmpty());
    QCOMPARE(saved, stored);
    QFETCH(int, number);
    QTEST(stored.value(number), "written");
    // The saved file, opened again over a changed value, brings every value back.
    QCOMPARE(records(run.Path("again.cfg")), saved);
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
        << QStringList{"ok", "Apply is disabled: the device is locked", "unlocked", "ok", "saved",
                       "ok"};
    // The console refuses the factory password and hands out nothing until it gets its own.
    QTest::newRow("console") << QStringList{"--console", "--password", "654321"} << ConsoleId
                             << QStringList{"sleep:3",       "set:1_13_1=45", "password:654321",
                                            "wait-settings", "set:1_13_1=45", "apply",
                                            "quit"}
                             << QStringList{
                                    "ok", "the page is locked until the device's password is given",
                                    "ok", "ok",
                                    "ok", "saved",
                                    "ok"};
}

void TestSettingsLive::wrongPasswordAndItsUnlock()
{
    QFETCH(QStringList, terminal);
    QFETCH(QString, hardwareId);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, outcomes);
    Run run;
    QVERIFY(run.Start(terminal, hardwareId, steps));
    const QList<QJsonObject> done = run.Steps();
    QVERIFY2(done.size() == outcomes.size(), qPrintable(describe(done)));
    for (qsizetype i = 0; i < done.size(); ++i) {
        const QString detail = done[i].value("detail").toString();
        const bool ok = done[i].value("ok").toBool();
        // "ok" stands for success whatever the detail; any other text is the detail expected.
        if (outcomes[i] == u"ok")
            QVERIFY2(ok, qPrintable(describe(done)));
        else
            QVERIFY2(detail == outcomes[i], qPrintable(describe(done)));
    }
    QCOMPARE(records(run.Path("stored.cfg")).value(13), QByteArray::fromHex("002D"));
}

QTEST_GUILESS_MAIN(TestSettingsLive)
#include "tst_settingslive.moc"
