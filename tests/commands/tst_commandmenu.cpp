// The command menu and the hidden service controls in the running window, on a pseudo-terminal.
#include "commands/CommandMenu.h"
#include "core/Process.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "shell/MainWindow.h"
#include "support/DeviceWindow.h"
#include "support/WindowParts.h"
#include "ui/HintPanel.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Each test begins with start(), which builds a new window, then compares the bytes that reach the
// pseudo-terminal and the texts the window shows.
class TestCommandMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void menuFollowsDeviceAndLanguage();
    void passwordGoesFirstWhileItsStateIsUnknown();
    void out0OnlyInServiceMode();

private:
    void start(const QString &type);
    QStringList menuTexts() const;

    QTemporaryDir m_dir;
    // Both raw pointers below are taken from this object, so after cleanup() neither may be used
    // until start() sets them again.
    std::unique_ptr<DeviceWindow> m_device;
    MainWindow *m_window = nullptr;
    PtyPair *m_pty = nullptr;
};

void TestCommandMenu::initTestCase()
{
    // QtTest runs this once before the first test, so the data folder is already inside the
    // temporary directory when a window is built.
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestCommandMenu::cleanup()
{
    // Runs after a failed test too, because a failed QCOMPARE only returns from the test function.
    m_device.reset();
}

void TestCommandMenu::start(const QString &type)
{
    m_device = std::make_unique<DeviceWindow>();
    m_window = m_device->get();
    m_pty = &m_device->pty;
    m_window->pipeline()->setVersion(Generation1);
    m_window->currentDevice()->reportedType = type;
    // The type was assigned straight to the device, so the menu is refreshed by hand to match it.
    m_window->updateCommands();
    // Drops what start-up may have written, so that later reads see only what the test caused.
    m_pty->drain();
}

QStringList TestCommandMenu::menuTexts() const
{
    QStringList texts;
    for (QAction *item : m_window->commandMenu()->menu()->actions()) {
        // Hidden entries are left out, so an empty list means that not even a separator shows.
        if (item->isVisible())
            texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return texts;
}

void TestCommandMenu::menuFollowsDeviceAndLanguage()
{
    start(QStringLiteral("250"));
    QVERIFY(!part<QToolButton>(m_window, "btn_Commands")->isHidden());
    QCOMPARE(menuTexts(), (QStringList{"-", "Reboot device", "-", "-", "-", "Get info about master",
                                       "Get sensor list", "Find additional sensors"}));
    m_window->switchToRussian();
    // Index 0 is the leading separator, which puts the reboot entry at 1.
    QCOMPARE(menuTexts().at(1), QStringLiteral("Рестарт устройства"));

    m_window->currentDevice()->reportedType = QStringLiteral("not a number");
    m_window->updateCommands();
    QVERIFY(menuTexts().isEmpty());
}

// Walks readLock through -1, 1 and 0: the password goes out in place of the command, then the
// command is refused, then it is sent.
void TestCommandMenu::passwordGoesFirstWhileItsStateIsUnknown()
{
    start(QStringLiteral("206"));
    Device *device = m_window->currentDevice();
    device->readLock = -1;
    device->setUserPassword(QStringLiteral("123456"));
    QCOMPARE(m_window->runCommand(QStringLiteral("act_Reboot")), CommandOutcome::PasswordFirst);
    // Six password characters with CR and LF make 8 bytes.
    QCOMPARE(m_pty->receive(8), QByteArray("123456\r\n"));
    device->readLock = 1;
    QCOMPARE(m_window->runCommand(QStringLiteral("act_Reboot")), CommandOutcome::Locked);
    device->readLock = 0;
    QCOMPARE(m_window->runCommand(QStringLiteral("act_Reboot")), CommandOutcome::Ran);
    QCOMPARE(m_pty->receive(6), QByteArray(">D 1\r\n"));
    QCOMPARE(m_window->runCommand(QStringLiteral("FindSensors250")), CommandOutcome::NoRow);
    // Nothing may be left over: a reboot sent along with the password, or bytes from the command
    // that has no row, would show up here or in the receive(6) above.
    QCOMPARE(m_pty->drain(), QByteArray());
}

void TestCommandMenu::out0OnlyInServiceMode()
{
    start(QStringLiteral("206"));
    m_window->toggleOutput0();
    QCOMPARE(m_pty->drain(), QByteArray());
    QCOMPARE(m_window->hintPanel()->text(),
             QStringLiteral("OUT0 can only be switched in service mode (Ctrl+Shift+Q)."));

    QVERIFY(!part<QAction>(m_window, "act_PageFuel")->isVisible());
    part<QAction>(m_window, "act_debug")->trigger();
    QVERIFY(part<QAction>(m_window, "act_PageFuel")->isVisible());
    m_window->toggleOutput0();
    // Seventeen characters with CR and LF make 19 bytes; the last digit is 1 for on and 0 for off.
    QCOMPARE(m_pty->receive(19), QByteArray("470913*SERV*8.0.1\r\n"));
    QCOMPARE(m_window->hintPanel()->text(), QStringLiteral("OUT0 activated"));
    m_window->toggleOutput0();
    QCOMPARE(m_pty->receive(19), QByteArray("470913*SERV*8.0.0\r\n"));
    QCOMPARE(m_window->hintPanel()->text(), QStringLiteral("OUT0 deactivated"));

    part<QAction>(m_window, "act_debug")
        ->trigger(); // out of service mode: the switch is dead again
    m_window->toggleOutput0();
    // The same call that sent 19 bytes in service mode must now send none.
    QCOMPARE(m_pty->drain(), QByteArray());
}

QTEST_MAIN(TestCommandMenu)
#include "tst_commandmenu.moc"
