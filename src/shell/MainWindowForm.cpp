// The window's form: every panel, button and label the controller works with, laid out once.
#include "commands/Commands.h"
#include "core/Process.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "protocol/operations/Operations.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"
#include "ui/FlatButtonStyle.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>

using namespace Form;

void TMF::CreateForm()
{
    setObjectName(QStringLiteral("MF"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(800, 640);
    resize(903, 640);
    QFont tahoma(QStringList{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);

    CreateActions();
    m_commands = new TCommands([this] { return Q(); }, this);

    auto *root = bare(new QVBoxLayout(this));
    root->addWidget(CreateCaptionBar());
    PanelBTop = fixedHeight(panel(QStringLiteral("PanelBTop"), this), 12);
    LangLabel = label(QStringLiteral("LangLabel"), PanelBTop);
    LangLabel->setAutoFillBackground(true);
    LangLabel->setGeometry(0, 0, 40, 3);
    root->addWidget(PanelBTop);

    auto *middle = bare(new QHBoxLayout);
    BorderL = fixedWidth(panel(QStringLiteral("BorderL"), this), 4);
    BorderL->setCursor(Qt::SizeHorCursor);
    PageLabel = label(QStringLiteral("PageLabel"), BorderL);
    PageLabel->setAutoFillBackground(true);
    QPalette marker = PageLabel->palette();
    marker.setColor(QPalette::Window, QColor(ElementGreen));
    PageLabel->setPalette(marker);
    BorderR = fixedWidth(panel(QStringLiteral("BorderR"), this), 4);
    BorderR->setCursor(Qt::SizeHorCursor);
    middle->addWidget(BorderL);
    middle->addWidget(fixedWidth(panel(QStringLiteral("Panel23"), this), 4));
    middle->addWidget(CreateNavigationBar());
    middle->addWidget(fixedWidth(panel(QStringLiteral("Panel24"), this), 8));

    auto *pageColumn = bare(new QVBoxLayout);
    MainPanel = new QStackedWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    pageColumn->addWidget(MainPanel, 1);
    ProgressPanel = fixedHeight(panel(QStringLiteral("ProgressPanel"), this), 24);
    auto *progress = bare(new QHBoxLayout(ProgressPanel), 4);
    ProgressLabel = label(QStringLiteral("ProgressLabel"), ProgressPanel);
    PercentLabel = label(QStringLiteral("PercentLabel"), ProgressPanel);
    btn_Cancel = flatButton(QStringLiteral("btn_Cancel"), ProgressPanel);
    // The strip shows one long task at a time: an operation of the device, or a download.
    connect(btn_Cancel, &QToolButton::clicked, this, [this] {
        m_operations->Cancel();
        m_update->CancelProgram();
    });
    progress->addWidget(ProgressLabel, 1);
    progress->addWidget(PercentLabel);
    progress->addSpacing(12);
    progress->addWidget(btn_Cancel);
    ProgressPanel->hide();
    pageColumn->addWidget(ProgressPanel);
    middle->addLayout(pageColumn, 1);
    middle->addWidget(fixedWidth(panel(QStringLiteral("Panel30"), this), 8));
    middle->addWidget(BorderR);
    root->addLayout(middle, 1);

    BorderB = fixedHeight(panel(QStringLiteral("BorderB"), this), 4);
    BorderB->setCursor(Qt::SizeVerCursor);
    DataLabel = label(QStringLiteral("DataLabel"), BorderB);
    DataLabel->setAutoFillBackground(true);
    DataLabel->setGeometry(-100, 0, 4, 0);
    root->addWidget(BorderB);

    CreateWelcomePage();
    CreateMonitoringPage();
    CreateSettingsPage();
    m_log = new LogPage(*m_pipeline, *m_devices, this);
    connect(m_log, &LogPage::hint, this, &TMF::MainHintShow);
    CreateFuelPage();
    m_pages = {{WellcomePanel, btnWellcome, QStringLiteral("WELLCOME")},
               {m_monitor, btnInfo, QStringLiteral("INFO")},
               {SettingsPanel, BtnCONFIG, QStringLiteral("CONFIG")},
               {m_log, BtnLog, QStringLiteral("LOG")},
               {FuelPanel, btnFuel, QStringLiteral("FUEL")}};
    for (const PageEntry &entry : std::as_const(m_pages))
        MainPanel->addWidget(entry.page);

    auto *flat = new TFlatButtonStyle;
    flat->setParent(this);
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setStyle(flat);

    CaptionPanel->installEventFilter(this);
    for (QWidget *watched : {BorderL, BorderR, BorderB})
        watched->installEventFilter(this);
}

void TMF::CreateActions()
{
    const auto action = [this](const char *name, int tag, auto handler) {
        auto *result = new QAction(this);
        result->setObjectName(QString::fromLatin1(name));
        result->setProperty("Tag", tag);
        connect(result, &QAction::triggered, this, handler);
        ActionList.append(result);
        return result;
    };
    act_PageWellcome = action("act_PageWellcome", -1, &TMF::act_PageWellcomeExecute);
    act_PageInfo = action("act_PageInfo", -1, &TMF::act_PageInfoExecute);
    act_PageSettings = action("act_PageSettings", -1, &TMF::act_PageSettingsExecute);
    act_PageLog = action("act_PageLog", -1, &TMF::act_PageLogExecute);
    act_PageFuel = action("act_PageFuel", 0, &TMF::act_PageFuelExecute);
    act_checkUpdate = action("act_checkUpdate", 0, &TMF::act_checkUpdateExecute);
    act_UpdatePro = action("act_UpdatePro", 0, &TMF::act_UpdateProExecute);
    act_UpdateModule = action("act_UpdateModule", 0, &TMF::act_UpdateModuleExecute);

    // No caption of its own: the shortcut is all there is to it.
    act_debug = new QAction(this);
    act_debug->setObjectName(QStringLiteral("act_debug"));
    act_debug->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    connect(act_debug, &QAction::triggered, this, &TMF::act_debugExecute);
    addAction(act_debug);
}

QWidget *TMF::CreateCaptionBar()
{
    CaptionPanel = fixedHeight(panel(QStringLiteral("CaptionPanel"), this), 32);
    auto *layout = bare(new QHBoxLayout(CaptionPanel), 4);
    CaptionImage = label(QStringLiteral("CaptionImage"), CaptionPanel);
    CaptionImage->setFixedSize(16, 16);
    CaptionLabel = label(QStringLiteral("CaptionLabel"), CaptionPanel);
    CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    CaptionImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addSpacing(4);
    layout->addWidget(CaptionImage);
    layout->addSpacing(8);
    layout->addWidget(CaptionLabel, 1);

    btn_Commands = flatButton(QStringLiteral("btn_Commands"), CaptionPanel);
    btn_Commands->setFixedHeight(24);
    btn_Commands->setMenu(m_commands->CommandsPopupMenu());
    btn_Commands->setPopupMode(QToolButton::InstantPopup);
    btn_Commands->hide();
    ButtonRU = flatButton(QStringLiteral("ButtonRU"), CaptionPanel, QSize(40, 24));
    ButtonEN = flatButton(QStringLiteral("ButtonEN"), CaptionPanel, QSize(40, 24));
    ButtonRU->setText(QStringLiteral("RU"));
    ButtonEN->setText(QStringLiteral("EN"));
    connect(ButtonRU, &QToolButton::clicked, this, &TMF::ButtonRUClick);
    connect(ButtonEN, &QToolButton::clicked, this, &TMF::ButtonENClick);
    MinimizeButton = flatButton(QStringLiteral("MinimizeButton"), CaptionPanel, QSize(40, 24));
    NormalizeButton = flatButton(QStringLiteral("NormalizeButton"), CaptionPanel, QSize(40, 24));
    CloseButton = flatButton(QStringLiteral("CloseButton"), CaptionPanel, QSize(40, 24));
    connect(MinimizeButton, &QToolButton::clicked, this, &TMF::MinimizeButtonClick);
    connect(NormalizeButton, &QToolButton::clicked, this, &TMF::NormalizeButtonClick);
    connect(CloseButton, &QToolButton::clicked, this, &TMF::CloseButtonClick);
    layout->addWidget(btn_Commands);
    layout->addSpacing(12);
    layout->addWidget(ButtonRU);
    layout->addWidget(ButtonEN);
    layout->addSpacing(12);
    layout->addWidget(MinimizeButton);
    layout->addWidget(NormalizeButton);
    layout->addWidget(CloseButton);
    return CaptionPanel;
}

TSpeedButton *TMF::CreatePageButton(const QString &name, QAction *action)
{
    auto *button = new TSpeedButton(name, LPanel);
    button->setFixedSize(76, 56);
    button->setIconSize(QSize(24, 24));
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setVisible(action->isVisible()); });
    return button;
}

QWidget *TMF::CreateNavigationBar()
{
    LPanel = fixedWidth(panel(QStringLiteral("LPanel"), this), 76);
    auto *layout = bare(new QVBoxLayout(LPanel));
    btnWellcome = CreatePageButton(QStringLiteral("btnWellcome"), act_PageWellcome);
    btnInfo = CreatePageButton(QStringLiteral("btnInfo"), act_PageInfo);
    BtnCONFIG = CreatePageButton(QStringLiteral("BtnCONFIG"), act_PageSettings);
    BtnLog = CreatePageButton(QStringLiteral("BtnLog"), act_PageLog);
    btnFuel = CreatePageButton(QStringLiteral("btnFuel"), act_PageFuel);
    for (QWidget *button : {btnWellcome, btnInfo, BtnCONFIG, BtnLog, btnFuel})
        layout->addWidget(button);
    btnFuel->hide();

    // Device tiles stack upward from the bottom of the bar.
    TilesPanel = panel(QStringLiteral("TilesPanel"), LPanel);
    TilesPanel->setAutoFillBackground(false);
    auto *tiles = bare(new QVBoxLayout(TilesPanel));
    tiles->setSpacing(4);
    tiles->addStretch(1);
    layout->addWidget(TilesPanel, 1);

    // The picture shown while no device is present; it hops every 7.5 seconds.
    EmptyPanel = panel(QStringLiteral("EmptyPanel"), LPanel);
    EmptyPanel->setAutoFillBackground(false);
    auto *emptyLayout = bare(new QVBoxLayout(EmptyPanel));
    emptyLayout->addStretch(1);
    auto *noDevice = label(QStringLiteral("Label_NoDevice"), EmptyPanel);
    noDevice->setAlignment(Qt::AlignCenter);
    noDevice->setWordWrap(true);
    emptyLayout->addWidget(noDevice);
    emptyLayout->addSpacing(128);
    EmptyImage = label(QStringLiteral("EmptyImage"), EmptyPanel);
    EmptyImage->setFixedSize(76, 76);
    EmptyImage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    EmptyImage->setPixmap(Icons::Pixmap(QStringLiteral("D_INFO"), 56));
    layout->addWidget(EmptyPanel, 1);
    return LPanel;
}

void TMF::CreateWelcomePage()
{
    m_welcome = new TWelcomePage(this, act_UpdatePro, act_UpdateModule, act_checkUpdate);
    WellcomePanel = m_welcome->WellcomePanel;
    PathLabel = m_welcome->PathLabel;
    PathLabel->installEventFilter(this);
    ButtonFon = m_welcome->ButtonFon;
    connect(ButtonFon, &QToolButton::clicked, this, &TMF::ButtonFonClick);
}

void TMF::CreateMonitoringPage()
{
    m_monitor = new MonitorPage(*this, this);
    connect(m_monitor, &MonitorPage::outputSwitchClicked, this, &TMF::PanelS3Click);
}

void TMF::CreateSettingsPage()
{
    m_settings = new TSettingsPage(*this, *this, this);
    SettingsPanel = m_settings->SettingsPanel;
    ActionList.append(m_settings->Actions());
    const QList<TSpeedButton *> tools = m_settings->ToolButtons();
    const QList<QAction *> actions = m_settings->Actions();
    for (qsizetype i = 0; i < tools.size(); ++i) {
        TSpeedButton *button = tools[i];
        button->installEventFilter(this);
        connect(actions[i], &QAction::changed, button,
                [this, button] { btnSpeedMouseLeave(button); });
    }
}

void TMF::CreateFuelPage()
{
    FuelPanel = panel(QStringLiteral("FuelPanel"), this);
    FuelPanel->setAutoFillBackground(false);
    auto *layout = bare(new QHBoxLayout(FuelPanel), 12);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *dark = flatButton(QStringLiteral("Button5"), FuelPanel);
    auto *light = flatButton(QStringLiteral("Button6"), FuelPanel);
    dark->setText(QStringLiteral("Dark"));
    light->setText(QStringLiteral("Light"));
    const auto apply = [this](const TColorSet &set) {
        Theme::Current() = set;
        StyleApply();
    };
    connect(dark, &QToolButton::clicked, this, [apply] { apply(Theme::Dark()); });
    connect(light, &QToolButton::clicked, this, [apply] { apply(Theme::Light()); });
    auto *master = flatButton(QStringLiteral("Button7"), FuelPanel);
    master->setText(QStringLiteral("Это мастер - переключить 19200 и v.250"));
    connect(master, &QToolButton::clicked, this, &TMF::Button7Click);
    layout->addWidget(dark);
    layout->addWidget(light);
    layout->addWidget(master);
}
