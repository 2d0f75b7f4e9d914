// The window's Station page against a simulated terminal: while a station runs the window lets
// the terminal's port go, and takes it back once the station stops.
#include "link/DeviceList.h"
#include "settings/SettingsImage.h"
#include "shell/DevicePresenter.h"
#include "shell/MainWindow.h"
#include "shell/StationDesk.h"
#include "shell/StatusStrip.h"
#include "station/Station.h"
#include "station/StationPage.h"
#include "station/StationTableModel.h"
#include "support/LiveRun.h"

#include <QFile>
#include <QtTest>

// Runs a real MainWindow and its StationDesk against recipe files written to temporary
// directories. Two tests start a simulator through LiveRun and put a station on its port: one lets
// the station finish and stops it, the other destroys the window first. The data-driven test needs
// no simulator, because start() has to refuse its recipes. Each test builds its own window and
// files, so the tests can run in any order.
class TestStationDesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stationHoldsThePorts();
    void windowClosesWhileTheStationRuns();
    void unusableRecipeLeavesTheWindowAlone_data();
    void unusableRecipeLeavesTheWindowAlone();
};

namespace {

bool writeFile(const QString &path, const QByteArray &contents)
{
    // QFile::write returns -1 on error, so comparing sizes catches failed and short writes alike.
    // The destructor closes the file, flushing it before the caller goes on.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A reference of two settings for type 206, and `recipe` beside it.
bool writeRecipe(const LiveRun &run, const QByteArray &recipe)
{
    // The reference is stored as base64 text, and the recipes name it by bare file name, so both
    // files must share the run's directory.
    const QByteArray reference = SettingsImage::compose(
        {{2, QByteArray::fromHex("51E5")}, {13, QByteArray::fromHex("003C")}});
    return writeFile(run.path("reference.cfg"), reference.toBase64()) &&
           writeFile(run.path("recipe.json"), recipe);
}

Options windowOptions(const QString &port)
{
    Options options;
    options.language = 1;
    options.noScan = true;
    options.ports = {port};
    options.asksBeforeClosing = false;
    return options;
}

} // namespace

void TestStationDesk::stationHoldsThePorts()
{
    LiveRun run;
    const QString port = run.startSimulator({"--gen", "1", "--type", "206", "--strict"});
    QVERIFY(!port.isEmpty());
    QVERIFY(writeRecipe(run, R"({"references": {"206": "reference.cfg"}, "verify": true})"));

    MainWindow window(windowOptions(port));
    // Without this wait, the later check for no current device could pass merely because none had
    // been found yet.
    QTRY_VERIFY(window.currentDevice());
    StationDesk *desk = window.stationDesk();
    QString error;
    QVERIFY2(desk->start(run.path("recipe.json"), &error), qPrintable(error));
    QVERIFY(window.devices()->isHeld());
    QVERIFY(!window.currentDevice());
    window.devicePresenter()->rescanPorts(); // a port event while the station runs
    QVERIFY(!window.currentDevice());

    QTRY_VERIFY_WITH_TIMEOUT(desk->station()->isDone(), 30000);
    QVERIFY(desk->station()->allSucceeded());
    QCOMPARE(desk->page()->model()->rowCount(), 1);
    QFile report(run.path("station-report.csv"));
    // The report is polled for separately, so the test does not depend on it existing the moment
    // isDone() turns true.
    QTRY_VERIFY(report.exists());
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.readAll().contains("verified"));
    QVERIFY(window.statusStrip()->lastHint().contains(QStringLiteral("station-report.csv")));

    desk->stop();
    // The station and the hold must be gone as soon as stop() returns; only the device's return
    // may take turns of the event loop.
    QVERIFY(!desk->station());
    QVERIFY(!window.devices()->isHeld());
    QTRY_VERIFY(window.currentDevice()); // the window has its terminal again
}

void TestStationDesk::windowClosesWhileTheStationRuns()
{
    LiveRun run;
    const QString port = run.startSimulator({"--gen", "1", "--type", "206"});
    QVERIFY(!port.isEmpty());
    QVERIFY(writeRecipe(run, R"({"references": {"206": "reference.cfg"}})"));
    auto window = std::make_unique<MainWindow>(windowOptions(port));
    QString error;
    QVERIFY2(window->stationDesk()->start(run.path("recipe.json"), &error), qPrintable(error));
    // Waits for a session, so that the reset below tears down a station with work under way.
    QTRY_VERIFY(!window->stationDesk()->station()->sessions().isEmpty());
    window.reset(); // the station, its sessions and the page go with the window
}

void TestStationDesk::unusableRecipeLeavesTheWindowAlone_data()
{
    QTest::addColumn<QByteArray>("recipe");
    QTest::newRow("not JSON") << QByteArray("{");
    QTest::newRow("no reference") << QByteArray(R"({"verify": true})");
    // This recipe is well formed, but none.cfg is never written.
    QTest::newRow("reference missing") << QByteArray(R"({"references": {"206": "none.cfg"}})");
}

void TestStationDesk::unusableRecipeLeavesTheWindowAlone()
{
    QFETCH(QByteArray, recipe);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("recipe.json"), recipe));
    MainWindow window(windowOptions(dir.filePath("no-such-port")));
    QString error;
    QVERIFY(!window.stationDesk()->start(dir.filePath("recipe.json"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!window.stationDesk()->station());
    QVERIFY(!window.devices()->isHeld());
}

QTEST_MAIN(TestStationDesk)
#include "tst_stationdesk.moc"
