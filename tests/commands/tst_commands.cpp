// The command menu and the hidden service controls in the running window, on a pseudo-terminal.
#include "commands/Commands.h"
#include "core/Process.h"
#include "link/PortInfo.h"
#include "protocol/ReceivePipeline.h"
#include "shell/MainWindow.h"
#include "support/DeviceWindow.h"
#include "ui/HintPanel.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The tests share no window: Start() makes one for the device type under test and cleanup()
// destroys it, so a type or lock state set in one test can't leak into the next.
class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void menuFollowsDeviceAndLanguage();
    void passwordGoesFirstWhileItsStateIsUnknown();
    void out0OnlyInServiceMode();

private:
    void Start(const QString &type);
    QStringList MenuTexts() const;

    // Declared before m_device, so it is destroyed after it and the folder outlives any window
    // still open.
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
    // Set by Start() from m_device, as is m_pty; both are stale once cleanup() has run.
    TMF *m_window = nullptr;
    PtyPair *m_pty = nullptr;
};

void TestCommands::initTestCase()
{
    Process::InitDataFolder(m_dir.filePath("data"));
}

void TestCommands::cleanup()
{
    m_device.reset();
}

void TestCommands::Start(const QString &type)
{
    m_device = std::make_unique<DeviceWindow>();
    m_window = m_device->get();
    m_pty = &m_device->pty;
    // The version and the device type are set before Commands_Update(), so that the menu is worked
    // out from both settings in place.
    m_window->Pipeline()->setVersion(vtVersion1);
    m_window->Q()->FDeviceVer = type;
    m_window->Commands_Update();
    // Without this, bytes written during start-up could be taken for the answer to a test's first
    // command.
    m_pty->Drain();
}

// Gives the menu as the user would see it, in order, with "-" for a visible separator.
QStringList TestCommands::MenuTexts() const
{
    QStringList texts;
    for (QAction *item : m_window->Commands()->CommandsPopupMenu()->actions()) {
        if (item->isVisible())
            texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return texts;
}

void TestCommands::menuFollowsDeviceAndLanguage()
{
    Start(QStringLiteral("250"));
    QVERIFY(!m_window->btn_Commands->isHidden());
    QCOMPARE(MenuTexts(), (QStringList{"-", "Reboot device", "-", "-", "-", "Get info about master",
                                       "Get sensor list", "Find additional sensors"}));
    m_window->ButtonRUClick();
    QCOMPARE(MenuTexts().at(1), QStringLiteral("Рестарт устройства"));

    m_window->Q()->FDeviceVer = QStringLiteral("not a number");
    // Changing FDeviceVer is a plain assignment, so the update is called again before the menu is
    // read.
    m_window->Commands_Update();
    QVERIFY(MenuTexts().isEmpty());
}

// The three values of FReadLocked each give their own outcome: -1 PasswordFirst, 1 Locked, 0 Ran.
void TestCommands::passwordGoesFirstWhileItsStateIsUnknown()
{
    Start(QStringLiteral("206"));
    TPortInfo *device = m_window->Q();
    device->FReadLocked = -1;
    device->SetUserPassword(QStringLiteral("123456"));
    QCOMPARE(m_window->RunCommand(QStringLiteral("act_Reboot")), TCommandOutcome::PasswordFirst);
    QCOMPARE(m_pty->Receive(8), QByteArray("123456\r\n"));
    device->FReadLocked = 1;
    QCOMPARE(m_window->RunCommand(QStringLiteral("act_Reboot")), TCommandOutcome::Locked);
    device->FReadLocked = 0;
    QCOMPARE(m_window->RunCommand(QStringLiteral("act_Reboot")), TCommandOutcome::Ran);
    // The locked attempt just before must have sent nothing, or its bytes would be read here ahead
    // of this command.
    QCOMPARE(m_pty->Receive(6), QByteArray(">D 1\r\n"));
    // The name is looked up for the current device, type 206, which has no such row.
    QCOMPARE(m_window->RunCommand(QStringLiteral("FindSensors250")), TCommandOutcome::NoRow);
    QCOMPARE(m_pty->Drain(), QByteArray());
}

void TestCommands::out0OnlyInServiceMode()
{
    Start(QStringLiteral("206"));
    m_window->PanelS3Click();
    QCOMPARE(m_pty->Drain(), QByteArray());
    QCOMPARE(m_window->FInfoPanel->text(),
             QStringLiteral("OUT0 can only be switched in service mode (Ctrl+Shift+Q)."));

    QVERIFY(!m_window->act_PageFuel->isVisible());
    m_window->act_debug->trigger();
    // The visibility of this action shows that the trigger switched service mode on.
    QVERIFY(m_window->act_PageFuel->isVisible());
    m_window->PanelS3Click();
    QCOMPARE(m_pty->Receive(19), QByteArray("470913*SERV*8.0.1\r\n"));
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("OUT0 activated"));
    // A second click reverses the first, so the order of the two clicks decides which message is
    // expected.
    m_window->PanelS3Click();
    QCOMPARE(m_pty->Receive(19), QByteArray("470913*SERV*8.0.0\r\n"));
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("OUT0 deactivated"));

    m_window->act_debug->trigger(); // out of service mode: the switch is dead again
    m_window->PanelS3Click();
    QCOMPARE(m_pty->Drain(), QByteArray());
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
