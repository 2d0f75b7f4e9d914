#pragma once

#include "core/Common.h"
#include "core/WindowContext.h"
#include "link/PortDiscovery.h"
#include "protocol/ProtocolVersion.h"
#include "protocol/ReceiveState.h"
#include "shell/Options.h"
#include "ui/FormHelpers.h"

#include <QWidget>

#include <memory>

class QAction;
class LogPage;
class QStackedWidget;
class QTimer;
class QTranslator;
class QToolButton;
class StatusStrip;
class WindowFrame;
class Device;
class DeviceList;
class PortPoller;
class DeviceTile;
class SpeedButton;
class NavigationBar;
class ValueRouter;
class MonitorPage;
class ReceivePipeline;
class CommandMenu;
class CommandControls;
class Operations;
class OperationDialogs;
class SettingsPage;
class WelcomePage;
class WelcomeController;
class ConnectionStatus;
class Replay;
class ValueHistory;
class PlotDock;
class PageServices;

// The main window, the composition root: makes the subsystems and the classes that serve them
// (frame, status strip, page services, plot, command controls, welcome controller), lays out the
// pages, switches between them, and follows the current device with the caption and the pages.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // `enumerator` replaces the USB and hand-given port discovery the options describe.
    explicit MainWindow(const Options &options,
                        std::unique_ptr<PortEnumerator> enumerator = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // The current device, or nullptr.
    Device *currentDevice() const;
    QString translated(const QString &key) const;

    // --- Device list ---------------------------------------------------------------------
    // Makes entry `index` the current device (-1: none).
    void selectDevice(int index);
    void rescanPorts();
    // A click on tile `index`: selects its device, or pauses and resumes the current one.
    void tileClicked(int index);
    DeviceList *devices() const { return m_devices; }
    DeviceTile *tile(int index) const { return m_tiles.value(index); }
    ConnectionStatus *connectionStatus() const { return m_status; }
    // A capture of `fileName` is played back: its pages open as a device's would, and the
    // caption bar follows the replay.
    void followReplay(const Replay &replay, const QString &fileName);

    // --- Receive pipeline ----------------------------------------------------------------
    ReceivePipeline *pipeline() const { return m_pipeline; }
    LogPage *logPage() const { return m_log; }
    MonitorPage *monitorPage() const { return m_monitor; }

    // --- Status hint ---------------------------------------------------------------------
    void showHint(HintKind kind, const QString &text) { m_context->showHint(kind, text); }
    StatusStrip *statusStrip() const { return m_statusStrip; }
    WindowFrame *frame() const { return m_frame; }

    // --- Pages ---------------------------------------------------------------------------
    void showWelcomePage();
    void showMonitorPage();
    void showSettingsPage();
    void showLogPage();
    void showServicePage();
    QWidget *currentPage() const;
    // A key that acts on the page on show: Save and Find on the data log and the settings
    // page, Pause/Play and Clear on the data log.
    enum class PageKey
    {
        Save,
        Find,
        FindNext,
        PauseOrPlay,
        Clear
    };
    void pressPageKey(PageKey key);

    void updateCaption();
    // Whether the window may close: settings typed and not written are kept in a file,
    // let go or the close is called off, as the user says (a script is never asked).
    bool mayClose();

    // --- Language ------------------------------------------------------------------------
    void setLanguage(int language);
    // A language button: the texts, the command menu and the terminal's type in `language`.
    void chooseLanguage(int language);

    // --- Chrome and theme ----------------------------------------------------------------
    void applyTheme();
    void toggleTheme();

    // --- Subsystems ----------------------------------------------------------------------
    SettingsPage *settingsPage() const { return m_settings; }
    WelcomePage *welcomePage() const { return m_welcome; }
    WelcomeController *welcomeController() const { return m_welcomeController; }
    CommandMenu *commandMenu() const { return m_commands; }
    CommandControls *commandControls() const { return m_commandControls; }
    Operations *operations() const { return m_operations; }
    OperationDialogs *operationDialogs() const { return m_operationDialogs.get(); }
    void updateCommands();
    // Page buttons of pages the current device has none of look unavailable.
    void updatePageAvailability();
    PlotDock *plotDock() const { return m_plotDock; }
    PageServices *services() const { return m_services; }
    // Every number the page showed; nullptr when the history is off.
    const ValueHistory *history() const { return m_history.get(); }
    // Ctrl+Shift+Q: the hidden service page and the OUT0 switch.
    void toggleServiceMode();
    // The service page's switch of a hub to generation 1.
    void switchHubToGeneration1();
    void updatePageButtons();
    WindowContext &context() const { return *m_context; }
    ReceiveState &receiveState();

Q_SIGNALS:
    // The window's first frame is out: what start-up can do without comes after it.
    void painted();

public Q_SLOTS:
    void showActivity();
    void askIdentity();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowContext *const m_context;
    WindowFrame *m_frame = nullptr;
    StatusStrip *m_statusStrip = nullptr;

    // --- Components ------------------------------------------------------------------------
    QToolButton *m_commandsButton = nullptr;
    NavigationBar *m_navigation = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QWidget *m_servicePanel = nullptr;
    SpeedButton *m_welcomeButton = nullptr;
    SpeedButton *m_monitorButton = nullptr;
    SpeedButton *m_settingsButton = nullptr;
    SpeedButton *m_logButton = nullptr;
    SpeedButton *m_serviceButton = nullptr;
    // The window's actions, each with the texts it takes from the dictionary.
    QList<std::pair<QAction *, Form::ActionTexts>> m_actions;
    QAction *m_showWelcome = nullptr;
    QAction *m_showMonitor = nullptr;
    QAction *m_showSettings = nullptr;
    QAction *m_showLog = nullptr;
    QAction *m_showService = nullptr;
    QAction *m_serviceMode = nullptr;
    QAction *m_checkUpdates = nullptr;
    QAction *m_updateProgram = nullptr;
    QAction *m_updateModules = nullptr;
    // Timers
    QTimer *m_activityTimer = nullptr;
    QTimer *m_identityTimer = nullptr;

    void createForm();
    void addCaptionTools();
    QWidget *createNavigationBar();
    void createWelcomePage();
    void createMonitorPage();
    void createSettingsPage();
    void createServicePage();
    void createActions();
    void showPage(QWidget *page, SpeedButton *button);
    void retranslateComponents(QWidget *root);

    struct PageEntry
    {
        QWidget *page;
        SpeedButton *button;
        QString stem;
    };
    QList<PageEntry> m_pages;
    std::unique_ptr<PortEnumerator> m_enumerator;
    DeviceList *m_devices = nullptr;
    QList<DeviceTile *> m_tiles;
    void takePorts(const QList<PortDescriptor> &ports);
    PortPoller *m_portPoller = nullptr; // where no device event tells of the ports
    bool m_deviceSeen = false;          // a device was current since the last one was lost
    void connectDevices();
    void attachDevice(Device *device, int index);
    // Shows the tiles of the devices present, or the empty bar.
    void showPresence();
    void followCurrentDevice(int index, int previous);
    ReceivePipeline *m_pipeline = nullptr;
    CommandMenu *m_commands = nullptr;
    CommandControls *m_commandControls = nullptr;
    SettingsPage *m_settings = nullptr;
    std::unique_ptr<OperationDialogs> m_operationDialogs;
    Operations *m_operations = nullptr;
    WelcomePage *m_welcome = nullptr;
    WelcomeController *m_welcomeController = nullptr;
    LogPage *m_log = nullptr;
    void connectPipeline();
    // A new generation: the values shown before go, and the log shows that generation's packets.
    void followVersion(ProtocolVersion version, bool differs);

    std::unique_ptr<ValueRouter> m_router;
    std::unique_ptr<ValueHistory> m_history;
    PlotDock *m_plotDock = nullptr;
    PageServices *m_services = nullptr;
    MonitorPage *m_monitor = nullptr;
    ConnectionStatus *m_status = nullptr;
    QTranslator *m_qtTranslator = nullptr; // Qt's own texts in the chosen language
    const Options m_options;
};
