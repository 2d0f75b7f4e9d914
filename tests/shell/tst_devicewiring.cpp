/*
 * Drives a whole main window against pseudo-terminals that stand in for serial devices, and checks
 * that ports, device, receive pipeline, pages, tiles, log and trace work together. Most tests call
 * start(), which plugs the given pairs into a fake port list, builds and shows the window, and
 * leaves the line quiet. Data then goes in through the pty, through the pipeline or straight
 * through routeValue, and the checks read the widgets, the device or the bytes on the wire. A port
 * that comes or goes is taken in when the test calls rescanPorts(). The window is a member, not a
 * local, so that cleanup() can delete it even when a check has ended the test early.
 */
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "link/SerialDriver.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/ConnectionStatus.h"
#include "shell/DevicePresenter.h"
#include "shell/DeviceTile.h"
#include "shell/MainWindow.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "support/FakePorts.h"
#include "support/WindowParts.h"
#include "ui/Elements.h"
#include "ui/FormHelpers.h"
#include "ui/HintPanel.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Qt Test calls the private slots in the order they are declared: initTestCase() once at the
// start, cleanup() after each test or data row, and tileText_data() to supply the rows of
// tileText(). The two helpers stand in a plain private section, so they are not run as tests.
class TestDeviceWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void lostDeviceEmptiesTheBar();
    void pauseAndResumeByTile();
    void hubWaitsForTheReply();
    void sentStringIsLogged();
    void captionAndRefusals();
    void traceShapes();
    void tileText_data();
    void tileText();
    void consoleDeviceGetsFirmwareNotice();
    void nothingWhileDetecting();
    void identityReachesTheDevice();
    void valuesGoToTheTrace();
    void lossAndPauseLeaveStaleValues();
    void portGivenByHandIsFoundAgain();
    void tilesTellTheirDevice();
    void logIsARecordAcrossReplug();

private:
    static DisplayItem *item(MainWindow *window, const QString &ident);
    MainWindow *start(FakePorts *&ports, const QList<const PtyPair *> &plugged);
    // One folder for the whole run, removed with the test object. Tests share it, so each file
    // written here needs a name of its own.
    QTemporaryDir m_dir;
    // Null between tests. A test that builds a window stores it here, which hands its deletion to
    // cleanup().
    MainWindow *m_window = nullptr;
};

void TestDeviceWiring::initTestCase()
{
    // Must come before the first MainWindow is built, so that the program's data goes to the
    // temporary folder and not to the user's own.
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestDeviceWiring::cleanup()
{
    // A failed QCOMPARE or QVERIFY returns from the test at once, so the window and the trace are
    // released here and not at the end of each test. The pointer is reset because tileText()
    // builds no window: its cleanup would otherwise delete the previous one again.
    delete m_window;
    m_window = nullptr;
    Trace::close();
}

void TestDeviceWiring::lossAndPauseLeaveStaleValues()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    ConnectionStatus *status = window->connectionStatus();
    QCOMPARE(status->state(), ConnectionStatus::Recognising);
    // Sets the generation directly instead of sending lines until the pipeline recognises one, so
    // the status changes before the next check without waiting.
    window->pipeline()->setVersion(Generation1);
    QCOMPARE(status->state(), ConnectionStatus::Connected);
    QVERIFY(status->text().endsWith(QStringLiteral("protocol 1 · connected")));
    window->services()->routeValue(QStringLiteral("_Speed"), Variant(12), {}, ElementGreen);
    DisplayItem *speed = item(window, QStringLiteral("_Speed"));
    QVERIFY(!speed->isStale());

    // Calls the presenter directly with the tile's index; pauseAndResumeByTile() covers the way
    // there from a real mouse click.
    window->devicePresenter()->tileClicked(0); // the current tile pauses the exchange
    QCOMPARE(status->state(), ConnectionStatus::Paused);
    QVERIFY(speed->isStale());
    window->devicePresenter()->tileClicked(0);
    window->pipeline()->setVersion(Generation1);
    // 13 differs from the earlier 12, so the check after the loss can tell that the last value was
    // kept and not an older one.
    window->services()->routeValue(QStringLiteral("_Speed"), Variant(13), {}, ElementGreen);
    QVERIFY(!speed->isStale()); // a fresh value is live again

    ports->unplug(pty);
    window->devicePresenter()->rescanPorts();
    QCOMPARE(status->state(), ConnectionStatus::Lost);
    QVERIFY(status->text().endsWith(QStringLiteral("connection lost")));
    QVERIFY(speed->isStale());
    QCOMPARE(speed->value().toString(), QStringLiteral("13")); // kept, but marked
}

void TestDeviceWiring::portGivenByHandIsFoundAgain()
{
    PtyPair pty;
    // A symbolic link to the pty plays the port. Removing the link makes the path vanish while the
    // pty itself stays open, and linking again brings back the same path.
    const QString link = m_dir.filePath("tracker");
    QVERIFY(QFile::link(pty.path(), link));
    Options options;
    options.language = 1;
    // No scan and no FakePorts here: the window knows the port only from the options, which is why
    // this test does not use start().
    options.noScan = true;
    options.ports = {link};
    m_window = new MainWindow(options);
    QVERIFY(m_window->currentDevice());
    QVERIFY(QFile::remove(link)); // unplugged: no udev event comes
    // Nothing calls rescanPorts() in this test, so the program has to notice the change by itself.
    // The macro runs the event loop until the condition holds, for 3 seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->currentDevice(), 3000);
    QCOMPARE(m_window->connectionStatus()->state(), ConnectionStatus::Lost);
    QVERIFY(QFile::link(pty.path(), link)); // back on the same path
    QTRY_VERIFY_WITH_TIMEOUT(m_window->currentDevice(), 3000);
    // The device goes by the path it was given, not by the pty the link leads to.
    QCOMPARE(m_window->currentDevice()->portName(), link);
}

void TestDeviceWiring::tilesTellTheirDevice()
{
    PtyPair first;
    PtyPair second;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&first, &second});
    // Fixes which device is current before the identity is set, since with two ports plugged the
    // test should not rest on which one the window chose.
    window->devices()->setCurrent(0);
    window->currentDevice()->setName(QStringLiteral("204571"));
    window->currentDevice()->setImei(QStringLiteral("861536030196437"));
    DeviceTile *tile = window->devicePresenter()->tile(0);
    auto *face = tile->findChild<QWidget *>(QStringLiteral("DeviceTile"));
    // mid(5) drops the leading "/dev/": for a path like /dev/pts/3 the tooltip has to contain
    // pts/3.
    QVERIFY(face->toolTip().contains(first.path().mid(5)));
    QVERIFY(face->toolTip().contains(QStringLiteral("861536030196437")));

    window->devices()->setCurrent(
        1); // the first device's identity is forgotten, its tile keeps the ID
    QVERIFY(window->devices()->device(0)->name().isEmpty());
    QCOMPARE(tile->shownId(), QStringLiteral("204571"));
    QVERIFY(face->toolTip().contains(QStringLiteral("choose")));
}

// The data log keeps what came before a device went and came back, marks both, and lists each
// string written once, in the order of time, as the saved file does.
void TestDeviceWiring::logIsARecordAcrossReplug()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    Device *device = window->currentDevice();
    // Counts each string by its exact bytes, line end included, as the device reports it sent. The
    // saved log is compared with these counts at the end.
    QMap<QByteArray, int> sent;
    connect(device, &Device::sent, this, [&sent](const QByteArray &bytes) { ++sent[bytes]; });
    // The last line is left open on purpose. Continued with "2;3" it becomes >PB=12;3, and in the
    // second session "9;9" makes it >PB=19;9, so each row of the log shows which session it came
    // from.
    const QByteArray session = ">DN=12345\r\n>DI=206;1.2\r\n>MN=861536030196437\r\n>PB=1";
    QVERIFY(pty.send(session));
    QTRY_COMPARE(window->pipeline()->version(), Generation1);
    device->send(">D 4;1\r\n"); // written in the middle of a line
    QVERIFY(pty.send("2;3\r\n>PB=4;5\r\n"));
    // The test does not send this string itself. Waiting for it makes sure that something the
    // program wrote of its own accord is among the counted strings before the port goes.
    QTRY_VERIFY(sent.value(">D 15;0\r\n") > 0);
    // Runs the event loop a little longer, so that what is still under way is handled before the
    // port is pulled.
    QTest::qWait(50);
    ports->unplug(pty);
    window->devicePresenter()->rescanPorts();
    ports->plug(pty);
    window->devicePresenter()->rescanPorts();
    QVERIFY(pty.send(session + "9;9\r\n"));
    QTRY_COMPARE(window->pipeline()->version(), Generation1);
    QTest::qWait(50);

    const QString path = m_dir.filePath("replug.log");
    QString error;
    QVERIFY2(window->logPage()->saveTo(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The tab in front ties the match to the start of a column, so the text is not counted where
    // it stands in the middle of other data.
    const auto rowsWith = [&rows](const QString &data) { return rows.filter(u'\t' + data).size(); };
    // Both sessions, the loss and the return between them.
    QCOMPARE(rowsWith(QStringLiteral(">PB=12;3")), 1);
    QCOMPARE(rowsWith(QStringLiteral(">PB=4;5")), 1);
    QCOMPARE(rowsWith(QStringLiteral(">PB=19;9")), 1);
    QCOMPARE(rowsWith(QStringLiteral("Connection to device lost")), 1);
    // indexOf() with a regular expression has to match the whole row, hence the leading ".*". It
    // gives -1 for no match, which would pass as "earlier"; the counts above rule that out by
    // finding each of these rows once.
    QVERIFY(rows.indexOf(QRegularExpression(QStringLiteral(".*Connection to device lost.*"))) <
            rows.indexOf(QRegularExpression(QStringLiteral(".*>PB=19;9"))));
    // The string written mid-line follows the line; each string as often as it was written.
    const qsizetype written = rows.indexOf(QRegularExpression(QStringLiteral(".*\t>D 4;1")));
    // If the string written mid-line were missing, its index would be -1 and this comparison would
    // fail, so no separate check for its presence is needed.
    QVERIFY(rows.indexOf(QRegularExpression(QStringLiteral(".*>PB=12;3"))) < written);
    QVERIFY(written < rows.indexOf(QRegularExpression(QStringLiteral(".*>PB=4;5"))));
    // The keys still carry their CR LF, while the file was split at it, so they are trimmed before
    // they are looked up.
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        QCOMPARE(
            rows.filter(QStringLiteral("PC > DEVICE\t") + QString::fromLatin1(it.key().trimmed()))
                .size(),
            it.value());
    QStringList times;
    // The first 12 characters of a row are its time. Comparing the list with a sorted copy proves
    // the order of the whole file, and equal times do no harm.
    for (const QString &row : rows)
        times.append(row.left(12));
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(times, sorted);
}

// Builds the window on fake ports and returns it ready for a test. `ports` is set to the port
// list, which the window owns from then on: the caller may plug and unplug through it but must not
// delete it, nor use it after cleanup().
MainWindow *TestDeviceWiring::start(FakePorts *&ports, const QList<const PtyPair *> &plugged)
{
    auto fake = std::make_unique<FakePorts>();
    // Taken before std::move below, which leaves `fake` empty.
    ports = fake.get();
    // Plugged before the window exists, so the devices are found while it starts and no rescan is
    // needed.
    for (const PtyPair *pty : plugged)
        ports->plug(*pty);
    Options options;
    options.language = 1;
    m_window = new MainWindow(options, std::move(fake));
    m_window->show();
    // Let the tiles' first type queries go out, so tests start from a quiet line.
    QTest::qWait(50);
    // Throws away the queries that arrived during the wait; otherwise the first receive() of a
    // test would return them in place of its own bytes. The cast is allowed because the callers
    // pass pairs that are not const themselves.
    for (const PtyPair *pty : plugged)
        const_cast<PtyPair *>(pty)->drain();
    return m_window;
}

void TestDeviceWiring::lostDeviceEmptiesTheBar()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    DeviceTile *tile = window->findChild<DeviceTile *>();
    auto *empty = window->findChild<QWidget *>(QStringLiteral("EmptyPanel"));
    QVERIFY(tile->isVisible());
    QVERIFY(!empty->isVisible());
    window->pages()->show(PageSwitcher::Page::Monitor);
    QCOMPARE(window->pages()->current(), window->monitorPage());

    ports->unplug(pty);
    // Called by hand so that the loss is taken in before the next line. The checks that follow do
    // not wait for the event loop.
    window->devicePresenter()->rescanPorts();
    QCOMPARE(window->statusStrip()->lastHint(), QStringLiteral("Connection to device lost"));
    QVERIFY(!tile->isVisible());
    QVERIFY(empty->isVisible());
    QVERIFY(!window->currentDevice());
    window->pages()->show(PageSwitcher::Page::Monitor); // nothing to monitor since the device went
    QCOMPARE(window->statusStrip()->lastHint(), translate(1, QStringLiteral("mes_infonodevice")));

    ports->plug(pty);
    window->devicePresenter()->rescanPorts();
    // The pointer from before the loss is still used: the tile is hidden when its device goes and
    // shown again when it returns, not deleted and made anew.
    QVERIFY(tile->isVisible());
    QVERIFY(!empty->isVisible());
}
void TestDeviceWiring::pauseAndResumeByTile()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    Device *device = window->currentDevice();
    DeviceTile *frame = window->findChild<DeviceTile *>();
    // The widget with this object name lies inside the tile and is the one that takes the mouse,
    // so clicks and hover events go to it, while the colour is read from the tile around it.
    auto *face = frame->findChild<QWidget *>(QStringLiteral("DeviceTile"));
    QCOMPARE(frame->frameColor(), QColor(ElementGreen));

    QTest::mouseClick(face, Qt::LeftButton);
    QVERIFY(device->isPaused());
    // A pause closes the port and does more than stop the sending, so the resume below has to open
    // it again.
    QVERIFY(!device->driver()->isOpen());
    QCOMPARE(window->statusStrip()->lastHint(),
             QStringLiteral("Communication with the device stopped"));
    QCOMPARE(frame->frameColor(), QColor(255, 0, 0));

    QTest::mouseClick(face, Qt::LeftButton);
    QVERIFY(!device->isPaused());
    QVERIFY(device->driver()->isOpen());
    QCOMPARE(window->statusStrip()->lastHint(),
             QStringLiteral("Communication with the device resumed"));
    QCOMPARE(frame->frameColor(), QColor(ElementGreen));

    // Hovering is played by sending the enter and leave events directly, which works without a
    // real pointer over the window.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(face, &enter);
    QCOMPARE(frame->frameColor(), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(face, &leave);
    QCOMPARE(frame->frameColor(), QColor(ElementGreen));
}

void TestDeviceWiring::hubWaitsForTheReply()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    Device *hub = window->currentDevice();
    hub->setType(QStringLiteral("250"));
    // The hub's settings page asked for its settings; this test sends its own requests.
    hub->clearQueue();
    // Clearing the queue drops requests not yet written, and draining the pty drops those already
    // on the wire. Both are needed for the byte counts below to be exact.
    pty.drain();
    window->pipeline()->state().rawChunks.clear(); // a fresh log, as after Clear

    const QByteArray probe = QByteArray::fromHex("3110B0AB");
    const QByteArray settings = QByteArray::fromHex("3110B1");
    hub->send(probe); // nothing shown yet: written at once
    hub->send(settings);
    QCOMPARE(pty.receive(4), probe);
    // The first request has gone out and the second is held back. The empty drain then shows that
    // no byte of it has reached the wire.
    QCOMPARE(hub->queue().size(), 1);
    QCOMPARE(pty.drain(), QByteArray());

    QVERIFY(pty.send(QByteArray::fromHex("3E10B0")));
    // Waits until the reply is the newest entry of the shown log. sendNext() must come after that,
    // because the second request is held until the first is answered.
    QTRY_COMPARE(window->pipeline()->state().shownLog->constLast().state, quint8(Packet::Received));
    hub->sendNext(); // the reply has been taken in
    QCOMPARE(pty.receive(3), settings);
    QVERIFY(hub->queue().isEmpty());
}

void TestDeviceWiring::sentStringIsLogged()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    // Taken as a starting point because start() has already let queries out; only the growth by
    // the 6 bytes of ">I 0" with CR LF is checked.
    const qint64 sentBefore = window->pipeline()->state().bytesSent;
    const qint64 sizeBefore = window->pipeline()->state().buffer.size();
    window->currentDevice()->send(">I 0\r\n");
    QCOMPARE(window->pipeline()->state().bytesSent, sentBefore + 6);
    const Packet last = window->pipeline()->state().rawChunks.constLast();
    QCOMPARE(last.size, qint64(6));
    QCOMPARE(last.state, quint8(Packet::Sent));
    // Sent bytes go into the same buffer as received ones. The entry keeps only position and size,
    // so it has to point to where the buffer ended before the send.
    QCOMPARE(last.position, sizeBefore);
    QCOMPARE(window->pipeline()->state().buffer.readBytes(sizeBefore, 6), QByteArray(">I 0\r\n"));
    QCOMPARE(pty.receive(6), QByteArray(">I 0\r\n"));
}

void TestDeviceWiring::captionAndRefusals()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    window->currentDevice()->setName(QStringLiteral("A1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("A1 - Configurator [230809]"));

    window->currentDevice()->setType(QStringLiteral("99"));
    QVERIFY(!window->settingsPage()->canShow()); // type 99 has no description
    window->pages()->show(PageSwitcher::Page::Settings);
    QCOMPARE(window->statusStrip()->lastHint(),
             QStringLiteral("Missing settings structure for device version 99"));
    // A refused page leaves the current one in place, here still the welcome page the window
    // opened with.
    QCOMPARE(window->pages()->current(), window->welcomeController()->page());

    window->currentDevice()->setType(QStringLiteral("250"));
    window->pages()->show(PageSwitcher::Page::Monitor);
    QCOMPARE(window->statusStrip()->lastHint(), QStringLiteral("Not allow for this device"));
    QCOMPARE(window->pages()->current(), window->welcomeController()->page());
    // ... and its button says so before it is pressed.
    auto *monitorButton = part<QToolButton>(window, "btnInfo");
    QVERIFY(!monitorButton->isEnabled());
    QCOMPARE(monitorButton->toolTip(),
             Form::plainToolTip(QStringLiteral("Not allow for this device")));
    // The hub's name, as the tile and caption show it, and its address as its settings do.
    window->currentDevice()->setName(QStringLiteral("563412EEFFC0"));
    // The name holds the address with its bytes in reverse: 56 34 12 EE FF C0 is read from the
    // end, two digits at a time, to give C0 FF EE 12 34 56.
    QCOMPARE(window->currentDevice()->hubAddress(), QStringLiteral("C0 FF EE 12 34 56"));
    QVERIFY(part(window, "DeviceTile")->toolTip().contains(u"BLE address: C0 FF EE 12 34 56"));

    // A terminal that never tells its type (generation 2): its settings are not edited here,
    // and it has no command menu.
    window->currentDevice()->setType(QString());
    window->pages()->show(PageSwitcher::Page::Settings);
    QCOMPARE(window->statusStrip()->lastHint(),
             QStringLiteral("This terminal's settings are not edited in this program."));
    auto *commands = part<QToolButton>(window, "btn_Commands");
    QVERIFY(!commands->isEnabled());
    QCOMPARE(commands->toolTip(),
             Form::plainToolTip(QStringLiteral("This terminal has no service commands")));
    QVERIFY(monitorButton->isEnabled());
    window->currentDevice()->setType(QStringLiteral("206"));
    QVERIFY(commands->isEnabled());
}

void TestDeviceWiring::traceShapes()
{
    const QString path = m_dir.filePath("trace.jsonl");
    // Opened before the window is built, so that the choice of the first device is in the trace as
    // well.
    QVERIFY(Trace::open(path));
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    QVERIFY(pty.send(">DN=1"));
    // Waits for all 5 bytes of ">DN=1" before sending. The line has no end, yet the trace must
    // hold what arrived, not only complete lines.
    QTRY_COMPARE(window->pipeline()->state().bytesReceived, qint64(5));
    window->currentDevice()->send(">I 0\r\n");
    window->devices()->setCurrent(-1);
    Trace::close();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QJsonObject> events;
    // trimmed() removes the last line break, which would otherwise give one more, empty, event.
    for (const QByteArray &line : file.readAll().trimmed().split('\n'))
        events.append(QJsonDocument::fromJson(line).object());
    const auto find = [&events](const QString &type) {
        QList<QJsonObject> found;
        for (const QJsonObject &event : events)
            if (event.value("t").toString() == type)
                found.append(event);
        return found;
    };
    const QList<QJsonObject> current = find("current");
    // Exactly two: the device chosen at the start, with its port, and the -1 above, which selects
    // none and is written with a null port.
    QCOMPARE(current.size(), 2);
    QCOMPARE(current[0].value("port").toString(), pty.path());
    QVERIFY(current[1].value("port").isNull());
    QCOMPARE(find("recv").value(0).value("hex").toString(), QStringLiteral("3E444E3D31"));
    // The last one, because the queries sent while the window started are in the trace too.
    QCOMPARE(find("sent").constLast().value("hex").toString(), QStringLiteral("3E4920300D0A"));
    QCOMPARE(find("sent").constLast().value("port").toString(), pty.path());
}

void TestDeviceWiring::tileText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("size");
    // The rows stand on both sides of each change of size: 11 characters give 7, 10 and 9 give 10,
    // and 8 give 12.
    QTest::newRow("11 characters") << "12345678901" << 7;
    QTest::newRow("10 characters") << "1234567890" << 10;
    QTest::newRow("9 characters") << "123456789" << 10;
    QTest::newRow("8 characters") << "12345678" << 12;
}

void TestDeviceWiring::tileText()
{
    QFETCH(QString, id);
    QFETCH(int, size);
    QCOMPARE(DeviceTile::idFontSize(id), size);
    QCOMPARE(DeviceTile::modelLabel("77"), QStringLiteral("v. 77"));
    QCOMPARE(DeviceTile::modelLabel("250"), QStringLiteral("BLE Hub"));
}

void TestDeviceWiring::consoleDeviceGetsFirmwareNotice()
{
    PtyPair pty;
    auto fake = std::make_unique<FakePorts>();
    // The hardware ID is given with the port, which start() has no way to do, so the window is
    // built here.
    fake->plug(pty, QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    Options options;
    options.language = 1;
    m_window = new MainWindow(options, std::move(fake));
    // Shown while the window is being built, already in the language asked for.
    QCOMPARE(m_window->statusStrip()->lastHint(), translate(1, QStringLiteral("mes_firmwareold")));
    // The type is there although the event loop has not run and the device has sent nothing: it
    // comes from the hardware ID alone.
    QCOMPARE(m_window->currentDevice()->type(), QStringLiteral("1"));
}

// Finds the display item for `ident`, or gives null when there is no such element or it is of
// another kind. The kind is checked before the cast, as static_cast would not notice a wrong one.
// Callers use the result at once, so they must pass the ident of an existing item.
DisplayItem *TestDeviceWiring::item(MainWindow *window, const QString &ident)
{
    Element *element = window->services()->findElement(window, ident);
    return element && element->kind() == ElementKind::Item ? static_cast<DisplayItem *>(element)
                                                           : nullptr;
}

void TestDeviceWiring::nothingWhileDetecting()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    QCOMPARE(window->pipeline()->version(), Detecting);
    // A hub's reply and a terminal's line: one packet each, no generation wins yet.
    Device *device = window->currentDevice();
    const QByteArray lineAndReply =
        appendCrc8(QByteArray::fromHex("3E10B200")) + QByteArray("\r\n>DN=12345\r\n");
    // Handed to the pipeline directly, not through the pty, so the result can be checked on the
    // next line without waiting.
    window->pipeline()->receive(device, lineAndReply);
    QCOMPARE(window->pipeline()->version(), Detecting);
    QVERIFY(device->name().isEmpty());
    QVERIFY(item(window, "_DeviceID")->value().isEmpty());
    // Another line elects generation 1: both lines show, in order.
    window->pipeline()->receive(device, ">DN=12346\r\n");
    QCOMPARE(window->pipeline()->version(), Generation1);
    // The held line with 12345 is shown first and 12346 after it, so the later number must remain.
    // In the wrong order 12345 would stand here.
    QCOMPARE(device->name(), QStringLiteral("12346"));
    QCOMPARE(item(window, "_DeviceID")->value().toString(), QStringLiteral("12346"));
}

void TestDeviceWiring::identityReachesTheDevice()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    window->pipeline()->setVersion(Generation1);
    // The return value tells whether an element took the value. The device gets its type even when
    // none did.
    QVERIFY(!window->services()->routeValue("_devicetype", Variant(QStringLiteral("206")), {},
                                            ElementGreen)); // no element of that name
    QCOMPARE(window->currentDevice()->reportedType(), QStringLiteral("206"));
    QVERIFY(window->services()->routeValue(
        "_DEVICEIMEI", Variant(QStringLiteral("356938035643809")), {}, ElementGreen));
    QCOMPARE(window->currentDevice()->imei(), QStringLiteral("356938035643809"));
    // With no current device the value still reaches the page, but the name of the device in the
    // list must stay empty.
    window->devices()->setCurrent(-1);
    QVERIFY(window->services()->routeValue("_DeviceID", Variant(QStringLiteral("777")), {},
                                           ElementGreen));
    QCOMPARE(item(window, "_DeviceID")->value().toString(), QStringLiteral("777"));
    QVERIFY(window->devices()->device(0)->name().isEmpty());
}

void TestDeviceWiring::valuesGoToTheTrace()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    MainWindow *window = start(ports, {&pty});
    window->pipeline()->setVersion(Generation1);
    const QString path = m_dir.filePath("values.jsonl");
    // Opened only after the window has started, so the two values come right after the opening
    // line, which mid(1) drops.
    QVERIFY(Trace::open(path));
    window->services()->routeValue("_Speed", Variant(12.5), {}, ElementGreen);
    // No element has this ident. The value is traced all the same, with "hit" false.
    window->services()->routeValue("_Nothing", Variant(QStringLiteral("x")), "alt", ElementGrey);
    Trace::close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n').mid(1); // after the start
    // Compared byte for byte, which also fixes the order of the keys and the form of the number
    // and the colour. The second line is compared by its fields only.
    QCOMPARE(
        lines[0],
        QByteArray(
            R"({"t":"value","ident":"_Speed","text":"12.5","color":"#5AB762","alt":"","hit":true})"));
    const QJsonObject miss = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(miss.value("hit").toBool(), false);
    QCOMPARE(miss.value("color").toString(), QStringLiteral("#4B565C"));
    QCOMPARE(miss.value("alt").toString(), QStringLiteral("alt"));
}

// Creates the application object the widgets need and runs the tests. The .moc file has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDeviceWiring)
#include "tst_devicewiring.moc"
