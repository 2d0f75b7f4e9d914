// The window's form: every panel, button and label the controller works with, laid out once.
#include "commands/CommandMenu.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueRouter.h"
#include "protocol/operations/Operations.h"
#include "settings/SettingsPage.h"
#include "shell/ConnectionStatus.h"
#include "shell/MainWindow.h"
#include "shell/NavigationBar.h"
#include "shell/PageServices.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "shell/WindowFrame.h"
#include "ui/FlatButtonStyle.h"
#include "ui/FormHelpers.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

using namespace Form;

// Builds the window from the inside out: actions first, then the navigation bar that shows them,
// the page column, the frame around both, and last the pages. The status strip, pipeline, device
// list and page services must already exist, since they are used or dereferenced here. Several
// handlers are connected before the object they call has been made; they read the member when they
// run, so they must not fire until the form is complete. Pages, buttons and stack positions are
// then joined in one table.
void MainWindow::createForm()
{
    setObjectName(QStringLiteral("MF"));
    // A cut caption or value shows in full on hover, whether or not the window has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // With the system's title bar gone, the caption bar has to come from WindowFrame.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(800, 640);
    resize(903, 640);
    // The second family is used where Tahoma is not installed. The size is in pixels, so the text
    // does not grow with the screen's point scaling, and child widgets inherit the font.
    QFont tahoma(QStringList{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);

    // Must come before the navigation bar and the welcome page, which are handed these action
    // pointers.
    createActions();
    // The menu is given a way to ask for the current device, not a device, because the current one
    // changes while the menu lives on.
    m_commands = new CommandMenu([this] { return currentDevice(); }, this);

    auto *body = bare(new QHBoxLayout);
    body->addWidget(fixedWidth(panel(QStringLiteral("Panel23"), this), 4));
    body->addWidget(createNavigationBar());
    body->addWidget(fixedWidth(panel(QStringLiteral("Panel24"), this), 8));
    auto *pageColumn = bare(new QVBoxLayout);
    m_pageStack = new QStackedWidget(this);
    m_pageStack->setObjectName(QStringLiteral("MainPanel"));
    // The stretch of 1 gives the pages all the spare height; the status strip below keeps its own.
    pageColumn->addWidget(m_pageStack, 1);
    // The strip shows one long task at a time: an operation of the device, or a download.
    connect(m_statusStrip, &StatusStrip::cancelClicked, this, [this] {
        // The click does not say which task the strip is showing, so both kinds are told to
        // cancel.
        m_operations->cancel();
        m_welcomeController->service()->cancelProgram();
    });
    pageColumn->addWidget(m_statusStrip);
    body->addLayout(pageColumn, 1);
    body->addWidget(fixedWidth(panel(QStringLiteral("Panel30"), this), 8));
    m_frame = new WindowFrame(*this, *m_context, body);
    connect(m_statusStrip, &StatusStrip::progressChanged, m_frame, &WindowFrame::showProgress);
    connect(m_frame, &WindowFrame::languageChosen, this, &MainWindow::chooseLanguage);
    connect(m_frame, &WindowFrame::painted, this, &MainWindow::painted);
    // Needs the frame's caption bar and the command menu, both made above.
    addCaptionTools();

    createWelcomePage();
    createMonitorPage();
    createSettingsPage();
    m_log = new LogPage(*m_pipeline, *m_devices, this);
    connect(m_log, &LogPage::hint, this, &MainWindow::showHint);
    createServicePage();
    // The entries copy the page and button pointers, so the table is filled only once all of them
    // exist. Its order becomes the stack order: welcome is 0, the service panel is 4. The first
    // page added to an empty stack is the one on show at the start.
    m_pages = {{m_welcome, m_welcomeButton, QStringLiteral("WELLCOME")},
               {m_monitor, m_monitorButton, QStringLiteral("INFO")},
               {m_settings, m_settingsButton, QStringLiteral("CONFIG")},
               {m_log, m_logButton, QStringLiteral("LOG")},
               {m_servicePanel, m_serviceButton, QStringLiteral("FUEL")}};
    for (const PageEntry &entry : std::as_const(m_pages))
        m_pageStack->addWidget(entry.page);

    auto *flat = new FlatButtonStyle;
    // A widget does not take ownership of a style set on it, so the window owns the one instance
    // that all the buttons share.
    flat->setParent(this);
    // The search finds only buttons that exist by now, so this step stays last; a tool button made
    // later needs its style set separately.
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setStyle(flat);
}

void MainWindow::createActions()
{
    // Makes an action owned by the window and records it in m_actions with the texts it takes. It
    // is not added to the window here, so a shortcut needs a separate addAction().
    const auto action = [this](const char *name, ActionTexts texts, auto handler) {
        auto *result = new QAction(this);
        result->setObjectName(QString::fromLatin1(name));
        connect(result, &QAction::triggered, this, handler);
        m_actions.append({result, texts});
        return result;
    };
    // The page buttons carry their own captions: their actions take only the hint.
    constexpr ActionTexts hint = ActionTexts::HintOnly;
    constexpr ActionTexts both = ActionTexts::CaptionAndHint;
    m_showWelcome = action("act_PageWellcome", hint, &MainWindow::showWelcomePage);
    m_showMonitor = action("act_PageInfo", hint, &MainWindow::showMonitorPage);
    m_showSettings = action("act_PageSettings", hint, &MainWindow::showSettingsPage);
    m_showLog = action("act_PageLog", hint, &MainWindow::showLogPage);
    m_showService = action("act_PageFuel", both, &MainWindow::showServicePage);
    m_checkUpdates =
        action("act_checkUpdate", both, [this] { m_welcomeController->checkForUpdates(); });
    m_updateProgram =
        action("act_UpdatePro", both, [this] { m_welcomeController->updateProgram(); });
    m_updateModules =
        action("act_UpdateModule", both, [this] { m_welcomeController->updateModules(); });

    // The pages by number, as they stand in the navigation bar.
    int number = 0;
    for (QAction *page : {m_showWelcome, m_showMonitor, m_showSettings, m_showLog, m_showService}) {
        // The number is added to the key code: welcome gets Ctrl+1, monitor Ctrl+2, and so on to
        // Ctrl+5 for service. The list must keep the button order of createNavigationBar().
        page->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + number++)));
        addAction(page);
    }
    // Keys that act on the page on show.
    const auto pageKey = [this](const char *name, const QKeySequence &keys, PageKey key) {
        auto *result = new QAction(this);
        result->setObjectName(QString::fromLatin1(name));
        result->setShortcut(keys);
        connect(result, &QAction::triggered, this, [this, key] { pressPageKey(key); });
        addAction(result);
    };
    pageKey("act_Save", QKeySequence::Save, PageKey::Save);
    pageKey("act_Find", QKeySequence::Find, PageKey::Find);
    pageKey("act_FindNext", QKeySequence(Qt::Key_F3), PageKey::FindNext);
    pageKey("act_Pause", QKeySequence(Qt::CTRL | Qt::Key_P), PageKey::PauseOrPlay);
    pageKey("act_Clear", QKeySequence(Qt::CTRL | Qt::Key_L), PageKey::Clear);
    // The platform's refresh key runs the same scan that follows a port failure.
    auto *rescan = new QAction(this);
    rescan->setObjectName(QStringLiteral("act_Rescan"));
    rescan->setShortcut(QKeySequence::Refresh);
    connect(rescan, &QAction::triggered, this, &MainWindow::rescanPorts);
    addAction(rescan);

    // No caption of its own: the shortcut is all there is to it.
    m_serviceMode = new QAction(this);
    m_serviceMode->setObjectName(QStringLiteral("act_debug"));
    m_serviceMode->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    connect(m_serviceMode, &QAction::triggered, this, &MainWindow::toggleServiceMode);
    addAction(m_serviceMode);
}

void MainWindow::addCaptionTools()
{
    QWidget *bar = m_frame->captionBar();
    auto *status = label(QStringLiteral("CaptionState"), bar);
    // Mouse events pass through the label to the caption bar beneath, so the text does not block
    // the bar's own mouse handling.
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->addCaptionTool(status);
    m_status = new ConnectionStatus(*m_devices, *m_pipeline, status);
    // The monitor page is made after this connection, so the member is read when the signal comes,
    // not captured now.
    connect(m_status, &ConnectionStatus::valuesStale, this,
            [this] { ValueRouter::markStale(m_monitor); });
    connect(m_status, &ConnectionStatus::unrecognised, this,
            [this] { showHint(HintKind::Notice, translated(QStringLiteral("mes_unrecognised"))); });

    m_commandsButton = flatButton(QStringLiteral("btn_Commands"), bar);
    m_commandsButton->setFixedHeight(24);
    m_commandsButton->setMenu(m_commands->menu());
    // A plain click opens the menu; the button has no action of its own.
    m_commandsButton->setPopupMode(QToolButton::InstantPopup);
    m_commandsButton->hide();
    m_frame->addCaptionTool(m_commandsButton);
}

QWidget *MainWindow::createNavigationBar()
{
    // Each button is tied to an action from createActions(), and the order of the calls is the
    // order the Ctrl+number shortcuts follow.
    m_navigation = new NavigationBar(this);
    m_welcomeButton = m_navigation->addPageButton(QStringLiteral("btnWellcome"), m_showWelcome);
    m_monitorButton = m_navigation->addPageButton(QStringLiteral("btnInfo"), m_showMonitor);
    m_settingsButton = m_navigation->addPageButton(QStringLiteral("BtnCONFIG"), m_showSettings);
    m_logButton = m_navigation->addPageButton(QStringLiteral("BtnLog"), m_showLog);
    m_serviceButton = m_navigation->addPageButton(QStringLiteral("btnFuel"), m_showService);
    return m_navigation;
}

void MainWindow::createWelcomePage()
{
    m_welcome = new WelcomePage(m_updateProgram, m_updateModules, m_checkUpdates, this);
    connect(m_welcome, &WelcomePage::themeSwitchClicked, this, &MainWindow::toggleTheme);
    // The settings page does not exist yet at this point. The callback reaches it through the
    // window when it is called, so it must not be called before createSettingsPage() has run.
    m_welcomeController = new WelcomeController(
        *m_context, m_options.updateUrl, m_options.configUrl, *m_welcome, *m_statusStrip,
        [this] { return currentDevice(); },
        [this](const QString &type) { m_settings->build(type); }, this);
}

void MainWindow::createMonitorPage()
{
    m_monitor = new MonitorPage(*m_services, this);
}

void MainWindow::createSettingsPage()
{
    // The one PageServices object fills two separate roles in the constructor, hence the repeated
    // argument.
    m_settings = new SettingsPage(*m_services, *m_services, this);
}

void MainWindow::createServicePage()
{
    m_servicePanel = panel(QStringLiteral("FuelPanel"), this);
    m_servicePanel->setAutoFillBackground(false);
    auto *layout = bare(new QHBoxLayout(m_servicePanel), 12);
    // Keeps the buttons at their own size in the top left corner instead of spreading them over
    // the panel.
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Named for their texts: the language switch captions them.
    auto *dark = flatButton(QStringLiteral("Service_ServiceThemeDark"), m_servicePanel);
    auto *light = flatButton(QStringLiteral("Service_ServiceThemeLight"), m_servicePanel);
    // applyTheme() takes no argument, so the chosen colours must be in Theme::current() before it
    // runs. The click handlers hold copies of this lambda, which itself ends with the function.
    const auto apply = [this](const ColorSet &set) {
        Theme::current() = set;
        applyTheme();
    };
    connect(dark, &QToolButton::clicked, this, [apply] { apply(Theme::dark()); });
    connect(light, &QToolButton::clicked, this, [apply] { apply(Theme::light()); });
    auto *master = flatButton(QStringLiteral("Service_ServiceHubMaster"), m_servicePanel);
    connect(master, &QToolButton::clicked, this, &MainWindow::switchHubToGeneration1);
    layout->addWidget(dark);
    layout->addWidget(light);
    layout->addWidget(master);
}
