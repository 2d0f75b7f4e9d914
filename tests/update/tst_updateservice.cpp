// The update service against a web server on the loopback that answers well, badly or not at
// all: only whole, successful answers count, and nothing fetched is trusted before it is checked.
#include "core/Process.h"
#include "core/Trace.h"
#include "link/Device.h"
#include "protocol/ReceiveState.h"
#include "support/TestHttpServer.h"
#include "update/ProgramInstall.h"
#include "update/UpdateService.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The test server is given answers by path alone, while the requests it records include the query.
const QString ProgramPath = QStringLiteral("/info_application.php");
const QString ListPath = QStringLiteral("/public-api/v1/device-types/configurations/current");
const QString DevicePath = QStringLiteral("/info_device.php");

// The address one type's description is fetched from; tests use it to prepare an answer for each
// type.
QString modulePath(int type)
{
    return QStringLiteral("/public-api/v1/device-types/%1/configuration/with-translations")
        .arg(type);
}

// The window, as the service sees it: it writes down what it is told.
class RecordingUpdateHost : public UpdateHost
{
public:
    // Hints arrive as a signal of the context rather than through a method of the host. The
    // connection lives as long as m_context, which is declared last and so destroyed before the
    // lists the lambda writes to.
    RecordingUpdateHost()
    {
        QObject::connect(&m_context, &WindowContext::hintRequested,
                         [this](HintKind kind, const QString &text) {
                             hints.append({int(kind), text});
                         });
    }
    WindowContext &context() const override { return m_context; }
    // Clears what was recorded but leaves the context alone, because the connection made in the
    // constructor must survive from test to test.
    void forget()
    {
        texts.clear();
        hints.clear();
        reloaded.clear();
        welcomes = 0;
        device = nullptr;
    }
    void showExternalInfo(int ident, const QString &text) override { texts.append({ident, text}); }
    Device *currentDevice() const override { return device; }
    void loadSettingsPage(const QString &type) override { reloaded.append(type); }
    void updateWelcomePage() override { ++welcomes; }
    void showProgress(qint64, qint64) override {}
    void showProgressText(const QString &) override {}

    // The number tells which text it is: 200 for the program information, 201 for the module list.
    // A failed fetch is recorded too, with an empty text.
    QList<QPair<int, QString>> texts;
    // The kind is kept as int so that pairs compare easily: 0 comes with a failed program
    // download, 1 with a verified program, 2 with a notice such as a server not reached.
    QList<QPair<int, QString>> hints;
    QStringList reloaded;
    int welcomes = 0;
    // Not owned. A test that points it at a local Device must set it back to null before that
    // Device goes away.
    Device *device = nullptr;

private:
    // Mutable because context() is const in the interface yet hands out a reference that can be
    // modified.
    mutable WindowContext m_context{1};
};

// A small description that passes the checks: it has one section, and having no settings at all is
// allowed.
const QByteArray Description =
    R"({"data":{"sectionList":[{"name":"s","subSectionList":[]}],"settingViewList":[],)"
    R"("settingDictionaryList":[]}})";

// A description with `settings` setting views, padded with a caption of `padding` bytes.
QByteArray descriptionWith(int settings, int padding = 0)
{
    // Just the number of views matters to the limit on settings, so each view holds nothing but
    // its number.
    QJsonArray views;
    for (int i = 0; i < settings; ++i)
        views.append(QJsonObject{{"number", i}});
    // The padding is plain ASCII, one byte per character in the JSON, so the result is larger than
    // `padding` by the fixed frame and the views.
    const QJsonObject data{
        {"sectionList", QJsonArray{QJsonObject{{"name", QString(padding, u's')}}}},
        {"settingViewList", views},
        {"settingDictionaryList", QJsonArray()}};
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

// A QVERIFY that fails in here marks the test as failed but returns from this helper alone. The
// file is flushed and closed when `file` goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The "fetch" events of a trace, by their id.
QHash<QString, QJsonObject> fetchEvents(const QString &tracePath)
{
    // If an id occurs several times, its last event wins. A trace that cannot be opened gives an
    // empty result, which a test then sees as missing values.
    QFile file(tracePath);
    QHash<QString, QJsonObject> events;
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        // The id can be a number such as 200 or a word such as "program"; going through QVariant
        // turns both into a string. Empty lines parse to an empty object and drop out here.
        if (event.value("t").toString() == u"fetch")
            events.insert(event.value("id").toVariant().toString(), event);
    }
    return events;
}

} // namespace

// Each test sets up answers on a fresh loopback server, starts a request on the service, and waits
// for the host's records or a signal to show the outcome. Answers arrive through the event loop,
// so the waiting macros, which keep it running, are essential.
class TestUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startTexts();
    void failedFetches_data();
    void failedFetches();
    void checkAsksAgain();
    void answersCountedWhileArriving_data();
    void answersCountedWhileArriving();
    void newerDeviceRequestSupersedes();
    void modulesAreCheckedAndSwappedIn();
    void moduleListBounds_data();
    void moduleListBounds();
    void storeBounds_data();
    void storeBounds();
    void updateFolderFollowsAppData();
    void programIsKeptNotRun_data();
    void programIsKeptNotRun();
    void programChecksum_data();
    void programChecksum();
    void cancelledProgramLeavesNothing();

private:
    std::unique_ptr<UpdateService> makeService(UpdateLimits limits = UpdateLimits());

    // The data folder shared by the tests. Those that count files or fill the folder switch to one
    // of their own and switch back at their end.
    QTemporaryDir m_data;
    // Replaced before each test and each data row; a test may delete it to get a port where nobody
    // listens, but must then set it to null.
    TestHttpServer *m_server = nullptr;
    RecordingUpdateHost m_host;
};

// Test mode moves the standard locations away from the user's real folders. Since the update
// folder is derived from them, this must happen before a test downloads a program.
void TestUpdateService::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Process::initDataFolder(m_data.path());
}

// Qt Test calls this before every data row as well, so request counts and recorded texts start
// from zero each time. Deleting a null server, as the refused connection leaves behind, does
// nothing.
void TestUpdateService::init()
{
    delete m_server;
    m_server = new TestHttpServer;
    m_host.forget();
}

// Both the update server and the configuration service are the one test server, which works
// because their paths differ. Tests that need separate or missing servers build the service
// themselves.
std::unique_ptr<UpdateService> TestUpdateService::makeService(UpdateLimits limits)
{
    return std::make_unique<UpdateService>(m_host, m_server->base(), m_server->base(), nullptr,
                                           limits);
}

void TestUpdateService::startTexts()
{
    // The texts are handed on exactly as they were received; reading them is not the service's
    // task.
    m_server->set(ProgramPath, {200, "<info><version date=\"230915\" url=\"http://x/q\"/></info>"});
    m_server->set(ListPath, {200, R"({"data":[]})"});
    auto service = makeService();
    service->fetchStartTexts();
    QTRY_COMPARE(m_host.texts.size(), 2);
    QVERIFY(
        m_host.texts.contains({200, "<info><version date=\"230915\" url=\"http://x/q\"/></info>"}));
    QVERIFY(m_host.texts.contains({201, R"({"data":[]})"}));
    // The query carries the program's build date, 2023-08-09, in compact form.
    QVERIFY(m_server->requests.contains(ProgramPath + "?soft=20230809"));
    QCOMPARE(service->updateServerState(), UpdateInfo::ServerState::Answered);
    QVERIFY(m_host.hints.isEmpty());

    // No server named: nothing is asked, and nothing is said to have failed.
    UpdateService quiet(m_host, QUrl(), QUrl(), nullptr);
    // With no address to ask, checking() is false straight after the call. The second service
    // reports to the same host, so after the wait the count must still be the 2 texts from before.
    quiet.fetchStartTexts();
    QVERIFY(!quiet.checking());
    QTest::qWait(100);
    QCOMPARE(m_host.texts.size(), 2);
    QCOMPARE(quiet.updateServerState(), UpdateInfo::ServerState::NotConfigured);
    QVERIFY(m_host.hints.isEmpty());
}

void TestUpdateService::failedFetches_data()
{
    // The rows cover the ways a fetch can fail: by status, by a broken transfer, by size, by time
    // and by a missing server. Apart from the oversized row, the body would be a valid answer, so
    // the failure cannot be put down to its content.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("manner");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    const QByteArray info = "<info><version date=\"230915\" url=\"http://x/q\"/></info>";
    QTest::newRow("moved for good") << 301 << int(TestHttpServer::Manner::Whole) << info << false;
    QTest::newRow("not found") << 404 << int(TestHttpServer::Manner::Whole) << info << false;
    QTest::newRow("server error") << 500 << int(TestHttpServer::Manner::Whole) << info << false;
    QTest::newRow("truncated") << 200 << int(TestHttpServer::Manner::Truncated) << info << false;
    // 300 bytes against the limit of 200 set in the test; the info text used in the other rows
    // stays well below that.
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
    // The address is taken while the server still exists, because its port is needed after the
    // deletion.
    QUrl base = m_server->base();
    if (refused) {
        delete m_server; // nobody listens on that port any more
        m_server = nullptr;
    }
    if (m_server)
        m_server->set(ListPath, {status, body, TestHttpServer::Manner(manner)});
    UpdateLimits limits;
    // A short timeout lets the silent server fail well within the waiting time of QTRY_COMPARE.
    limits.timeoutMs = 300;
    limits.textBytes = 200;
    UpdateService service(m_host, base, base, nullptr, limits);
    service.fetchStartTexts();
    // The requests count as pending as soon as they are started, before the event loop has run.
    QVERIFY(service.checking());
    QTRY_COMPARE(m_host.texts.size(), 2);
    QVERIFY(!service.checking());
    // A failure is passed on as an empty text, not as silence, so the window learns that the
    // waiting is over.
    QVERIFY(m_host.texts.contains({200, QString()}));
    QVERIFY(m_host.texts.contains({201, QString()}));
    // Told apart from a server that was never named: a notice for each, and the strip's state.
    QCOMPARE(service.updateServerState(), UpdateInfo::ServerState::Unreachable);
    QCOMPARE(m_host.hints.size(), 2);
    QVERIFY(m_host.hints.contains({2, "The update server could not be reached."}));
    QVERIFY(m_host.hints.contains({2, "The configuration service could not be reached."}));
}

// "Check" asks every server again, the device's news included, and the new answers replace
// the old ones.
void TestUpdateService::checkAsksAgain()
{
    m_server->set(ProgramPath, {200, "<info><version date=\"230915\" url=\"http://x/q\"/></info>"});
    m_server->set(ListPath, {200, R"({"data":[]})"});
    m_server->set(DevicePath, {200, "<info><en name=\"T\">t</en></info>"});
    auto service = makeService();
    service->fetchStartTexts();
    // Once made, this request is remembered: checkAgain() repeats it without being given the
    // device's data again.
    service->requestDeviceInfo("1", "206", "861536030196437", "206:14|2.05");
    QTRY_COMPARE(m_host.texts.size(), 3);
    QTRY_VERIFY(!service->checking());

    m_server->set(ProgramPath, {200, "<info><version date=\"231001\" url=\"http://x/r\"/></info>"});
    // Just the texts are cleared. The server's list of requests keeps growing, and the count
    // further down relies on that.
    m_host.texts.clear();
    service->checkAgain();
    QVERIFY(service->checking());
    QTRY_COMPARE(m_host.texts.size(), 3);
    QVERIFY(!service->checking());
    QVERIFY(
        m_host.texts.contains({200, "<info><version date=\"231001\" url=\"http://x/r\"/></info>"}));
    // Three requests at first and three for the check. The first address occurs twice with the
    // same query, so the check asks for exactly the same thing.
    QCOMPARE(m_server->requests.size(), 6);
    QCOMPARE(m_server->requests.count(m_server->requests.first()), 2);

    // Asked again while the answers are still awaited: only the newest count.
    m_host.texts.clear();
    // The second call replaces the three requests of the first. The extra 200 ms give stale
    // answers time to show up, which would raise the count above 3.
    service->checkAgain();
    service->checkAgain();
    QTRY_COMPARE(m_host.texts.size(), 3);
    QTest::qWait(200);
    QCOMPARE(m_host.texts.size(), 3);
}

void TestUpdateService::answersCountedWhileArriving_data()
{
    // The program column chooses which fetch is tried, since texts and programs have separate size
    // limits.
    QTest::addColumn<int>("manner");
    QTest::addColumn<bool>("program");
    QTest::newRow("text, chunked without end") << int(TestHttpServer::Manner::Chunked) << false;
    QTest::newRow("text, longer than the time allows")
        << int(TestHttpServer::Manner::Overlong) << false;
    QTest::newRow("program, chunked without end") << int(TestHttpServer::Manner::Chunked) << true;
}

// An answer that goes on and on is ended as soon as what was taken passes the cap, not once
// the network layer has buffered it; its connection is closed with the fetch.
void TestUpdateService::answersCountedWhileArriving()
{
    QFETCH(int, manner);
    QFETCH(bool, program);
    // 2 MiB, a lowered limit that keeps the test short; the texts run against their default limit.
    constexpr qint64 ProgramCap = 2 << 20;
    const QByteArray piece(16 * 1024, 'x');
    m_server->set(ProgramPath, {200, piece, TestHttpServer::Manner(manner)});
    m_server->set("/q.run", {200, piece, TestHttpServer::Manner(manner)});
    QTemporaryDir scratch;
    // The number of bytes taken is reported nowhere but in the trace, so the trace is switched on
    // for this test.
    QVERIFY(Trace::open(scratch.filePath("trace")));
    UpdateLimits limits;
    limits.programBytes = ProgramCap;
    auto service = makeService(limits);
    QSignalSpy programDone(service.get(), &UpdateService::programUpdated);
    if (program)
        service->updateProgram(m_server->base().resolved(QUrl("/q.run")), QByteArray());
    else
        service->fetchStartTexts();
    // The two kinds of fetch end differently: a program with the programUpdated signal, a text
    // with an empty text at the host.
    if (program)
        QTRY_COMPARE(programDone.size(), 1);
    else
        QTRY_VERIFY(m_host.texts.contains({200, QString()}));
    // Closed before it is read back.
    Trace::close();
    const qint64 cap = program ? ProgramCap : limits.textBytes;
    const QJsonObject fetched =
        fetchEvents(scratch.filePath("trace")).value(program ? "program" : "200");
    QVERIFY(!fetched.value("ok").toBool());
    const qint64 taken = fetched.value("bytes").toInteger();
    // The count has to pass the cap for the fetch to be stopped, but by no more than 64 KiB, which
    // is four pieces. For the program that means at most 2097152 + 65536 = 2162688 bytes.
    QVERIFY2(taken > cap && taken <= cap + 64 * 1024, qPrintable(QString::number(taken)));
    // The server notices the closing through the event loop, hence the waiting form.
    QTRY_COMPARE(m_server->openConnections, 0);
    // The part that had already arrived must not remain in the update folder.
    if (program)
        QVERIFY(!QFile::exists(ProgramInstall::downloadPath()));
}

void TestUpdateService::newerDeviceRequestSupersedes()
{
    // The delay of 300 ms keeps the first answer pending while the second request is made.
    m_server->set(DevicePath,
                  {200, "<info><en name=\"T\">t</en></info>", TestHttpServer::Manner::Whole, 300});
    auto service = makeService();
    service->requestDeviceInfo("1", "206", "861536030196437", "206:14|2.05");
    // Waits until the first request has really reached the server; otherwise it might be replaced
    // before it was sent, and the test would show nothing.
    QTRY_COMPARE(m_server->requests.size(), 1);
    service->requestDeviceInfo("2", "206", "861536030196437", "206:14|2.05");
    QTRY_COMPARE(m_host.texts.size(), 1);
    // Longer than the server's delay, so a first answer that was still let through would have
    // arrived by now.
    QTest::qWait(500);
    QCOMPARE(m_host.texts.size(), 1); // the first answer never reaches the page
    QCOMPARE(m_server->requests.constLast(),
             DevicePath + "?idsn=2&type=206&imei=861536030196437&soft=206%3A14%7C2.05");
}

void TestUpdateService::modulesAreCheckedAndSwappedIn()
{
    // An older description stands in the way of the broken answer for 205, to show that a failed
    // update leaves the existing file as it was.
    QFile old(m_data.filePath("205.json"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the description of before");
    old.close();
    m_server->set(modulePath(224), {200, Description});
    m_server->set(modulePath(205), {200, "{ not json"});
    // Valid JSON with the right keys, but without a single section; that alone makes it unusable
    // as a description.
    m_server->set(modulePath(213), {200, R"({"data":{"sectionList":[],"settingViewList":[],)"
                                         R"("settingDictionaryList":[]}})"});
    // The connected device is of type 224, the one type here whose description is stored, so its
    // settings page has to be loaded again.
    Device device{QString()};
    device.setReportedType(QStringLiteral("224"));
    m_host.device = &device;

    auto service = makeService();
    QSignalSpy done(service.get(), &UpdateService::modulesUpdated);
    service->updateModules(R"({"data":[{"deviceTypeId":"205","createdAt":"2024-03-01 10:00"},)"
                           R"({"deviceTypeId":"224","createdAt":"2024-03-02 11:30:00"},)"
                           R"({"deviceTypeId":"213","createdAt":"2024-03-03 09:00"}]})");
    QVERIFY(done.wait(5000));
    // The signal carries how many descriptions were stored and how many the list named: 1 of 3.
    QCOMPARE(done.first().at(0).toInt(), 1);
    QCOMPARE(done.first().at(1).toInt(), 3);

    QFile stored(m_data.filePath("224.json"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), Description);
    // The stored file gets the list's createdAt as its modification time. UpdateInfo compares just
    // that time with the list, so a stored type stops being offered as newer.
    QCOMPARE(stored.fileTime(QFileDevice::FileModificationTime),
             QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the description of before"));
    QVERIFY(!QFile::exists(m_data.filePath("213.json")));
    // One reload for the device's own type, and one update of the welcome page for the whole run
    // rather than one per module.
    QCOMPARE(m_host.reloaded, QStringList{"224"});
    QCOMPARE(m_host.welcomes, 1);
    // The device is a local variable, and the host outlives it.
    m_host.device = nullptr;
}

void TestUpdateService::moduleListBounds_data()
{
    // The ids are raw JSON, quotes included, and are pasted into the list as they stand.
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("listed");
    // Types run from 1 to 255: 0 and 256 lie just outside, so one of the five entries is asked
    // for. The refused ones still count as listed.
    QTest::newRow("ids out of the types' range")
        << R"("0", "256", "224", "-1", "70000")" << QStringList{"224"} << 1 << 5;
    // The repeated 224 is asked for once and stored once, yet the list counts as 3.
    QTest::newRow("a type named again")
        << R"("224", "205", "224")" << QStringList{"224", "205"} << 2 << 3;
    QTest::newRow("an id that is no number") << R"("abc")" << QStringList() << 0 << 1;
    QTest::newRow("the first type and the last")
        << R"("1", "255")" << QStringList{"1", "255"} << 2 << 2;
}

// No list makes the program store more descriptions than there are device types.
void TestUpdateService::moduleListBounds()
{
    // A folder of its own lets the test count the files at the end without those left by other
    // tests.
    QFETCH(QString, ids);
    QFETCH(QStringList, asked);
    QFETCH(int, stored);
    QFETCH(int, listed);
    QTemporaryDir data;
    Process::initDataFolder(data.path());
    // Answers exist for the four valid types of the table; the requests recorded later show
    // whether another id was tried.
    for (int type : {1, 205, 224, 255})
        m_server->set(modulePath(type), {200, Description});
    QString list;
    for (const QString &id : ids.split(", "))
        list += (list.isEmpty() ? "" : ",") + QStringLiteral(R"({"deviceTypeId":%1,)"
                                                             R"("createdAt":"2024-03-01 10:00"})")
                                                  .arg(id);
    auto service = makeService();
    QSignalSpy done(service.get(), &UpdateService::modulesUpdated);
    service->updateModules(R"({"data":[)" + list + "]}");
    // Unlike QSignalSpy::wait, this also accepts a signal sent before updateModules() returned,
    // which is possible when the list leaves nothing to fetch.
    QTRY_COMPARE(done.size(), 1);
    QStringList requested;
    for (const QString &request : std::as_const(m_server->requests))
        requested.append(request.section(u'/', 4, 4));
    // The order counts too: types are requested as the list first names them.
    QCOMPARE(requested, asked);
    QCOMPARE(done.first().at(0).toInt(), stored);
    QCOMPARE(done.first().at(1).toInt(), listed);
    // Equal to the number stored, so no temporary or partial files remain beside the descriptions.
    QCOMPARE(QDir(data.path()).entryList(QDir::Files).size(), stored);
    // The temporary folder is about to be deleted, so the shared one must be in place again for
    // later tests.
    Process::initDataFolder(m_data.path());
}

void TestUpdateService::storeBounds_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<qint64>("descriptionCap");
    QTest::addColumn<qint64>("storeCap");
    QTest::addColumn<QString>("storedBefore"); // a file of 1500 bytes already there
    QTest::addColumn<bool>("stored");
    const qint64 eightMiB = 8 << 20;
    const qint64 sixtyFourMiB = qint64(64) << 20;
    // 2000 settings is the last accepted number and 2001 the first refused, with both size limits
    // far away.
    QTest::newRow("as many settings as a type may have")
        << descriptionWith(2000) << eightMiB << sixtyFourMiB << "" << true;
    QTest::newRow("more settings than any type has")
        << descriptionWith(2001) << eightMiB << sixtyFourMiB << "" << false;
    // The padding alone reaches the cap of 2000 bytes, and the JSON around it takes the
    // description over.
    QTest::newRow("larger than a description may be")
        << descriptionWith(1, 2000) << qint64(2000) << sixtyFourMiB << "" << false;
    // 1500 bytes for 205.json and more than 600 for the new description pass the total of 2000.
    QTest::newRow("the stored ones would take too much")
        << descriptionWith(1, 600) << eightMiB << qint64(2000) << "205.json" << false;
    // The 1500 bytes belong to the file being replaced, so they are not counted: the new
    // description alone stays below 2000.
    QTest::newRow("within the total once the old copy goes")
        << descriptionWith(1, 600) << eightMiB << qint64(2000) << "224.json" << true;
    // Same sizes as in the refused case, but notes.json is not named after a device type and stays
    // out of the sum.
    QTest::newRow("other files do not count")
        << descriptionWith(1, 600) << eightMiB << qint64(2000) << "notes.json" << true;
}

// What the configuration service sends is refused before it replaces anything when it is
// larger, or has more settings, than a description can, or would fill the data folder.
void TestUpdateService::storeBounds()
{
    QFETCH(QByteArray, description);
    QFETCH(qint64, descriptionCap);
    QFETCH(qint64, storeCap);
    QFETCH(QString, storedBefore);
    QFETCH(bool, stored);
    QTemporaryDir data;
    Process::initDataFolder(data.path());
    const QByteArray before = "the description of before";
    writeFile(data.filePath("224.json"), before);
    // When the row names 224.json, this overwrites the short file written just above with the
    // larger one.
    if (!storedBefore.isEmpty())
        writeFile(data.filePath(storedBefore), QByteArray(1500, ' '));
    m_server->set(modulePath(224), {200, description});
    UpdateLimits limits;
    limits.descriptionBytes = descriptionCap;
    limits.storedModuleBytes = storeCap;
    auto service = makeService(limits);
    QSignalSpy done(service.get(), &UpdateService::modulesUpdated);
    // The id is given as a number here and as a string in the other lists; both must work.
    service->updateModules(R"({"data":[{"deviceTypeId":224,"createdAt":"2024-03-01 10:00"}]})");
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().at(0).toInt(), stored ? 1 : 0);
    QFile file(data.filePath("224.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Either the complete new description or the untouched old one, but no mixture and no missing
    // file.
    QCOMPARE(file.readAll(), stored ? description : before);
    Process::initDataFolder(m_data.path());
}

// The update folder is found the same way everywhere: in APPDATA where that is set (Windows),
// else in the data home.
void TestUpdateService::updateFolderFollowsAppData()
{
    QTemporaryDir appData;
    // The folder is worked out anew on each call, so changing the variable takes effect at once.
    qputenv("APPDATA", appData.path().toLocal8Bit());
    QCOMPARE(Process::updateFolder(), appData.path() + "/Tarvessa/");
    QVERIFY(ProgramInstall::downloadPath().startsWith(appData.path() + "/Tarvessa/update_"));
    // Must be removed again, since the later download tests would otherwise use a folder that no
    // longer exists. Without it the data home counts, which test mode has redirected.
    qunsetenv("APPDATA");
    QCOMPARE(Process::updateFolder(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarvessa/");
}

void TestUpdateService::programIsKeptNotRun_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("ok");
    // The script is far smaller than 1 MiB but larger than the 10 bytes of the next row.
    QTest::newRow("kept") << "/q.run" << qint64(1 << 20) << true;
    QTest::newRow("larger than allowed") << "/q.run" << qint64(10) << false;
    QTest::newRow("not found") << "/missing" << qint64(1 << 20) << false;
    // The address names a local file instead of a web server and must be refused before anything
    // is fetched.
    QTest::newRow("a file address") << "file:///bin/true" << qint64(1 << 20) << false;
}

void TestUpdateService::programIsKeptNotRun()
{
    QFETCH(QString, address);
    QFETCH(qint64, cap);
    QFETCH(bool, ok);
    QTemporaryDir scratch;
    // The downloaded script would create this file if it were run, which makes an unwanted start
    // visible.
    const QString marker = scratch.filePath("ran");
    const QByteArray script = "#!/bin/sh\ntouch " + marker.toLocal8Bit() + "\n";
    m_server->set("/q.run", {200, script});
    UpdateLimits limits;
    limits.programBytes = cap;
    auto service = makeService(limits);
    // Rows starting with a slash are completed with the test server's address; the file address is
    // used unchanged.
    const QUrl url =
        address.startsWith(u'/') ? m_server->base().resolved(QUrl(address)) : QUrl(address);
    QSignalSpy done(service.get(), &UpdateService::programUpdated);
    service->updateProgram(url, QByteArray());
    // Counting also works if the refusal of the file address is signalled within updateProgram()
    // itself, which QSignalSpy::wait would miss.
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), ok);
    const QString kept = service->downloadedProgram().path;
    // The path is set exactly when the download succeeded, so callers can use it to tell whether
    // there is a program.
    QCOMPARE(!kept.isEmpty(), ok);
    if (ok) {
        QVERIFY(kept.startsWith(Process::updateFolder()));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), script);
        // Without the execute permission the file cannot be started by accident on systems that
        // have one.
        QVERIFY(!(file.permissions() & QFileDevice::ExeUser));
    } else {
        QVERIFY(m_host.hints.constLast().first == 0);
    }
    // Gives a wrongly started script time to run before its marker is looked for.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(marker)); // nothing downloaded ever runs here
    if (address.startsWith(u"file"))
        QVERIFY(m_server->requests.isEmpty());
}

void TestUpdateService::programChecksum_data()
{
    const QByteArray program = "the new program";
    // Computed from the same bytes the test serves, so the published value matches the download.
    const QByteArray sha256 = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<bool>("platformStarts"); // the platform runs installers (Windows)
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("verified"); // kept (or started), and said to be verified
    QTest::addColumn<int>("hintKind");
    QTest::addColumn<QString>("hint");
    QTest::newRow("matches, installer started")
        << sha256 << true << true << true << 1
        << "The installer of the new program version has started.";
    // Hex digits may be published in either case, so the comparison must not depend on it.
    QTest::newRow("matches in upper case, installer started")
        << sha256.toUpper() << true << true << true << 1
        << "The installer of the new program version has started.";
    // The starter is asked here as well but reports that it started nothing, so the program is
    // kept and the hint names the folder.
    QTest::newRow("matches, kept where no installer runs")
        << sha256 << false << true << true << 1
        << "The new program version is saved in the folder %1";
    // 64 characters is the right length for a SHA-256 in hex, so the refusal comes from the value
    // and not from its form.
    QTest::newRow("differs") << QByteArray(64, 'a') << true << false << false << 0
                             << "The downloaded program does not match its published SHA-256 "
                                "checksum and was deleted.";
    // The platform could start an installer, yet it is not asked to, because nothing confirms the
    // download. The result still counts as ok, with a notice instead of a success hint.
    QTest::newRow("none published")
        << QByteArray() << true << true << false << 2
        << "The new program version is saved in the folder %1 unverified: the server published "
           "no checksum.";
}

// The decision made on every platform: a program whose SHA-256 differs from the published one
// is refused and deleted; one without a published hash is kept but said to be unverified and
// never started; a verified one is started where the platform runs installers.
void TestUpdateService::programChecksum()
{
    QFETCH(QByteArray, published);
    QFETCH(bool, platformStarts);
    QFETCH(bool, ok);
    QFETCH(bool, verified);
    QFETCH(int, hintKind);
    QFETCH(QString, hint);
    m_server->set("/q.run", {200, "the new program"});
    auto service = makeService();
    QStringList starts;
    // Takes the place of the real starter, so nothing is launched. It notes the path even when it
    // answers false, which is why a verified program is expected in the list on both kinds of
    // platform.
    service->setInstallerStarter([&starts, platformStarts](const QString &path) {
        starts.append(path);
        return platformStarts;
    });
    QSignalSpy done(service.get(), &UpdateService::programUpdated);
    service->updateProgram(m_server->base().resolved(QUrl("/q.run")), published);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), ok);
    const QString path = ProgramInstall::downloadPath();
    // The file exists exactly when the result is ok; after a mismatch it has to be gone from the
    // disk, not just unreported.
    QCOMPARE(QFile::exists(path), ok);
    // Only a verified program is ever started, and only by the platform's starter.
    QCOMPARE(starts, verified ? QStringList{path} : QStringList());
    QCOMPARE(service->downloadedProgram().path, ok ? path : QString());
    QCOMPARE(service->downloadedProgram().verified, verified);
    // Texts without %1 pass through the replacement unchanged, so one comparison fits every row.
    QCOMPARE(m_host.hints.constLast(),
             (QPair<int, QString>{hintKind, hint.replace("%1", Process::updateFolder())}));
    // The rows use the same download path, and a file left here would spoil the existence check of
    // a row that expects none.
    QFile::remove(path);
}

void TestUpdateService::cancelledProgramLeavesNothing()
{
    // Two seconds leave plenty of time to cancel before the answer comes.
    m_server->set("/slow.run", {200, "late", TestHttpServer::Manner::Whole, 2000});
    const QString kept = ProgramInstall::downloadPath();
    // An earlier test may have left a program at this path, which would make the final check fail.
    QFile::remove(kept);
    auto service = makeService();
    QSignalSpy done(service.get(), &UpdateService::programUpdated);
    service->updateProgram(m_server->base().resolved(QUrl("/slow.run")), QByteArray());
    // Cancelling starts from a request that has reached the server, so a running transfer is ended
    // and not one still waiting to be sent.
    QTRY_COMPARE(m_server->requests.size(), 1);
    service->cancelProgram();
    // Cancelling also ends with programUpdated, carrying false, so whoever waits for the signal is
    // not left waiting.
    QTRY_COMPARE(done.size(), 1);
    QVERIFY(!done.first().at(0).toBool());
    QVERIFY(service->downloadedProgram().path.isEmpty());
    QVERIFY(!QFile::exists(kept));
}

// The core application provides the event loop that the network and the timers need; the recording
// host takes the place of a window.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_updateservice.moc"
