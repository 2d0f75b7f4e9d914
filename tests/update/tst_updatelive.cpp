// The configurator, headless, against update and configuration servers on the loopback, driven
// by --do: it learns of a newer program and newer descriptions, stores the descriptions where
// the settings page reads them, and keeps the program in the update folder.
#include "support/TestHttpServer.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray Description =
    R"({"data":{"sectionList":[{"name":"s","subSectionList":[]}],"settingViewList":[],)"
    R"("settingDictionaryList":[]}})";

} // namespace

class TestUpdateLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newerProgramAndDescriptions();
    void noServerSaysSoAtOnce();

private:
    QList<QJsonObject> run(const QStringList &arguments, const QString &home);
};

QList<QJsonObject> TestUpdateLive::run(const QStringList &arguments, const QString &home)
{
    QProcess configurator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", home);
    configurator.setProcessEnvironment(environment);
    configurator.start(
        QStringLiteral(QUORVEL_PATH),
        QStringList{"--no-scan", "--trace", "-", "--lang", "en", "--data-dir", home + "/data"} +
            arguments);
    // The servers live in this process: the event loop must run while the program talks to them.
    QDeadlineTimer deadline(30000);
    while (configurator.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    QList<QJsonObject> events;
    for (const QByteArray &line : configurator.readAllStandardOutput().split('\n'))
        events.append(QJsonDocument::fromJson(line).object());
    return events;
}

void TestUpdateLive::newerProgramAndDescriptions()
{
    TestHttpServer server;
    server.set("/info_application.php",
               {200, "<info><version date=\"2030-01-01\" url=\"" +
                         server.base().toString().toLatin1() + "/q.run\"/></info>"});
    server.set("/public-api/v1/device-types/configurations/current",
               {200, R"({"data":[{"deviceTypeId":"224","createdAt":"2030-01-01 08:00"}]})"});
    server.set("/public-api/v1/device-types/224/configuration/with-translations",
               {200, Description});
    server.set("/q.run", {200, "the new program"});
    QTemporaryDir home;
    const QString base = server.base().toString();
    const QList<QJsonObject> events =
        run({"--update-url", base, "--config-url", base, "--do", "sleep:1", "--do", "check-update",
             "--do", "update-modules", "--do", "update-program", "--do", "quit"},
            home.path());

    QStringList steps;
    QStringList fetched;
    for (const QJsonObject &event : events) {
        if (event.value("t").toString() == u"do")
            steps.append(event.value("action").toString() +
                         (event.value("ok").toBool() ? " ok: " : " failed: ") +
                         event.value("detail").toString());
        if (event.value("t").toString() == u"fetch" && event.value("ok").toBool())
            fetched.append(event.value("id").toVariant().toString());
    }
    QCOMPARE(steps.size(), 5);
    QVERIFY2(steps[1].startsWith("check-update ok: A new software version is available"),
             qPrintable(steps[1]));
    QCOMPARE(steps[2], QStringLiteral("update-modules ok: 1 of 1 descriptions stored"));
    QVERIFY2(steps[3].startsWith("update-program ok: " + home.path() + "/Tarvessa/update_"),
             qPrintable(steps[3]));
    fetched.sort(); // the first two are asked at once and may come back in either order
    QCOMPARE(fetched, (QStringList{"200", "201", "module", "program"}));
    QVERIFY(QFile::exists(home.filePath("data/224.json")));
}

void TestUpdateLive::noServerSaysSoAtOnce()
{
    QTemporaryDir home;
    const QList<QJsonObject> events =
        run({"--update-url", "", "--config-url", "", "--do", "check-update", "--do", "quit"},
            home.path());
    QJsonObject welcome;
    for (const QJsonObject &event : events) {
        QVERIFY(event.value("t").toString() != u"fetch");
        if (event.value("t").toString() == u"welcome")
            welcome = event;
    }
    QCOMPARE(welcome.value("label1").toString(),
             QStringLiteral("Software update information not available."));
    QCOMPARE(welcome.value("button").toString(), QString());
}

QTEST_GUILESS_MAIN(TestUpdateLive)
#include "tst_updatelive.moc"
