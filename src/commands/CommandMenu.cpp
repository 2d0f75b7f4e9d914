/*
 * Turns the command table into a popup menu for the current device and carries out the row that is
 * chosen. Each menu action keeps its row's index in the table; chooseRow() asks for confirmation
 * where the row wants it, then runRow() checks the lock state and either sends bytes or starts an
 * operation. run() finds a row by name and goes straight to runRow(), so no question is asked on
 * that path. The device is fetched anew on each call, while the menu keeps its content until the
 * next rebuild().
 */
#include "commands/CommandMenu.h"

#include "link/Device.h"

#include <QMenu>

#include <algorithm>

CommandMenu::CommandMenu(std::function<Device *()> currentDevice, QWidget *window)
    : QObject(window)
    , m_currentDevice(std::move(currentDevice))
    , m_menu(new QMenu(window))
{
    m_menu->setObjectName(QStringLiteral("CommandsPopupMenu"));
}

void CommandMenu::rebuild(int language)
{
    // Cleared before the device is looked up, so that without a device the menu ends up empty
    // instead of keeping the previous one's commands.
    m_menu->clear();
    const Device *device = m_currentDevice();
    if (!device)
        return;
    const int number = CommandTable::deviceNumber(device->type());
    const QList<Command> &rows = m_table.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].appliesTo(number))
            continue;
        QAction *item = rows[i].isSeparator() ? m_menu->addSeparator()
                                              : m_menu->addAction(m_table.displayName(i, language));
        item->setData(i); // its row in the command table
        // A hidden row still gets its action, which is why offersCommands() has to test
        // visibility.
        item->setVisible(rows[i].show);
        if (!rows[i].isSeparator())
            connect(item, &QAction::triggered, this, [this, i] { chooseRow(i); });
    }
}

bool CommandMenu::offersCommands() const
{
    const QList<QAction *> items = m_menu->actions();
    return std::any_of(items.cbegin(), items.cend(), [](const QAction *item) {
        return item->isVisible() && !item->isSeparator();
    });
}

CommandOutcome CommandMenu::runRow(int row)
{
    Device *device = m_currentDevice();
    if (!device)
        return CommandOutcome::NoDevice;
    // In this state the password takes the command's place: the row is not remembered, so the
    // caller has to run it again.
    if (device->readLockState() == -1) {
        device->offerPassword(device->userPassword());
        return CommandOutcome::PasswordFirst;
    }
    if (device->readLockState() == 1)
        return CommandOutcome::Locked;
    const Command &command = m_table.rows()[row];
    // An operation wins over the row's bytes: the firmware upload rows have both, and their bytes
    // are not sent from here.
    if (command.operation > 0)
        device->setOperation(quint8(command.operation));
    else
        device->send(command.send);
    return CommandOutcome::Ran;
}

void CommandMenu::chooseRow(int row)
{
    const Command &command = m_table.rows()[row];
    if (command.confirmation && m_confirm && !m_confirm(command))
        return;
    // Rows that start an operation are not reported, nor are those stopped by a missing device or
    // the lock.
    if (runRow(row) == CommandOutcome::Ran && command.operation == 0)
        Q_EMIT sent(command);
}

CommandOutcome CommandMenu::run(const QString &name)
{
    if (!m_currentDevice())
        return CommandOutcome::NoDevice;
    const Command *row = find(name);
    // find() returns an address inside the table's own list, so the distance from its start is the
    // row's index.
    return row ? runRow(int(row - m_table.rows().constData())) : CommandOutcome::NoRow;
}

const Command *CommandMenu::find(const QString &name) const
{
    const Device *device = m_currentDevice();
    const int row = device ? m_table.find(name, CommandTable::deviceNumber(device->type())) : -1;
    return row < 0 ? nullptr : &m_table.rows()[row];
}

QString CommandMenu::toggleOutput0(QString *refusal)
{
    Device *device = m_currentDevice();
    if (!device)
        return QString();
    if (!m_serviceMode) {
        *refusal = QStringLiteral("mes_out0servicemode");
        return QString();
    }
    // The factory password, then output 0 and its new state.
    device->send(m_out0 ? "470913*SERV*8.0.0\r\n" : "470913*SERV*8.0.1\r\n");
    m_out0 = !m_out0;
    return m_out0 ? QStringLiteral("_OUT0_ON") : QStringLiteral("_OUT0_OFF");
}
