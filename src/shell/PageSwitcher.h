#pragma once

#include <QList>
#include <QObject>

#include <array>
#include <functional>

class Device;
class LogPage;
class MonitorPage;
class NavigationBar;
class QAction;
class QStackedWidget;
class QWidget;
class SettingsPage;
class SpeedButton;
class WindowContext;
class WindowFrame;

// The window's pages and the one on show: a button per page on the navigation bar, the keys that
// show a page (Ctrl+1 to Ctrl+6) or act on the one on show, and what a page needs before it
// shows.
class PageSwitcher : public QObject
{
    Q_OBJECT

public:
    enum class Page
    {
        Welcome,
        Monitor,
        Settings,
        Log,
        Service,
        Station
    };
    // A key that acts on the page on show: Save and Find on the data log and the settings page,
    // Pause/Play and Clear on the data log.
    enum class Key
    {
        Save,
        Find,
        FindNext,
        PauseOrPlay,
        Clear
    };
    struct Pages
    {
        QWidget *welcome;
        MonitorPage *monitor;
        SettingsPage *settings;
        LogPage *log;
        QWidget *service;
        QWidget *station;
    };

    // The pages go into a stack of the window's, their buttons onto `navigation`; `frame` marks
    // the button and shows the page's icon in the caption.
    PageSwitcher(WindowContext &context, const Pages &pages, NavigationBar &navigation,
                 WindowFrame &frame, std::function<Device *()> currentDevice, QWidget &window);

    QStackedWidget *stack() const { return m_stack; }
    QWidget *current() const;
    bool isShown(Page page) const;
    // Shows `page`, or says in a hint why it cannot show now.
    void show(Page page);
    void press(Key key);
    // Whether the monitoring page has anything to show: a device was current since the last one
    // was lost, or a capture plays.
    void setMonitorFed(bool fed) { m_monitorFed = fed; }
    // The service page's button and shortcut are offered in service mode only.
    void offerService(bool offered);
    bool offersService() const;
    // Page buttons of pages the current device has none of look unavailable.
    void updateAvailability();
    // The page on show: its button lit and marked, its icon in the caption.
    void markCurrent();

private:
    struct Entry
    {
        QWidget *page;
        QAction *action;
        SpeedButton *button;
    };
    void createEntry(Page page, QWidget *widget, const char *actionName, const char *buttonName);
    void addKey(const char *name, const QKeySequence &keys, Key key);
    const Entry &entry(Page page) const { return m_entries[size_t(page)]; }
    QString translated(const char *key) const;

    WindowContext &m_context;
    QWidget &m_window;
    NavigationBar &m_navigation;
    WindowFrame &m_frame;
    std::function<Device *()> m_currentDevice;
    SettingsPage *m_settings;
    LogPage *m_log;
    QStackedWidget *m_stack;
    std::array<Entry, 6> m_entries{};
    bool m_monitorFed = false;
};
