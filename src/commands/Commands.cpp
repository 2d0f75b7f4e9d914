/*
 * Offers the service commands of the current port as a popup menu and runs them by row or by name.
 * Commands_Update() fills the menu with the rows that fit the device's type, and both a triggered
 * action and Commands_Exec() end in Commands_Do(), which checks the lock state before anything is
 * sent. The OUT0 switch goes its own way, governed by service mode and the state kept here.
 */
#include "commands/Commands.h"

#include "link/PortInfo.h"

#include <QMenu>

TCommands::TCommands(std::function<TPortInfo *()> currentDevice, QWidget *window)
    : QObject(window)
    , m_currentDevice(std::move(currentDevice))
    , m_menu(new QMenu(window))
{
    m_menu->setObjectName(QStringLiteral("CommandsPopupMenu"));
}

void TCommands::Commands_Update(int language)
{
    m_menu->clear();
    const TPortInfo *device = m_currentDevice();
    if (!device)
        return;
    const int number = TCommandTable::DeviceNumber(device->DeviceVer());
    const QList<TCommand> &rows = m_table.Rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].AppliesTo(number))
            continue;
        QAction *item = rows[i].IsSeparator() ? m_menu->addSeparator()
                                              : m_menu->addAction(m_table.DisplayName(i, language));
        // The table index, not the position in the menu: the two differ as soon as a row is
        // skipped for this device.
        item->setProperty("Tag", i);
        item->setVisible(rows[i].Show);
        // The action captures the index, not the row, and the outcome of Commands_Do() is dropped
        // here.
        if (!rows[i].IsSeparator())
            connect(item, &QAction::triggered, this, [this, i] { Commands_Do(i); });
    }
}

TCommandOutcome TCommands::Commands_Do(int row)
{
    TPortInfo *device = m_currentDevice();
    if (!device)
        return TCommandOutcome::NoDevice;
    if (device->FReadLocked == -1) {
        // The password goes out as a line of its own, ended by CR LF, and the chosen command is
        // not sent afterwards.
        device->SendAnsiString(ToAnsi(device->UserPassword() + QStringLiteral("\r\n")));
        return TCommandOutcome::PasswordFirst;
    }
    if (device->FReadLocked == 1)
        return TCommandOutcome::Locked;
    // The row is not range-checked, so it must be an index into this table, as the menu and Find()
    // supply.
    const TCommand &command = m_table.Rows()[row];
    if (command.Operation > 0)
        device->SetOperation(quint8(command.Operation));
    else
        device->SendAnsiString(command.Send);
    return TCommandOutcome::Ran;
}

TCommandOutcome TCommands::Commands_Exec(const QString &name)
{
    const TPortInfo *device = m_currentDevice();
    if (!device)
        return TCommandOutcome::NoDevice;
    const int row = m_table.Find(name, TCommandTable::DeviceNumber(device->DeviceVer()));
    return row < 0 ? TCommandOutcome::NoRow : Commands_Do(row);
}

QString TCommands::Out0Toggle(QString *refusal)
{
    TPortInfo *device = m_currentDevice();
    if (!device)
        return QString();
    if (!m_serviceMode) {
        *refusal = QStringLiteral("mes_out0servicemode");
        return QString();
    }
    // The factory password, then output 0 and its new state.
    device->SendAnsiString(m_out0 ? "470913*SERV*8.0.0\r\n" : "470913*SERV*8.0.1\r\n");
    // Flipped after sending, so the key names the state just requested: from false, the command
    // ending in 1 goes out and _OUT0_ON is returned.
    m_out0 = !m_out0;
    return m_out0 ? QStringLiteral("_OUT0_ON") : QStringLiteral("_OUT0_OFF");
}
