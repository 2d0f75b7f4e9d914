// The command menu and the hidden service controls in the running window, on a pseudo-terminal.
#include "commands/CommandMenu.h"
#include "core/Process.h"
#include "link/Device.h"
#include "monitor/MonitorPage.h"
#include "protocol/ReceivePipeline.h"
#include "shell/CommandControls.h"
#include "shell/MainWindow.h"
#include "shell/OperationDialogs.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"
#include "support/DeviceWindow.h"
#include "support/WindowParts.h"
#include "ui/HintPanel.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Runs the window against a pseudo-terminal and compares the bytes that arrive at its other end.
// Each test calls start() for the terminal type it needs. Questions are answered by
// answerNextQuestion(), which has to be called before the action that asks, because the action
// returns after its dialog is closed.
class TestCommandMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void menuFollowsDeviceAndLanguage();
    void passwordGoesFirstWhileItsStateIsUnknown();
    void out0OnlyInServiceMode();
    void destructiveCommandsAskFirst_data();
    void destructiveCommandsAskFirst();
    void firmwareChosenIsAskedAbout();

private:
    void start(const QString &type);
    QStringList menuTexts() const;

    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
    // Set by start() and valid until cleanup(); like m_pty it does not own what it points to.
    MainWindow *m_window = nullptr;
    PtyPair *m_pty = nullptr;
};

// Puts the data folder into a temporary directory before start() makes the first window.
void TestCommandMenu::initTestCase()
{
    Process::initDataFolder(m_dir.filePath("data"));
}

// Takes the window and the pseudo-terminal down after each test. m_window and m_pty keep their old
// values, so nothing may use them before the next start().
void TestCommandMenu::cleanup()
{
    m_device.reset();
}

void TestCommandMenu::start(const QString &type)
{
    m_device = std::make_unique<DeviceWindow>();
    m_window = m_device->get();
    m_pty = &m_device->pty;
    m_window->pipeline()->setVersion(Generation1);
    m_window->currentDevice()->setReportedType(type);
    // Comes after the version and type are set, as the menu is worked out from the device's state
    // at this moment.
    m_window->updateCommands();
    // Throws away what the window has sent so far, so that the tests compare just the bytes their
    // own actions cause.
    m_pty->drain();
}

// The visible items in menu order, with "-" for a separator. Hidden items are left out, so an
// empty list means that the type has no commands to show.
QStringList TestCommandMenu::menuTexts() const
{
    QStringList texts;
    for (QAction *item : m_window->commandMenu()->menu()->actions()) {
        if (item->isVisible())
            texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return texts;
}

void TestCommandMenu::menuFollowsDeviceAndLanguage()
{
    start(QStringLiteral("250"));
    // Asks isHidden() and not isVisible(), since a button in a window that is not on screen is not
    // visible even when nobody hid it.
    QVERIFY(!part<QToolButton>(m_window, "btn_Commands")->isHidden());
    QCOMPARE(menuTexts(), (QStringList{"-", "Reboot device", "-", "-", "-", "Get info about master",
                                       "Get sensor list", "Find additional sensors"}));
    m_window->chooseLanguage(0);
    // Index 1, because the first visible entry is a separator.
    QCOMPARE(menuTexts().at(1), QStringLiteral("Рестарт устройства"));

    m_window->currentDevice()->setReportedType(QStringLiteral("not a number"));
    m_window->updateCommands();
    QVERIFY(menuTexts().isEmpty());
}

// Walks through the read lock states: -1 sends the password in place of the command, 1 refuses, 0
// sends the command. A caller that gets PasswordFirst has to run the command again, as it is not
// queued behind the password.
void TestCommandMenu::passwordGoesFirstWhileItsStateIsUnknown()
{
    start(QStringLiteral("206"));
    Device *device = m_window->currentDevice();
    device->setReadLockState(-1);
    device->setUserPassword(QStringLiteral("123456"));
    QCOMPARE(m_window->services()->runCommand(QStringLiteral("act_Reboot")),
             CommandOutcome::PasswordFirst);
    QCOMPARE(m_pty->receive(8), QByteArray("123456\r\n"));
    device->setReadLockState(1);
    QCOMPARE(m_window->services()->runCommand(QStringLiteral("act_Reboot")),
             CommandOutcome::Locked);
    device->setReadLockState(0);
    QCOMPARE(m_window->services()->runCommand(QStringLiteral("act_Reboot")), CommandOutcome::Ran);
    QCOMPARE(m_pty->receive(6), QByteArray(">D 1\r\n"));
    // This command belongs to type 250, whose menu is tested above; type 206 has no row for it.
    QCOMPARE(m_window->services()->runCommand(QStringLiteral("FindSensors250")),
             CommandOutcome::NoRow);
    // Nothing is left over, so the refused calls sent no bytes and the reboot went out once, for
    // the call that returned Ran.
    QCOMPARE(m_pty->drain(), QByteArray());
}

// Follows the output through its whole cycle: refused, asked and cancelled, switched on, switched
// off, refused again. Button and toggleOutput0() must agree on the state, which changes with a
// confirmed switch and not with a cancelled one.
void TestCommandMenu::out0OnlyInServiceMode()
{
    start(QStringLiteral("206"));
    m_window->commandControls()->toggleOutput0();
    QCOMPARE(m_pty->drain(), QByteArray());
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("OUT0 can only be switched in service mode (Ctrl+Shift+Q)."));

    QVERIFY(!part<QAction>(m_window, "act_PageFuel")->isVisible());
    // This action toggles: the first trigger enters service mode and the second, further down,
    // leaves it.
    part<QAction>(m_window, "act_debug")->trigger();
    QVERIFY(part<QAction>(m_window, "act_PageFuel")->isVisible());
    // The switch is a button of its own, and asks which output it turns to which state.
    auto *button = part<QToolButton>(m_window->monitorPage(), "btnOut0");
    QVERIFY(button->isVisibleTo(m_window->monitorPage()));
    QCOMPARE(button->text(), QStringLiteral("OUT0: off"));
    QString question;
    answerNextQuestion(QStringLiteral("Cancel"), &question);
    button->click();
    // With no name set for the device, the question falls back to the port name.
    QCOMPARE(question, QStringLiteral("Switch output OUT0 of terminal %1 on?")
                           .arg(m_window->currentDevice()->portName() + " (QV Trek)"));
    QCOMPARE(m_pty->drain(), QByteArray());
    answerNextQuestion(QStringLiteral("Switch"));
    m_window->commandControls()->toggleOutput0();
    // The last digit is the new state, 1 for on and 0 for off. 19 is the length of the line with
    // its CR and LF.
    QCOMPARE(m_pty->receive(19), QByteArray("470913*SERV*8.0.1\r\n"));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), QStringLiteral("OUT0 activated"));
    QCOMPARE(button->text(), QStringLiteral("OUT0: on"));
    answerNextQuestion(QStringLiteral("Switch"), &question);
    m_window->commandControls()->toggleOutput0();
    QVERIFY(question.endsWith(u" off?"));
    QCOMPARE(m_pty->receive(19), QByteArray("470913*SERV*8.0.0\r\n"));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), QStringLiteral("OUT0 deactivated"));

    // Out of service mode from its page: the switch is dead again, the page gone, in the
    // language of the window.
    m_window->setLanguage(1);
    m_window->pages()->show(PageSwitcher::Page::Service);
    auto *master = part<QToolButton>(m_window, "Service_ServiceHubMaster");
    // Keeps the event loop running until the button is visible or the wait times out, so the page
    // need not be up as soon as show() returns.
    QTRY_VERIFY(master->isVisibleTo(m_window));
    QCOMPARE(master->text(), QStringLiteral("This is a hub master: switch to 19200 and v.250"));
    part<QAction>(m_window, "act_debug")->trigger();
    QVERIFY(!master->isVisibleTo(m_window));
    QVERIFY(!button->isVisibleTo(m_window->monitorPage()));
    m_window->commandControls()->toggleOutput0();
    QCOMPARE(m_pty->drain(), QByteArray());
}

// What cannot be undone is asked about first, naming the terminal; a script's command does not
// ask. Once it went, a hint says what was sent.
void TestCommandMenu::destructiveCommandsAskFirst_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("sent");
    // Name first, then IMEI and model in brackets. The firmware test sets no IMEI, and there the
    // brackets hold the model alone.
    const QString terminal = QStringLiteral("204571 (IMEI 861536030196437, QV Trek)");
    QTest::newRow("erase") << "Clear memory"
                           << "Erase the memory of terminal " + terminal +
                                  "? The track recorded in it is lost for good."
                           << QByteArray(">D 8;0\r\n");
    QTest::newRow("reboot") << "Reboot device"
                            << "Reboot terminal " + terminal + "?" << QByteArray(">D 1\r\n");
}

void TestCommandMenu::destructiveCommandsAskFirst()
{
    QFETCH(QString, caption);
    start(QStringLiteral("206"));
    Device *device = m_window->currentDevice();
    device->setName(QStringLiteral("204571"));
    device->setImei(QStringLiteral("861536030196437"));
    m_window->updateCommands();
    QAction *item = nullptr;
    // Finds the item by its English caption, after updateCommands() has brought the menu up to
    // date. The check below stops the test before a null item is triggered.
    for (QAction *action : m_window->commandMenu()->menu()->actions()) {
        if (action->text() == caption)
            item = action;
    }
    QVERIFY(item);
    QString question;
    answerNextQuestion(QStringLiteral("Cancel"), &question);
    item->trigger();
    QTEST(question, "question");
    // A cancelled question must leave the line silent. The same item is then triggered again and
    // confirmed, so the two rounds differ in the answer alone.
    QCOMPARE(m_pty->drain(), QByteArray());

    // The confirming button carries the command's own caption, such as "Reboot device", not a
    // general OK.
    answerNextQuestion(caption);
    item->trigger();
    QFETCH(QByteArray, sent);
    QCOMPARE(m_pty->receive(sent.size()), sent);
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             "Sent to terminal 204571 (IMEI 861536030196437, QV Trek): " + caption);
}

// The question names the file without its folder and writes the size with a thousands separator,
// 262144 as 262,144. confirmFirmware() returns true for Upload and false for Cancel.
void TestCommandMenu::firmwareChosenIsAskedAbout()
{
    start(QStringLiteral("206"));
    m_window->currentDevice()->setName(QStringLiteral("204571"));
    QString question;
    answerNextQuestion(QStringLiteral("Cancel"), &question);
    QVERIFY(!m_window->operationDialogs()->confirmFirmware(
        QStringLiteral("/some/where/qv-trek-2.4.fwr"), 262144));
    QCOMPARE(question, QStringLiteral("Upload the firmware qv-trek-2.4.fwr (262,144 bytes) to "
                                      "terminal 204571 (QV Trek)?"));
    answerNextQuestion(QStringLiteral("Upload"));
    QVERIFY(
        m_window->operationDialogs()->confirmFirmware(QStringLiteral("qv-trek-2.4.fwr"), 262144));
}

// The full main with a QApplication, because these tests create widgets.
QTEST_MAIN(TestCommandMenu)
#include "tst_commandmenu.moc"
