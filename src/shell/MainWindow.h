#pragma once

#include "core/WindowContext.h"
#include "link/PortDiscovery.h"
#include "protocol/ProtocolVersion.h"
#include "shell/Options.h"
#include "shell/PageSwitcher.h"

#include <QWidget>

#include <memory>

class CommandControls;
class CommandMenu;
class ConnectionStatus;
class Device;
class DeviceList;
class DevicePresenter;
class LogPage;
class MonitorPage;
class NavigationBar;
class OperationDialogs;
class Operations;
class PageServices;
class PlotDock;
class QToolButton;
class QTranslator;
class ReceivePipeline;
class Replay;
class SettingsPage;
class StationDesk;
class StatusStrip;
class ValueHistory;
class ValueRouter;
class WelcomeController;
class WindowFrame;

// The main window, the composition root: makes the subsystems and the classes that serve them,
// lays them out, and follows the current device with the caption, the pages and the commands.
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
    WindowContext &context() const { return *m_context; }
    // A capture of `fileName` is played back: its pages open as a device's would, and the
    // caption bar follows the replay.
    void followReplay(const Replay &replay, const QString &fileName);
    // Whether the window may close: settings typed and not written are kept in a file,
    // let go or the close is called off, as the user says (a script is never asked).
    bool mayClose();
    // The window's texts, dates and Qt's own dialogs in `language` (0 Russian, 1 English).
    void setLanguage(int language);
    // A language button: the texts, the command menu and the terminal's type in `language`.
    void chooseLanguage(int language);
    void toggleTheme();
    void updateCommands();

    DeviceList *devices() const { return m_devices; }
    DevicePresenter *devicePresenter() const { return m_presenter; }
    ConnectionStatus *connectionStatus() const { return m_status; }
    ReceivePipeline *pipeline() const { return m_pipeline; }
    PageSwitcher *pages() const { return m_pages; }
    LogPage *logPage() const { return m_log; }
    MonitorPage *monitorPage() const { return m_monitor; }
    SettingsPage *settingsPage() const { return m_settings; }
    WelcomeController *welcomeController() const { return m_welcomeController; }
    StationDesk *stationDesk() const { return m_station; }
    StatusStrip *statusStrip() const { return m_statusStrip; }
    WindowFrame *frame() const { return m_frame; }
    CommandMenu *commandMenu() const { return m_commands; }
    CommandControls *commandControls() const { return m_commandControls; }
    Operations *operations() const { return m_operations; }
    OperationDialogs *operationDialogs() const { return m_operationDialogs.get(); }
    PlotDock *plotDock() const { return m_plotDock; }
    PageServices *services() const { return m_services; }
    // Every number the page showed; nullptr when the history is off.
    const ValueHistory *history() const { return m_history.get(); }

Q_SIGNALS:
    // The window's first frame is out: what start-up can do without comes after it.
    void painted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createForm(std::unique_ptr<PortEnumerator> enumerator);
    QWidget *createPages(NavigationBar &navigation);
    void addCaptionTools();
    void addWindowKeys();
    void followDevices();
    void wireDevice(Device *device);
    void followCurrentDevice(int index, int previous);
    void followPipeline();
    void updateCaption();
    void applyTheme();
    // Ctrl+Shift+Q: the hidden service page and the OUT0 switch.
    void toggleServiceMode();
    QString translated(const QString &key) const;

    const Options m_options;
    WindowContext *const m_context;
    StatusStrip *m_statusStrip = nullptr;
    DeviceList *m_devices = nullptr;
    PageServices *m_services = nullptr;
    std::unique_ptr<ValueRouter> m_router;
    std::unique_ptr<ValueHistory> m_history;
    std::unique_ptr<OperationDialogs> m_operationDialogs;
    Operations *m_operations = nullptr;
    ReceivePipeline *m_pipeline = nullptr;
    CommandMenu *m_commands = nullptr;
    WindowFrame *m_frame = nullptr;
    QToolButton *m_commandsButton = nullptr;
    ConnectionStatus *m_status = nullptr;
    DevicePresenter *m_presenter = nullptr;
    WelcomeController *m_welcomeController = nullptr;
    MonitorPage *m_monitor = nullptr;
    SettingsPage *m_settings = nullptr;
    LogPage *m_log = nullptr;
    StationDesk *m_station = nullptr;
    PageSwitcher *m_pages = nullptr;
    PlotDock *m_plotDock = nullptr;
    CommandControls *m_commandControls = nullptr;
    QTranslator *m_qtTranslator = nullptr; // Qt's own texts in the chosen language
};
