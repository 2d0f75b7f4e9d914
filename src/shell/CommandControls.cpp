/*
 * Puts questions and hints around the commands sent to a terminal. The command menu asks through
 * confirmCommand, and its sent signal comes back as a success hint; a click on the monitoring
 * page's switch goes through toggleOutput0, which asks, lets the menu do the switching and then
 * redraws the switch. The output's state and the service mode are read from the menu each time
 * rather than kept here, and the current device is fetched anew for each question or hint.
 */
#include "shell/CommandControls.h"

#include "commands/CommandMenu.h"
#include "core/WindowContext.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "monitor/MonitorPage.h"
#include "shell/OperationDialogs.h"

CommandControls::CommandControls(WindowContext &context, QWidget &window, CommandMenu &commands,
                                 MonitorPage &monitor, std::function<Device *()> currentDevice)
    : QObject(&commands)
    , m_context(context)
    , m_window(window)
    , m_commands(commands)
    , m_monitor(monitor)
    , m_currentDevice(std::move(currentDevice))
{
    // The menu keeps a callback that captures this object; as the menu is also its parent, the
    // object lives until the menu itself is destroyed.
    commands.setConfirmation([this](const Command &row) { return confirmCommand(row); });
    connect(&commands, &CommandMenu::sent, this, &CommandControls::tellSent);
    connect(&monitor, &MonitorPage::outputSwitchClicked, this, &CommandControls::toggleOutput0);
}

QString CommandControls::translated(const QString &key) const
{
    return translate(m_context.language(), key);
}

QString CommandControls::displayName(const Command &row) const
{
    // The index comes from the row's address, so the fourth row of the table gives 3. The
    // reference must therefore point into the menu's own table: a copied Command would give a
    // meaningless index.
    const int index = int(&row - m_commands.table().rows().constData());
    return m_commands.table().displayName(index, m_context.language());
}

bool CommandControls::confirmCommand(const Command &row)
{
    // With no device there is no terminal to name in the question, so the answer is no.
    const Device *device = m_currentDevice();
    if (!device)
        return false;
    // Any command other than the reboot and the memory erase gets the upgrade question, so a new
    // command that needs confirming also needs its own case here.
    const QString key = row.ident == u"act_Reboot" ? QStringLiteral("ConfirmReboot")
                        : row.ident == u"act_EraseExternalMemory"
                            ? QStringLiteral("ConfirmErase")
                            : QStringLiteral("ConfirmUpgrade");
    return Questions::confirm(&m_window, m_context.language(),
                              translated(key).arg(Questions::terminalLabel(*device)),
                              displayName(row));
}

void CommandControls::tellSent(const Command &row)
{
    if (const Device *device = m_currentDevice())
        m_context.showHint(HintKind::Success,
                           translated(QStringLiteral("SentToTerminal"))
                               .arg(Questions::terminalLabel(*device), displayName(row)));
}

void CommandControls::toggleOutput0()
{
    // The output drives something of the vehicle: it is switched only once the user says so.
    const Device *device = m_currentDevice();
    // Outside service mode, or with no device, no question is put and the menu's toggleOutput0
    // decides alone. A declined question returns before anything is sent or redrawn.
    if (device && m_commands.serviceMode() &&
        !Questions::confirm(&m_window, m_context.language(),
                            translated(m_commands.output0() ? QStringLiteral("ConfirmOutputOff")
                                                            : QStringLiteral("ConfirmOutputOn"))
                                .arg(Questions::terminalLabel(*device)),
                            translated(QStringLiteral("ConfirmSwitch"))))
        return;
    // Both strings are dictionary keys, not finished text; if both stay empty, no hint is shown.
    QString refusal;
    const QString sent = m_commands.toggleOutput0(&refusal);
    if (!sent.isEmpty())
        m_context.showHint(HintKind::Success, translated(sent));
    else if (!refusal.isEmpty())
        m_context.showHint(HintKind::Notice, translated(refusal));
    showOutputSwitch();
}

void CommandControls::showOutputSwitch()
{
    // The state's word is translated first and then put into the button's own translated pattern.
    m_monitor.showOutputSwitch(
        m_commands.serviceMode(),
        translated(QStringLiteral("Out0Button"))
            .arg(translated(m_commands.output0() ? QStringLiteral("Out0On")
                                                 : QStringLiteral("Out0Off"))));
}
