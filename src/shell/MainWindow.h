#pragma once

#include "core/MyTypes.h"
#include "link/PortDiscovery.h"
#include "protocol/DecoderHost.h"
#include "protocol/operations/OperationsHost.h"
#include "protocol/ReceiveState.h"
#include "protocol/VersionType.h"
#include "settings/SettingsPageHost.h"
#include "shell/Options.h"
#include "ui/ElementHost.h"
#include "update/UpdateService.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QPlainTextEdit;
class LogPage;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;
class TInfoPanel;
class TCommPortDriver;
class TPortInfo;
class DeviceList;
class DeviceTile;
class TSpeedButton;
class TBaseClass;
class ValueRouter;
class MonitorPage;
class ReceivePipeline;
class TCommands;
class TOperations;
class TSettingsPage;
class TWelcomePage;

// The drag in progress on the caption bar or a border.
enum TMoveStyle
{
    moveNone,
    MoveLeft,
    MoveRight,
    MoveBottom,
    moveCaption
};

// The main window and controller: owns the process-wide state, builds every page, runs the
// window timers, switches pages and shows the status hint through which everything reports.
class TMF : public QWidget,
            public TDecoderHost,
            public TElementHost,
            public TSettingsPageHost,
            public TOperationsHost,
            public TUpdateHost
{
    Q_OBJECT

public:
    // `enumerator` replaces the USB and hand-given port discovery the options describe.
    explicit TMF(const TOptions &options, std::unique_ptr<TPortEnumerator> enumerator = nullptr,
                 QWidget *parent = nullptr);
    ~TMF() override;

    // --- Process-wide state --------------------------------------------------------------
    int FLanguage = 0;
    QPointer<TInfoPanel> FInfoPanel;
    TMoveStyle FIsMove = moveNone;
    QPoint FPos;
    QPoint FMove;
    // The update server's and configuration service's answers, empty until one arrived.
    QString FWellcomeFile;
    QString FAdditionFile;
    QString FDeviceFile;

    // The current device, or nullptr.
    TPortInfo *Q() const override;
    QString Tr(const QString &key) const;

    // --- Device list ---------------------------------------------------------------------
    // Makes entry `index` the current device (-1: none).
    void SetPortIndex(int index);
    void UpdatePortListUSB();
    void UpdateTypeInfo() override;
    // A click on tile `index`: selects its device, or pauses and resumes the current one.
    void PanelMouseDown(int index);
    DeviceList *Devices() const { return m_devices; }
    DeviceTile *Tile(int index) const { return m_tiles.value(index); }

    // --- Receive pipeline ----------------------------------------------------------------
    ReceivePipeline *Pipeline() const { return m_pipeline; }
    LogPage *Log() const { return m_log; }
    MonitorPage *Monitor() const { return m_monitor; }

    // --- Named value routing ------------------------------------------------------------
    // The element named `name` under `parent`: a shallower one before a deeper one, an earlier
    // child before a later one.
    TBaseClass *VisualFind(const QWidget *parent, const QString &name) const override;
    bool VisualSetValue(const QString &name, const Variant &value, const QString &alternate,
                        QRgb color) override;
    bool EnsureDisplayItem(const QString &ident, const QString &section,
                           const QString &newCaption) override;
    void SetItemCaption(const QString &ident, const QString &caption) override;
    void SetItemUnits(const QString &ident, const QString &units) override;
    bool ClearSensorResults() override;
    void AddSensorResult(const QString &ident, const QString &caption) override;
    void SettingsError(int number, const QString &text) override;
    void SettingsBlock(const QByteArray &image) override;
    void SettingsReported() override;
    void SettingsWriteResult(bool saved) override;

    // --- Status hint ---------------------------------------------------------------------
    void MainHintShow(int kind, const QString &text) override;
    void MainHintHide() override;
    // The text of the hint asked for last, shown or not.
    QString LastHint() const { return m_lastHint; }
    void ShowErrorPanel(const QString &text) override;

    // --- Pages ---------------------------------------------------------------------------
    void act_PageWellcomeExecute();
    void act_PageInfoExecute();
    void act_PageSettingsExecute();
    void act_PageLogExecute();
    void act_PageFuelExecute();
    QWidget *PageOnShow() const;

    void UpdateCaption();
    bool SetValueOut(bool value) override;
    void CloseButtonClick();

    // --- Language ------------------------------------------------------------------------
    void SetLanguage(int language);
    void SetLanguageIndicator(qint64 position, qint64 count) override;
    void ButtonRUClick();
    void ButtonENClick();

    // --- Chrome and theme ----------------------------------------------------------------
    void StyleApply();
    void ButtonFonClick();
    void MinimizeButtonClick();
    void NormalizeButtonClick();
    void CaptionPanelDblClick();
    // A press on the caption bar or a border starts a drag of that style; moves follow it.
    void DragStart(TMoveStyle style, const QPoint &globalPos);
    void DragMove(const QPoint &globalPos);
    void DragEnd();
    void btnSpeedMouseEnter(TSpeedButton *button);
    void btnSpeedMouseLeave(TSpeedButton *button);

    // --- Subsystems ----------------------------------------------------------------------
    TSettingsPage *Settings() const { return m_settings; }
    TCommands *Commands() const { return m_commands; }
    TOperations *Operations() const { return m_operations; }
    void ShowProgressText(const QString &text) override;
    QString ChooseDumpFile(const QString &proposedName) override;
    QString ChooseFirmwareFile() override;
    void Commands_Update();
    void Commands_Exec(const QString &name) override;
    TCommandOutcome RunCommand(const QString &name) override;
    QWidget *Window() override { return this; }
    // Ctrl+Shift+Q: the hidden service page and the OUT0 switch.
    void act_debugExecute();
    // The monitoring page's switch of the terminal's output.
    void PanelS3Click();
    // The service page's switch of a hub to generation 1.
    void Button7Click();
    void ControlsLoadSettings(const QString &type) override;
    // Re-evaluates the three answers and redraws the welcome page.
    void UpdateWellcome() override;
    void act_checkUpdateExecute();
    void act_UpdateProExecute();
    void act_UpdateModuleExecute();
    TUpdateService *Updates() const { return m_update; }
    const UpdateInfo::TWelcomeState &WelcomeState() const { return m_welcomeState; }
    void UpdateFolders();
    void RequestDeviceInfo(const TPortInfo &device);
    int Language() const override { return FLanguage; }
    TReceiveState &Receive();
    void LocksChanged() override;

public Q_SLOTS:
    // Texts delivered by the background fetches (200..202) or a hint of another kind.
    void InfoExternal(int kind, const QString &text) override;
    void DataTimerTimer();
    void Timer1Timer();
    void CheckNameTimerTimer();

public:
    // --- Components ------------------------------------------------------------------------
    QWidget *CaptionPanel = nullptr;
    QLabel *CaptionImage = nullptr;
    QLabel *CaptionLabel = nullptr;
    QToolButton *btn_Commands = nullptr;
    QToolButton *CloseButton = nullptr;
    QToolButton *NormalizeButton = nullptr;
    QToolButton *MinimizeButton = nullptr;
    QToolButton *ButtonRU = nullptr;
    QToolButton *ButtonEN = nullptr;
    QWidget *PanelBTop = nullptr;
    QLabel *LangLabel = nullptr;
    QWidget *BorderL = nullptr;
    QWidget *BorderR = nullptr;
    QWidget *BorderB = nullptr;
    QLabel *PageLabel = nullptr;
    QLabel *DataLabel = nullptr;
    QWidget *LPanel = nullptr;
    QStackedWidget *MainPanel = nullptr;
    QWidget *WellcomePanel = nullptr;
    QWidget *SettingsPanel = nullptr;
    QWidget *FuelPanel = nullptr;
    TSpeedButton *btnWellcome = nullptr;
    TSpeedButton *btnInfo = nullptr;
    TSpeedButton *BtnCONFIG = nullptr;
    TSpeedButton *BtnLog = nullptr;
    TSpeedButton *btnFuel = nullptr;
    QWidget *TilesPanel = nullptr;
    QWidget *EmptyPanel = nullptr;
    QLabel *EmptyImage = nullptr;
    QWidget *ProgressPanel = nullptr;
    QLabel *ProgressLabel = nullptr;
    QLabel *PercentLabel = nullptr;
    QToolButton *btn_Cancel = nullptr;
    // Welcome page
    QLabel *PathLabel = nullptr;
    QToolButton *ButtonFon = nullptr;
    // Actions, each carrying its "Tag" property (-1: the caption stays, only the hint is set).
    QList<QAction *> ActionList;
    QAction *act_PageWellcome = nullptr;
    QAction *act_PageInfo = nullptr;
    QAction *act_PageSettings = nullptr;
    QAction *act_PageLog = nullptr;
    QAction *act_PageFuel = nullptr;
    QAction *act_debug = nullptr;
    QAction *act_checkUpdate = nullptr;
    QAction *act_UpdatePro = nullptr;
    QAction *act_UpdateModule = nullptr;
    // Timers
    QTimer *DataTimer = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *CheckNameTimer = nullptr;
    QTimer *HideHint = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateForm();
    QWidget *CreateCaptionBar();
    QWidget *CreateNavigationBar();
    void CreateWelcomePage();
    void CreateMonitoringPage();
    void CreateSettingsPage();
    void CreateFuelPage();
    void CreateActions();
    TSpeedButton *CreatePageButton(const QString &name, QAction *action);
    void ShowPage(QWidget *page, TSpeedButton *button);
    void PlaceDataLabel(int left, int height, QRgb color);
    void RetranslateComponents(QWidget *root);

    struct PageEntry
    {
        QWidget *page;
        TSpeedButton *button;
        QString stem;
    };
    QList<PageEntry> m_pages;
    std::unique_ptr<TPortEnumerator> m_enumerator;
    DeviceList *m_devices = nullptr;
    QList<DeviceTile *> m_tiles;
    bool m_deviceSeen = false; // a device was current since the last one was lost
    void ConnectDevices();
    void DeviceAdded(TPortInfo *device, int index);
    // Shows the tiles of the devices present, or the empty bar.
    void ShowPresence();
    void CurrentSet(int index, int previous);
    ReceivePipeline *m_pipeline = nullptr;
    TCommands *m_commands = nullptr;
    TSettingsPage *m_settings = nullptr;
    TOperations *m_operations = nullptr;
    TUpdateService *m_update = nullptr;
    TWelcomePage *m_welcome = nullptr;
    LogPage *m_log = nullptr;
    UpdateInfo::TWelcomeState m_welcomeState;
    void ConnectPipeline();
    // A new generation: the values shown before go, and the log shows that generation's packets.
    void VersionChanged(TVersionType version, bool differs);

    std::unique_ptr<ValueRouter> m_router;
    MonitorPage *m_monitor = nullptr;
    int m_hopCounter = 0;
    bool m_painted = false;
    QString m_lastHint;
};
