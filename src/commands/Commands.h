#pragma once

#include "commands/CommandTable.h"

#include <QObject>

#include <functional>

class QMenu;
class QWidget;
class TPortInfo;

// What running a command came to.
enum class TCommandOutcome
{
    Ran,           // queued to the device, or its operation started
    PasswordFirst, // the device's password state is unknown: the password went out instead
    Locked,        // the device refuses commands until its password is given
    NoDevice,
    NoRow, // no row of that name applies to the device
};

// The service commands of the current device: the command menu, commands run by name from the
// pages, and the hidden service controls (the OUT0 switch acts only in service mode).
class TCommands : public QObject
{
    Q_OBJECT

public:
    // The menu pops up over `window`, which owns it.
    TCommands(std::function<TPortInfo *()> currentDevice, QWidget *window);

    const TCommandTable &Table() const { return m_table; }
    QMenu *CommandsPopupMenu() const { return m_menu; }

    // Rebuilds the menu for the current device in `language`.
    void Commands_Update(int language);
    TCommandOutcome Commands_Do(int row);
    // Runs the first row named exactly `name` that applies to the current device.
    TCommandOutcome Commands_Exec(const QString &name);

    bool ServiceMode() const { return m_serviceMode; }
    void SetServiceMode(bool on) { m_serviceMode = on; }
    // The OUT0 switch: queues the opposite of the state last sent and returns the key of the
    // hint that says which; an empty key when nothing was sent (no device, or not in service
    // mode, in which case `refusal` gets the key that says why).
    QString Out0Toggle(QString *refusal);
    // The state of the output the terminal reported: the switch turns it the other way.
    void SetOut0(bool on) { m_out0 = on; }

private:
    TCommandTable m_table;
    std::function<TPortInfo *()> m_currentDevice;
    QMenu *m_menu;
    bool m_serviceMode = false;
    bool m_out0 = false;
};
