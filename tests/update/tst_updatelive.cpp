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
    void checkUpdateReports_data();
    void checkUpdateReports();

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
        run({"--update-url", base, "--config-url", base, "--do", "check-update", "--do",
             "update-modules", "--do", "update-program", "--do", "quit"},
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
    QCOMPARE(steps.size(), 4);
    QVERIFY2(steps[0].startsWith("check-update ok: A new software version is available"),
             qPrintable(steps[0]));
    QCOMPARE(steps[1], QStringLiteral("update-modules ok: 1 of 1 descriptions stored"));
    QVERIFY2(steps[2].startsWith("update-program ok: " + home.path() + "/Tarvessa/update_"),
             qPrintable(steps[2]));
    QVERIFY2(steps[2].endsWith("(not verified: no SHA-256 was published)"), qPrintable(steps[2]));
    // The start and the check may each have asked; the answers come back in any order.
    fetched.sort();
    fetched.removeDuplicates();
    QCOMPARE(fetched, (QStringList{"200", "201", "module", "program"}));
    QVERIFY(QFile::exists(home.filePath("data/224.json")));
}

void TestUpdateLive::checkUpdateReports_data()
{
    QTest::addColumn<QString>("server"); // "answers", "gone" or "none"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("hint"); // the notice shown, or empty
    QTest::newRow("a server that answers")
        << "answers" << true << "You are using the latest software. No update required."
        << "";
    QTest::newRow("a server not reached")
        << "gone" << false << "The update server could not be reached."
        << "The update server could not be reached.";
    QTest::newRow("no server named")
        << "none" << true << "Update information is not available: no update server is configured."
        << "";
}

// `check-update` asks the server again and reports what the strip says once it answered, or
// that it could not be reached: told apart from no server named, where nothing is asked.
void TestUpdateLive::checkUpdateReports()
{
    QFETCH(QString, server);
    QFETCH(bool, ok);
    QFETCH(QString, strip);
    QFETCH(QString, hint);
    TestHttpServer answering;
    answering.set("/info_application.php", {200, "<info><version date=\"2023-08-09\"/></info>"});
    QString base = answering.base().toString();
    if (server == u"gone") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    } else if (server == u"none") {
        base.clear();
    }
    QTemporaryDir home;
    const QList<QJsonObject> events = run({"--update-url", base, "--config-url", "", "--do",
                                           "sleep:1", "--do", "check-update", "--do", "quit"},
                                          home.path());
    QJsonObject check;
    QStringList hints;
    for (const QJsonObject &event : events) {
        if (event.value("t").toString() == u"do" &&
            event.value("action").toString() == u"check-update")
            check = event;
        if (event.value("t").toString() == u"hint" && event.value("kind").toInt() == 2)
            hints.append(event.value("text").toString());
        if (server == u"none")
            QVERIFY(event.value("t").toString() != u"fetch");
    }
    QCOMPARE(check.value("ok").toBool(), ok);
    QCOMPARE(check.value("detail").toString().section(" | ", 0, 0), strip);
    QCOMPARE(hints.contains(hint), !hint.isEmpty());
    if (server == u"answers") // at the start, and again for the check
        QCOMPARE(answering.requests.size(), 2);
}

QTEST_GUILESS_MAIN(TestUpdateLive)
#include "tst_updatelive.moc"
