// The --do actions against the terminal simulator: what a script is told is what happened, and
// no action ever waits behind a dialog.
#include "support/LiveRun.h"

#include <QtTest>

#include <sys/stat.h>

class TestAutomationLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandThatAsksForAFileFails_data();
    void commandThatAsksForAFileFails();
    void quitTellsOfUnwrittenSettings();
    void onlyRegularFilesAreRead();
    void waitsAreCheckedAtStart_data();
    void waitsAreCheckedAtStart();
};

void TestAutomationLive::commandThatAsksForAFileFails_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("instead");
    QTest::newRow("firmware") << "act_UpdateSoftLocal"
                              << "--do firmware:PATH";
    QTest::newRow("recorded memory") << "MemoryRead"
                                     << "--do dump:PATH";
    QTest::newRow("whole memory") << "MemoryReadAll"
                                  << "--do dump-all:PATH";
}

void TestAutomationLive::commandThatAsksForAFileFails()
{
    QFETCH(QString, command);
    LiveRun run;
    QVERIFY(run.start({"--gen", "1", "--type", "206"}, QString(),
                      {"wait-device", "command:" + command, "command:act_Reboot", "quit"}));
    // The program quits on its own: nothing waits behind a file dialog.
    QVERIFY2(run.configurator.waitForFinished(30000), "the script did not end");
    const QList<QJsonObject> steps = run.steps();
    QCOMPARE(steps.size(), 4);
    QCOMPARE(steps[1].value("ok").toBool(), false);
    QFETCH(QString, instead);
    QVERIFY2(steps[1].value("detail").toString().contains(instead),
             qPrintable(steps[1].value("detail").toString()));
    // The step after a failure runs and reports as well; a script's reboot does not ask, and
    // says what went out.
    QCOMPARE(steps[2].value("ok").toBool(), true);
    QCOMPARE(steps[2].value("detail").toString(), QStringLiteral("sent \">D 1\""));
    for (const QJsonObject &event : run.events()) {
        if (event.value("t").toString() == u"sent")
            QVERIFY(!QByteArray::fromHex(event.value("hex").toString().toLatin1())
                         .startsWith(">D 3;0"));
    }
}

// A script's quit never asks: what was typed and not written goes, and the script is told.
void TestAutomationLive::quitTellsOfUnwrittenSettings()
{
    LiveRun run;
    QVERIFY(run.start({"--gen", "1", "--type", "206"}, QString(),
                      {"wait-settings", "set:206_13_1=45", "quit"}));
    QVERIFY2(run.configurator.waitForFinished(30000), "the script did not end");
    const QList<QJsonObject> steps = run.steps();
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps[2].value("detail").toString(),
             QStringLiteral("1 settings typed and not written were discarded"));
}

// A pipe or a device named as a file is refused at once: nothing waits on it, nothing reads it
// without end.
void TestAutomationLive::onlyRegularFilesAreRead()
{
    LiveRun run;
    const QString pipe = run.path("pipe.cfg");
    QVERIFY(mkfifo(qPrintable(pipe), 0600) == 0);
    QVERIFY(run.start({"--gen", "1", "--type", "206"}, QString(),
                      {"wait-settings", "open-cfg:" + pipe, "firmware:/dev/zero", "quit"}));
    QVERIFY2(run.configurator.waitForFinished(30000), "the script did not end");
    const QList<QJsonObject> steps = run.steps();
    QCOMPARE(steps.size(), 4);
    for (int step : {1, 2}) {
        QCOMPARE(steps[step].value("ok").toBool(), false);
        QVERIFY2(steps[step].value("detail").toString().endsWith(u"not a regular file"),
                 qPrintable(steps[step].value("detail").toString()));
    }
}

// A wait that is not a number of seconds up to a day stops the script before it starts,
// instead of stalling it without a word.
void TestAutomationLive::waitsAreCheckedAtStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    for (const char *seconds : {"nan", "inf", "1e300", "-1", "86401"})
        QTest::addRow("sleep:%s", seconds)
            << QStringList{"--do", QStringLiteral("sleep:") + QLatin1String(seconds)} << "sleep";
    for (const char *seconds : {"nan", "inf", "1e10", "0"})
        QTest::addRow("--quit-after %s", seconds)
            << QStringList{"--quit-after", QLatin1String(seconds)} << "--quit-after";
}

void TestAutomationLive::waitsAreCheckedAtStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVEL_PATH), QStringList{"--no-scan"} + arguments);
    QVERIFY2(program.waitForFinished(10000), "the program did not stop at start");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(said.contains(reason), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestAutomationLive)
#include "tst_automationlive.moc"
