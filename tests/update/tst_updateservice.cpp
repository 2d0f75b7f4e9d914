// The update service against a web server on the loopback that answers well, badly or not at
// all: only whole, successful answers count, and nothing fetched is trusted before it is checked.
#include "core/Process.h"
#include "link/Device.h"
#include "protocol/ReceiveState.h"
#include "support/TestHttpServer.h"
#include "update/UpdateService.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ProgramPath = QStringLiteral("/info_application.php");
const QString ListPath = QStringLiteral("/public-api/v1/device-types/configurations/current");
const QString DevicePath = QStringLiteral("/info_device.php");

QString modulePath(int type)
{
    return QStringLiteral("/public-api/v1/device-types/%1/configuration/with-translations")
        .arg(type);
}

// The window, as the service sees it: it writes down what it is told.
class RecordingUpdateHost : public UpdateHost
{
public:
    int language() const override { return 1; }
    void showHint(int kind, const QString &text) override { hints.append({kind, text}); }
    void showExternalInfo(int ident, const QString &text) override { texts.append({ident, text}); }
    Device *currentDevice() const override { return device; }
    void loadSettingsPage(const QString &type) override { reloaded.append(type); }
    void updateWelcomePage() override { ++welcomes; }
    void showProgress(qint64, qint64) override {}
    void showProgressText(const QString &) override {}

    QList<QPair<int, QString>> texts;
    QList<QPair<int, QString>> hints;
    QStringList reloaded;
    int welcomes = 0;
    Device *device = nullptr;
};

const QByteArray Description =
    R"({"data":{"sectionList":[{"name":"s","subSectionList":[]}],"settingViewList":[],)"
    R"("settingDictionaryList":[]}})";

} // namespace

class TestUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startTexts();
    void failedFetches_data();
    void failedFetches();
    void newerDeviceRequestSupersedes();
    void modulesAreCheckedAndSwappedIn();
    void programIsKeptNotRun_data();
    void programIsKeptNotRun();
    void cancelledProgramLeavesNothing();

private:
    std::unique_ptr<UpdateService> makeService(UpdateLimits limits = UpdateLimits());

    QTemporaryDir m_data;
    TestHttpServer *m_server = nullptr;
    RecordingUpdateHost m_host;
};

void TestUpdateService::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Process::initDataFolder(m_data.path());
}

void TestUpdateService::init()
{
    delete m_server;
    m_server = new TestHttpServer;
    m_host = RecordingUpdateHost();
}

std::unique_ptr<UpdateService> TestUpdateService::makeService(UpdateLimits limits)
{
    return std::make_unique<UpdateService>(m_host, m_server->base(), m_server->base(), nullptr,
                                           limits);
}

void TestUpdateService::startTexts()
{
    m_server->set(ProgramPath, {200, "<info><version date=\"230915\" url=\"http://x/q\"/></info>"});
    m_server->set(ListPath, {200, R"({"data":[]})"});
    auto service = makeService();
    service->fetchStartTexts();
    QTRY_COMPARE(m_host.texts.size(), 2);
    QVERIFY(
        m_host.texts.contains({200, "<info><version date=\"230915\" url=\"http://x/q\"/></info>"}));
    QVERIFY(m_host.texts.contains({201, R"({"data":[]})"}));
    QVERIFY(m_server->requests.contains(ProgramPath + "?soft=20230809"));

    // No server named: nothing is asked.
    UpdateService quiet(m_host, QUrl(), QUrl(), nullptr);
    quiet.fetchStartTexts();
    QTest::qWait(100);
    QCOMPARE(m_host.texts.size(), 2);
}

void TestUpdateService::failedFetches_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("manner");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    const QByteArray info = "<info><version date=\"230915\" url=\"http://x/q\"/></info>";
    QTest::newRow("not found") << 404 << int(TestHttpServer::Manner::Whole) << info << false;
    QTest::newRow("server error") << 500 << int(TestHttpServer::Manner::Whole) << info << false;
    QTest::newRow("truncated") << 200 << int(TestHttpServer::Manner::Truncated) << info << false;
    QTest::newRow("larger than allowed")
        << 200 << int(TestHttpServer::Manner::Whole) << QByteArray(300, 'x') << false;
    QTest::newRow("never answers") << 200 << int(TestHttpServer::Manner::Silent) << info << false;
    QTest::newRow("connection refused")
        << 200 << int(TestHttpServer::Manner::Whole) << info << true;
}

void TestUpdateService::failedFetches()
{
    QFETCH(int, status);
    QFETCH(int, manner);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    m_server->set(ProgramPath, {status, body, TestHttpServer::Manner(manner)});
    QUrl base = m_server->base();
    if (refused) {
        delete m_server; // nobody listens on that port any more
        m_server = nullptr;
    }
    UpdateLimits limits;
    limits.timeoutMs = 300;
    limits.textBytes = 200;
    UpdateService service(m_host, base, QUrl(), nullptr, limits);
    service.fetchStartTexts();
    QTRY_COMPARE(m_host.texts.size(), 1);
    QCOMPARE(m_host.texts.first(), (QPair<int, QString>{200, QString()}));
    QVERIFY(m_host.hints.isEmpty());
}

void TestUpdateService::newerDeviceRequestSupersedes()
{
    m_server->set(DevicePath,
                  {200, "<info><en name=\"T\">t</en></info>", TestHttpServer::Manner::Whole, 300});
    auto service = makeService();
    service->requestDeviceInfo("1", "206", "861536030196437", "206:14|2.05");
    QTRY_COMPARE(m_server->requests.size(), 1);
    service->requestDeviceInfo("2", "206", "861536030196437", "206:14|2.05");
    QTRY_COMPARE(m_host.texts.size(), 1);
    QTest::qWait(500);
    QCOMPARE(m_host.texts.size(), 1); // the first answer never reaches the page
    QCOMPARE(m_server->requests.constLast(),
             DevicePath + "?idsn=2&type=206&imei=861536030196437&soft=206%3A14%7C2.05");
}

void TestUpdateService::modulesAreCheckedAndSwappedIn()
{
    QFile old(m_data.filePath("205.json"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the description of before");
    old.close();
    m_server->set(modulePath(224), {200, Description});
    m_server->set(modulePath(205), {200, "{ not json"});
    m_server->set(modulePath(213), {200, R"({"data":{"sectionList":[],"settingViewList":[],)"
                                         R"("settingDictionaryList":[]}})"});
    Device device{QString()};
    device.reportedType = QStringLiteral("224");
    m_host.device = &device;

    auto service = makeService();
    QSignalSpy done(service.get(), &UpdateService::modulesUpdated);
    service->updateModules(R"({"data":[{"deviceTypeId":"205","createdAt":"2024-03-01 10:00"},)"
                           R"({"deviceTypeId":"224","createdAt":"2024-03-02 11:30:00"},)"
                           R"({"deviceTypeId":"213","createdAt":"2024-03-03 09:00"}]})");
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().at(0).toInt(), 1);
    QCOMPARE(done.first().at(1).toInt(), 3);

    QFile stored(m_data.filePath("224.json"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), Description);
    QCOMPARE(stored.fileTime(QFileDevice::FileModificationTime),
             QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the description of before"));
    QVERIFY(!QFile::exists(m_data.filePath("213.json")));
    QCOMPARE(m_host.reloaded, QStringList{"224"});
    QCOMPARE(m_host.welcomes, 1);
    m_host.device = nullptr;
}

void TestUpdateService::programIsKeptNotRun_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("ok");
    QTest::newRow("kept") << "/q.run" << qint64(1 << 20) << true;
    QTest::newRow("larger than allowed") << "/q.run" << qint64(10) << false;
    QTest::newRow("not found") << "/missing" << qint64(1 << 20) << false;
    QTest::newRow("a file address") << "file:///bin/true" << qint64(1 << 20) << false;
}

void TestUpdateService::programIsKeptNotRun()
{
    QFETCH(QString, address);
    QFETCH(qint64, cap);
    QFETCH(bool, ok);
    QTemporaryDir scratch;
    const QString marker = scratch.filePath("ran");
    const QByteArray script = "#!/bin/sh\ntouch " + marker.toLocal8Bit() + "\n";
    m_server->set("/q.run", {200, script});
    UpdateLimits limits;
    limits.programBytes = cap;
    auto service = makeService(limits);
    const QUrl url =
        address.startsWith(u'/') ? m_server->base().resolved(QUrl(address)) : QUrl(address);
    QSignalSpy done(service.get(), &UpdateService::programUpdated);
    service->updateProgram(url, QByteArray());
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), ok);
    const QString kept = service->downloadedProgram();
    QCOMPARE(!kept.isEmpty(), ok);
    if (ok) {
        QVERIFY(kept.startsWith(UpdateService::updateFolder()));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), script);
        QVERIFY(!(file.permissions() & QFileDevice::ExeUser));
    } else {
        QVERIFY(m_host.hints.constLast().first == 0);
    }
    QTest::qWait(100);
    QVERIFY(!QFile::exists(marker)); // nothing downloaded ever runs here
    if (address.startsWith(u"file"))
        QVERIFY(m_server->requests.isEmpty());
}

void TestUpdateService::cancelledProgramLeavesNothing()
{
    m_server->set("/slow.run", {200, "late", TestHttpServer::Manner::Whole, 2000});
    const QString kept = UpdateService::updateFolder() + "update_" +
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QFile::remove(kept);
    auto service = makeService();
    QSignalSpy done(service.get(), &UpdateService::programUpdated);
    service->updateProgram(m_server->base().resolved(QUrl("/slow.run")), QByteArray());
    QTRY_COMPARE(m_server->requests.size(), 1);
    service->cancelProgram();
    QTRY_COMPARE(done.size(), 1);
    QVERIFY(!done.first().at(0).toBool());
    QVERIFY(service->downloadedProgram().isEmpty());
    QVERIFY(!QFile::exists(kept));
}

QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_updateservice.moc"
