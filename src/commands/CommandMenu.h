#pragma once

#include "commands/CommandTable.h"

#include <QObject>

#include <functional>

class QMenu;
class QWidget;
class Device;

// What running a command came to.
enum class CommandOutcome
{
    Ran,           // queued to the device, or its operation started
    PasswordFirst, // the device's password state is unknown: the password went out instead
    Locked,        // the device refuses commands until its password is given
    NoDevice,
    NoRow, // no row of that name applies to the device
};

// The service commands of the current device: the command menu, commands run by name from the
// pages, and the hidden service controls (the OUT0 switch acts only in service mode).
class CommandMenu : public QObject
{
    Q_OBJECT

public:
    // The menu pops up over `window`, which owns it.
    CommandMenu(std::function<Device *()> currentDevice, QWidget *window);

    const CommandTable &table() const { return m_table; }
    QMenu *menu() const { return m_menu; }

    // Asks before a row that cannot be undone runs from the menu; false: it does not run.
    void setConfirmation(std::function<bool(const Command &row)> confirm)
    {
        m_confirm = std::move(confirm);
    }

    // Rebuilds the menu for the current device in `language`.
    void rebuild(int language);
    // The menu holds a command the user can choose.
    bool offersCommands() const;
    CommandOutcome runRow(int row);
    // Row `row` chosen from the menu: asked about first when it cannot be undone, and reported
    // once sent.
    void chooseRow(int row);
    // Runs the first row named exactly `name` that applies to the current device.
    CommandOutcome run(const QString &name);
    // That row, or nullptr.
    const Command *find(const QString &name) const;

    bool serviceMode() const { return m_serviceMode; }
    void setServiceMode(bool on) { m_serviceMode = on; }
    // The OUT0 switch: queues the opposite of the state last sent and returns the key of the
    // hint that says which; an empty key when nothing was sent (no device, or not in service
    // mode, in which case `refusal` gets the key that says why).
    QString toggleOutput0(QString *refusal);
    // The state of the output the terminal reported: the switch turns it the other way.
    void setOutput0(bool on) { m_out0 = on; }
    bool output0() const { return m_out0; }

Q_SIGNALS:
    // A row chosen from the menu went to the device.
    void sent(const Command &row);

private:
    CommandTable m_table;
    std::function<Device *()> m_currentDevice;
    QMenu *m_menu;
    std::function<bool(const Command &)> m_confirm;
    bool m_serviceMode = false;
    bool m_out0 = false;
};
