#pragma once

#include <QObject>

#include <functional>

class CommandMenu;
class Device;
class MonitorPage;
class QWidget;
class WindowContext;
struct Command;

// What goes with the command menu in the window: a question, naming the terminal, before a
// command that cannot be undone; a hint of what was sent; and the switch of the terminal's
// output OUT0, asked about first and kept in step with the state the terminal tells.
class CommandControls : public QObject
{
    Q_OBJECT

public:
    CommandControls(WindowContext &context, QWidget &window, CommandMenu &commands,
                    MonitorPage &monitor, std::function<Device *()> currentDevice);

    bool confirmCommand(const Command &row);
    // The monitoring page's switch of the terminal's output.
    void toggleOutput0();
    // Shows the output switch in service mode, with the state it stands in.
    void showOutputSwitch();

private:
    void tellSent(const Command &row);
    QString translated(const QString &key) const;
    QString displayName(const Command &row) const;

    WindowContext &m_context;
    QWidget &m_window;
    CommandMenu &m_commands;
    MonitorPage &m_monitor;
    std::function<Device *()> m_currentDevice;
};
