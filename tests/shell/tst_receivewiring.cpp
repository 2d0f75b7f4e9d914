// What the window makes of what the receive pipeline reports: hints, the identity poll, the
// data log's mode and the page a hub opens on.
#include "core/Common.h"
#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "log/LogPage.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"
#include "support/DeviceWindow.h"
#include "support/HubReplies.h"
#include "support/WindowParts.h"
#include "ui/HintPanel.h"
#include "ui/Theme.h"

#include <QTemporaryDir>
#include <QtTest>

// Bytes are fed in as if from a device, and the tests check what the window then shows, stores and
// sends. start() opens a window on a port whose id decides what kind of device it is taken for;
// feed() passes one chunk to it, and a chunk may hold part of an answer or several. The pipeline
// keeps its packets, raw chunks and counters in state(), which the tests read directly. cleanup()
// destroys the window, so neither an election nor a lock carries over to the next test.
class TestReceiveWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void generation1IsElectedAndReplayedOnce();
    void generation3Election();
    void consoleAnswers();
    void consoleAnswerFromAnotherTypeIsIgnored();
    void consolePasswordGoesOncePerNeed();
    void rawTrafficIsNeverParsed();

private:
    MainWindow *start(const QString &id = FakePorts::TerminalId);
    void feed(const QByteArray &chunk) { m_device->feed(chunk); }
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
};

void TestReceiveWiring::initTestCase()
{
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestReceiveWiring::cleanup()
{
    m_device.reset();
}

// The returned window belongs to m_device and lives until cleanup() or the next start(). The id
// matters: the default is a plain terminal, while the tests of console answers pass the USB id of
// a console.
MainWindow *TestReceiveWiring::start(const QString &id)
{
    m_device = std::make_unique<DeviceWindow>(id);
    return m_device->get();
}

void TestReceiveWiring::generation1IsElectedAndReplayedOnce()
{
    MainWindow *window = start();
    // Three stray bytes come before the first record. They must neither prevent the election nor
    // become a recognised packet.
    feed("xyz>DN=12345\r\n>GS=9;0;153;11;274\r\n");
    QCOMPARE(window->pipeline()->version(), Generation1);
    QCOMPARE(window->pipeline()->state().shownLog, &window->pipeline()->state().version1Packets);
    QVERIFY(!window->logPage()->hexMode());
    int recognised = 0;
    for (const Packet &packet : window->pipeline()->state().version1Packets)
        recognised += packet.state == Packet::Recognised;
    // The bytes that decided the election are parsed again under the chosen generation. Each of
    // the two records must come out of that once; a second replay would give four.
    QCOMPARE(recognised, 2);
    QCOMPARE(window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Connection to device established"));
    QVERIFY(part<QTimer>(window, "CheckNameTimer")->isActive());
    feed(">DI=206;2;5;1\r\n");
    QCOMPARE(window->currentDevice()->reportedType(), QStringLiteral("206"));
    // The name came from the DN record in the first chunk and must survive the later report of the
    // type.
    QCOMPARE(window->currentDevice()->name(), QStringLiteral("12345"));
}

void TestReceiveWiring::generation3Election()
{
    MainWindow *window = start();
    feed(hubMasterReply());
    QCOMPARE(window->pipeline()->version(), Generation3);
    QCOMPARE(window->currentDevice()->type(), QStringLiteral("250"));
    QCOMPARE(window->currentDevice()->devicePassword(), QStringLiteral("470913"));
    QCOMPARE(window->currentDevice()->name(), QStringLiteral("010203040506"));
    QVERIFY(window->logPage()->hexMode());
    // The note that the hub was attached, the master's reply, then the settings request of the
    // hub's page, each once.
    const PacketList &packets = window->pipeline()->state().version3Packets;
    QCOMPARE(packets.size(), 3);
    QCOMPARE(packets[0].state, quint8(Packet::DeviceFound));
    QCOMPARE(packets[1].state, quint8(Packet::Recognised));
    QCOMPARE(packets[2].state, quint8(Packet::Sent));
    // A packet holds a position and a size, not bytes, so the request is read back from the shared
    // buffer. It must be the three command bytes with their check byte appended.
    QCOMPARE(
        window->pipeline()->state().buffer.view(packets[2].position, packets[2].size).toByteArray(),
        appendCrc8(QByteArray::fromHex("3110B1")));
    // The hub's settings page opens; the monitoring page is not for hubs.
    QCOMPARE(window->pages()->current(), window->settingsPage());
}

void TestReceiveWiring::consoleAnswers()
{
    MainWindow *window = start(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    Device *console = window->currentDevice();
    QCOMPARE(console->type(), QStringLiteral("1"));
    // The hint shown on connecting is removed first, so a panel seen later can come only from the
    // console's answers.
    window->services()->hideHint();
    // The answer is cut in the middle of a word. Nothing may happen until the rest arrives, which
    // proves that the pieces are joined before they are matched.
    feed("banner\r\nDEVICE PASS");
    QVERIFY(!window->statusStrip()->hintPanel());
    feed("WORD ERROR\r\n");
    QCOMPARE(console->readLockState(), 1);
    QCOMPARE(window->statusStrip()->hintPanel()->text(),
             QStringLiteral("To receive data from the device, specify the password."));
    window->services()->hideHint();
    feed("> "); // the answer is still in the kept tail, but it was already handled
    QVERIFY(!window->statusStrip()->hintPanel());

    // The password typed by the user becomes the device's password only when the console accepts
    // it, as the checks after the OK show.
    console->setUserPassword(QStringLiteral("111222"));
    feed("DEVICE PASSWO");
    // This chunk ends one answer and brings another whole one. Both are handled: the lock state
    // comes from the first and the hint from the second.
    feed("RD OK\r\nSettings write OK EXTFLASH\r\n");
    QCOMPARE(console->readLockState(), 0);
    QCOMPARE(console->devicePassword(), QStringLiteral("111222"));
    QCOMPARE(window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Settings saved successfully"));
    feed("Settings write Error EXTFLASH\r\n"); // a failure, in red
    QCOMPARE(window->statusStrip()->hintPanel()->text(), QStringLiteral("Save error"));
    // The text alone does not mark a failure, so the panel's background is checked as well.
    QCOMPARE(window->statusStrip()->hintPanel()->palette().color(QPalette::Window),
             QColor(ElementRed));
}

void TestReceiveWiring::consolePasswordGoesOncePerNeed()
{
    start(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    m_device->pty.drain();
    // The console tells who it is: its page is built, and its settings are asked for, which
    // needs the password first. The password goes once, not once for each.
    feed("banner\r\n>DN=10512345\r\n>MN=861536030207512\r\n");
    // The wait gives a second copy of the password time to arrive; without it the comparison could
    // pass before the copy was written.
    QTest::qWait(50);
    QCOMPARE(m_device->pty.drain(), QByteArray("470913\r\n"));
    feed("DEVICE PASSWORD OK\r\n");
    // The settings request was held back until the console accepted the password, and it goes out
    // now without being asked for again.
    QCOMPARE(m_device->pty.receiveLine(), QByteArray("settings get\r\n"));
}

// The same text that locks a console must mean nothing from a terminal of another type: the lock
// state stays 0 and no hint appears.
void TestReceiveWiring::consoleAnswerFromAnotherTypeIsIgnored()
{
    MainWindow *window = start();
    window->services()->hideHint();
    feed("DEVICE PASSWORD ERROR\r\n");
    QCOMPARE(window->currentDevice()->readLockState(), 0);
    QVERIFY(!window->statusStrip()->hintPanel());
}

void TestReceiveWiring::rawTrafficIsNeverParsed()
{
    MainWindow *window = start();
    window->pipeline()->setVersion(Raw);
    // The list may already hold entries from the start of the window, so the test compares against
    // its size now and not against zero.
    const qsizetype before = window->pipeline()->state().version1Packets.size();
    feed(">DN=12345\r\n");
    QCOMPARE(window->pipeline()->state().version1Packets.size(), before);
    // The line is 11 bytes long with its line end. Raw mode counts and keeps them as one chunk,
    // though the same text would elect a generation if one were still to be found.
    QCOMPARE(window->pipeline()->state().bytesReceived, qint64(11));
    QCOMPARE(window->pipeline()->state().rawChunks.constLast().size, qint64(11));
    QCOMPARE(window->pipeline()->version(), Raw);
}

QTEST_MAIN(TestReceiveWiring)
#include "tst_receivewiring.moc"
