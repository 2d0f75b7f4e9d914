/*
 * Builds the main window and connects its parts: devices, receive pipeline, pages, commands and
 * long-running operations. The constructor creates the shared services first, then the form, and
 * only then hands the finished pages to the services; the signals are connected before the first
 * port scan so that devices found by it are already followed. Received data goes from the device
 * list to the pipeline, whose findings switch pages and clear outdated values. A change of the
 * current device resets the settings page, the caption and the commands. The rest covers closing,
 * language and theme.
 */
#include "shell/MainWindow.h"

#include "commands/CommandMenu.h"
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueHistory.h"
#include "monitor/ValueRouter.h"
#include "protocol/IdentityPoll.h"
#include "protocol/operations/Operations.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/ActivityMeter.h"
#include "shell/CommandControls.h"
#include "shell/ConnectionStatus.h"
#include "shell/DevicePresenter.h"
#include "shell/DeviceTile.h"
#include "shell/NavigationBar.h"
#include "shell/OperationDialogs.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/ServicePage.h"
#include "shell/StationDesk.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "shell/WindowFrame.h"
#include "ui/FlatButtonStyle.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLibraryInfo>
#include <QStackedWidget>
#include <QTranslator>

using namespace Form;
using Page = PageSwitcher::Page;

MainWindow::MainWindow(const Options &options, std::unique_ptr<PortEnumerator> enumerator,
                       QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_context(new WindowContext(options.language, this))
    , m_statusStrip(new StatusStrip(*this, *m_context))
    , m_devices(new DeviceList(this))
    , m_services(new PageServices(*m_context, *this, *m_devices, *m_statusStrip))
    , m_router(std::make_unique<ValueRouter>(*this, *m_services))
    , m_operationDialogs(std::make_unique<OperationDialogs>(*m_context, *this, *m_statusStrip,
                                                            [this] { return currentDevice(); }))
    , m_operations(new Operations(*m_operationDialogs, this))
    , m_pipeline(new ReceivePipeline(*m_services, this))
    , m_commands(new CommandMenu([this] { return currentDevice(); }, this))
{
    m_pipeline->setOperationReplies(m_operations);
    // Without a budget no history is made, and the plot dock below receives a null pointer for it.
    if (options.historyBudget > 0) {
        m_history = std::make_unique<ValueHistory>(options.historyBudget);
        m_router->keepHistory(*m_history, m_pipeline->decodingTime());
    }
    // Has to come before the plot dock and the command controls: it creates the monitor and
    // settings pages, which are dereferenced in the next lines.
    createForm(std::move(enumerator));
    m_plotDock = new PlotDock(*m_context, *this, m_history.get(), *m_router, *m_monitor);
    // The pages were constructed with these services, and the services need the pages in turn.
    // This second step closes the circle, so a page must not rely on the attached parts in its own
    // constructor.
    m_services->attach(*m_router, *m_settings, *m_commands, *m_plotDock);
    m_commandControls = new CommandControls(*m_context, *this, *m_commands, *m_monitor,
                                            [this] { return currentDevice(); });
    connect(m_services, &PageServices::output0Changed, m_commandControls,
            &CommandControls::showOutputSwitch);
    // The strip shows one long task at a time: an operation of the device, or a download.
    connect(m_statusStrip, &StatusStrip::cancelClicked, this, [this] {
        m_operations->cancel();
        m_welcomeController->service()->cancelProgram();
    });
    new ActivityMeter(*m_pipeline, *m_frame->activityStrip(), this);
    new IdentityPoll(
        *m_pipeline, [this] { return currentDevice(); }, this);
    // These connect objects that createForm() made, and must run before rescanPorts(): a device
    // added earlier would not pass through wireDevice().
    followPipeline();
    followDevices();
    addWindowKeys();

    // The language the command line asks for, Russian unless told otherwise, from the start:
    // hints and the command menu of a device found at start speak it too.
    setLanguage(options.language);
    m_pages->show(Page::Welcome);
    m_monitor->build();
    m_presenter->rescanPorts();
    applyTheme();
    m_settings->setReadsBack(options.readBack);
    // The servers are asked once the window is out: the start waits for no network.
    connect(this, &MainWindow::painted, m_welcomeController->service(),
            &UpdateService::fetchStartTexts);
}

MainWindow::~MainWindow()
{
    // The list is a child of the window. Deleting it here also takes it off the window's list of
    // children, so it is not deleted a second time.
    delete m_devices; // the ports close while the pages they report to are still there
}

Device *MainWindow::currentDevice() const
{
    return m_devices->current();
}

QString MainWindow::translated(const QString &key) const
{
    return translate(m_context->language(), key);
}

// --- The form ----------------------------------------------------------------------------

void MainWindow::createForm(std::unique_ptr<PortEnumerator> enumerator)
{
    setObjectName(QStringLiteral("MF"));
    // A cut caption or value shows in full on hover, whether or not the window has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The system draws no title bar; caption and tools come from the WindowFrame made below.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(800, 640);
    resize(903, 640);
    // The second family is used where the first is not installed. Child widgets inherit the font
    // unless they set their own.
    QFont tahoma(QStringList{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);

    auto *navigation = new NavigationBar(*m_context, this);
    auto *pageColumn = bare(new QVBoxLayout);
    auto *body = bare(new QHBoxLayout);
    body->addWidget(fixedWidth(panel(QStringLiteral("Panel23"), this), 4));
    body->addWidget(navigation);
    body->addWidget(fixedWidth(panel(QStringLiteral("Panel24"), this), 8));
    body->addLayout(pageColumn, 1);
    body->addWidget(fixedWidth(panel(QStringLiteral("Panel30"), this), 8));
    m_frame = new WindowFrame(*this, *m_context, body);
    connect(m_statusStrip, &StatusStrip::progressChanged, m_frame, &WindowFrame::showProgress);
    connect(m_frame, &WindowFrame::languageChosen, this, &MainWindow::chooseLanguage);
    connect(m_frame, &WindowFrame::painted, this, &MainWindow::painted);
    // Needs the frame, since the tools are placed on its caption bar. The pages do not exist yet
    // at this point.
    addCaptionTools();
    // Created before the pages, because createPages() connects the station desk to it.
    m_presenter = new DevicePresenter(*m_context, *m_devices, *navigation, m_options,
                                      std::move(enumerator), this);
    pageColumn->addWidget(createPages(*navigation), 1);
    pageColumn->addWidget(m_statusStrip);

    auto *flat = new FlatButtonStyle;
    // A widget does not take ownership of the style set on it, so the window does.
    flat->setParent(this);
    // Runs after the frame, the navigation and the pages are built, so that their tool buttons are
    // found. One added to the window later is not reached and needs the style set separately.
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setStyle(flat);
}

QWidget *MainWindow::createPages(NavigationBar &navigation)
{
    // The callback that builds the settings page reads m_settings when it is called, not here;
    // that page is created a few lines further down.
    m_welcomeController = new WelcomeController(
        *m_context, m_options.updateUrl, m_options.configUrl, *m_statusStrip,
        [this] { return currentDevice(); },
        [this](const QString &type) { m_settings->build(type); }, *this);
    connect(m_welcomeController->page(), &WelcomePage::themeSwitchClicked, this,
            &MainWindow::toggleTheme);
    m_monitor = new MonitorPage(*m_services, this);
    m_settings = new SettingsPage(*m_services, *m_services, this);
    m_log = new LogPage(*m_pipeline, *m_devices, this);
    connect(m_log, &LogPage::hint, m_context, &WindowContext::showHint);
    auto *service = new ServicePage(*m_context, this);
    connect(service, &ServicePage::themeChosen, this, [this](bool dark) {
        Theme::current() = dark ? Theme::dark() : Theme::light();
        applyTheme();
    });
    connect(service, &ServicePage::hubToGeneration1, this, [this] {
        // Does nothing without a current device. The version is set before the request is sent, so
        // the pipeline is already on Generation1 when the reply arrives.
        if (Device *device = currentDevice()) {
            m_pipeline->setVersion(Generation1);
            device->send(">I 7\r\n");
        }
    });
    m_station = new StationDesk(*m_context, *m_devices, m_options, this);
    // Ports are looked for again once the station desk reports a release, so that a port it gives
    // up can be listed again.
    connect(m_station, &StationDesk::released, m_presenter, &DevicePresenter::rescanPorts);
    m_pages = new PageSwitcher(
        *m_context, {m_welcomeController->page(), m_monitor, m_settings, m_log, service, m_station},
        navigation, *m_frame, [this] { return currentDevice(); }, *this);
    return m_pages->stack();
}

void MainWindow::addCaptionTools()
{
    QWidget *bar = m_frame->captionBar();
    auto *status = label(QStringLiteral("CaptionState"), bar);
    // Lets presses on the state text through to the caption bar beneath it.
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->addCaptionTool(status);
    m_status = new ConnectionStatus(*m_devices, *m_pipeline, status);
    // The lambda looks up m_monitor when the signal comes; it is not set yet while this connection
    // is made.
    connect(m_status, &ConnectionStatus::valuesStale, this,
            [this] { ValueRouter::markStale(m_monitor); });
    connect(m_status, &ConnectionStatus::unrecognised, this, [this] {
        m_context->showHint(HintKind::Notice, translated(QStringLiteral("mes_unrecognised")));
    });

    m_commandsButton = captioned(flatButton(QStringLiteral("btn_Commands"), bar), *m_context,
                                 QStringLiteral("Commands"));
    m_commandsButton->setFixedHeight(24);
    m_commandsButton->setMenu(m_commands->menu());
    // One click opens the menu at once; the button has no action of its own.
    m_commandsButton->setPopupMode(QToolButton::InstantPopup);
    // Stays hidden until updateCommands() finds a device present.
    m_commandsButton->hide();
    m_frame->addCaptionTool(m_commandsButton);
}

void MainWindow::addWindowKeys()
{
    // Adding the action to the window is what makes its shortcut work, as it appears in no menu.
    // `handler` may be a lambda or a member function of the window.
    const auto key = [this](const char *name, const QKeySequence &keys, auto handler) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    // The key is the platform's usual one for refresh, F5 on many systems.
    key("act_Rescan", QKeySequence::Refresh, [this] { m_presenter->rescanPorts(); });
    // No caption of its own: the shortcut is all there is to it.
    key("act_debug", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q),
        &MainWindow::toggleServiceMode);
}

// --- Devices -----------------------------------------------------------------------------

void MainWindow::followDevices()
{
    connect(m_devices, &DeviceList::deviceAdded, this, &MainWindow::wireDevice);
    // The pipeline gets true here and false in the switching handler below, which is how it tells
    // a lost device from a deliberate change. The monitor no longer counts as fed once the device
    // is gone.
    connect(m_devices, &DeviceList::currentLost, this, [this] {
        m_pipeline->noteConnection(true);
        m_context->showHint(HintKind::Alarm, translated(QStringLiteral("mes_devicelost")));
        m_pages->setMonitorFed(false);
    });
    // The version goes back to Detecting, so that the generation found for the previous device is
    // not applied to the next one.
    connect(m_devices, &DeviceList::switching, this, [this] {
        m_pipeline->setVersion(Detecting);
        m_pipeline->noteConnection(false);
    });
    connect(m_devices, &DeviceList::currentSet, this, &MainWindow::followCurrentDevice);
    connect(m_devices, &DeviceList::received, m_pipeline, &ReceivePipeline::receive);
    connect(m_presenter, &DevicePresenter::typeInfoWanted, m_services,
            &PageServices::askDeviceType);
    connect(m_presenter, &DevicePresenter::tilePainted, m_log, &LogPage::forgetModemOutput);
}

// Runs for each device the list adds, current or not. Qt removes the connections when either side
// is destroyed, so nothing has to be undone when a device goes.
void MainWindow::wireDevice(Device *device)
{
    m_pipeline->attach(*device);
    connect(device, &Device::notice, this, [this](HintKind kind, const QString &key) {
        m_context->showHint(kind, translated(key));
    });
    connect(device, &Device::settingsTypeChanged, m_settings, &SettingsPage::build);
    connect(device, &Device::commandsChanged, this, &MainWindow::updateCommands);
    connect(device, &Device::nameChanged, this, &MainWindow::updateCaption);
    // Information is requested for whichever device made itself known, but the settings page shows
    // only the current one, hence the comparison.
    connect(device, &Device::identityChanged, this, [this, device] {
        m_welcomeController->requestDeviceInfo(*device);
        if (device == currentDevice())
            m_settings->followIdentity();
    });
    connect(device, &Device::haveSettingsChanged, m_settings, &SettingsPage::showSettingsAccess);
    // Goes through the command menu, so a read wanted by the device takes the same way as the
    // command itself.
    connect(device, &Device::settingsWanted, this,
            [this] { m_commands->run(QStringLiteral("SettingsGet")); });
    connect(device, &Device::devicePasswordChanged, m_settings, &SettingsPage::passwordEdited);
    connect(device, &Device::operationRequested, this,
            [this, device](int operation) { m_operations->start(*device, operation); });
    // Clears the progress first and then tells the operations that this device has left, so that
    // they do not go on with it.
    connect(device, &Device::operationStopped, this, [this, device] {
        m_statusStrip->showProgress(0, 0);
        m_operations->deviceLeft(*device);
    });
}

// An index of -1 stands for no device. The same device can also be set again; the part inside the
// comparison is then skipped, while the page, caption and commands are still renewed.
void MainWindow::followCurrentDevice(int index, int previous)
{
    if (index >= 0)
        m_pages->setMonitorFed(true);
    // An empty type resets the page; the device's settingsTypeChanged signal builds it for a real
    // type later.
    m_settings->build(QString());
    updateCaption();
    if (index != previous) {
        // The port is written as null when no device is selected.
        Trace::write(
            {{QStringLiteral("t"), QStringLiteral("current")},
             {QStringLiteral("port"),
              index >= 0 ? QJsonValue(m_devices->device(index)->portName()) : QJsonValue()}});
        if (index >= 0)
            m_settings->setPassword(QStringLiteral("470913"));
        // Without a device the settings page has nothing to show, so the window leaves it; other
        // pages stay as they are.
        if (index == -1 && m_pages->isShown(Page::Settings))
            m_pages->show(Page::Welcome);
    }
    updateCommands();
}

// Replayed data feeds the monitor just as a device would, so the page is marked as fed although
// none may be connected.
void MainWindow::followReplay(const Replay &replay, const QString &fileName)
{
    m_pages->setMonitorFed(true);
    m_status->followReplay(replay, fileName);
}

void MainWindow::followPipeline()
{
    connect(m_pipeline, &ReceivePipeline::versionChanged, this,
            [this](ProtocolVersion version, bool differs) {
                // A new generation: the values shown before go.
                ValueRouter::clearValues(this);
                // With no current device the index is -1, for which tile() returns null. The
                // number counts from one: Generation1 gives 1 and the next version 2, while a
                // version below Generation1 gives 0, which the tile takes as not known.
                if (DeviceTile *tile = m_presenter->tile(m_devices->currentIndex()))
                    tile->setGeneration(version >= Generation1 ? int(version) - int(Generation1) + 1
                                                               : 0);
                // Settings already read are dropped only when the pipeline reports that the
                // version differs, not on every change signal.
                if (differs)
                    m_settings->forgetSettings();
            });
    // A hub leads to the settings page, whereas the other kind of election below opens the monitor
    // and reports success.
    connect(m_pipeline, &ReceivePipeline::hubElected, this,
            [this] { m_pages->show(Page::Settings); });
    connect(m_pipeline, &ReceivePipeline::elected, this, [this] {
        m_context->showHint(HintKind::Success, translated(QStringLiteral("mes_devicestart")));
        m_pages->show(Page::Monitor);
    });
}

void MainWindow::updateCaption()
{
    const Device *device = currentDevice();
    const QString name = device ? device->name() : QString();
    // A device named "A1" puts "A1 - " in front of the application's caption; without a device or
    // a name the caption stands alone.
    m_frame->setCaption((name.isEmpty() ? QString() : name + QStringLiteral(" - ")) +
                        translated(QStringLiteral("ApplicationCaption")) + Process::buildStamp());
}

void MainWindow::updateCommands()
{
    // Rebuilt before offersCommands() is asked, so that the answer describes the new menu and not
    // the previous device's.
    m_commands->rebuild(m_context->language());
    // A terminal without commands (one that never tells its type) gets no empty menu.
    const bool offered = m_commands->offersCommands();
    // Visibility and use are separate: a present device shows the button, but it stays disabled
    // while there are no commands. Qt shows tooltips on disabled buttons too, so the reason can
    // still be read there.
    m_commandsButton->setVisible(m_devices->presentCount() > 0);
    m_commandsButton->setEnabled(offered);
    m_commandsButton->setToolTip(Form::plainToolTip(
        translated(offered ? QStringLiteral("CommandsTip") : QStringLiteral("CommandsNone"))));
    m_pages->updateAvailability();
}

void MainWindow::toggleServiceMode()
{
    // The page switcher holds the state, and the new one is the opposite of what it offers now.
    // Pages, commands and the output switch all have to be told, or they would disagree about the
    // mode.
    const bool on = !m_pages->offersService();
    m_pages->offerService(on);
    m_commands->setServiceMode(on);
    m_commandControls->showOutputSwitch();
    // The service page belongs to service mode: it goes with it.
    if (!on && m_pages->isShown(Page::Service))
        m_pages->show(Page::Welcome);
    m_context->showHint(HintKind::Notice, translated(on ? QStringLiteral("mes_servicemodeon")
                                                        : QStringLiteral("mes_servicemodeoff")));
}

// --- Closing -----------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        // Ignoring the event keeps the window open with its device still selected.
        event->ignore();
        return;
    }
    // Deselecting the device closes its port before the window goes.
    m_devices->setCurrent(-1);
    QWidget::closeEvent(event);
}

// Asks only if the option is on, changes are unwritten and a device is present; in every other
// case the window may close at once.
bool MainWindow::mayClose()
{
    const int unwritten = m_settings->unwrittenCount();
    const Device *device = currentDevice();
    if (!m_options.asksBeforeClosing || unwritten == 0 || !device)
        return true;
    switch (Questions::askAboutUnwritten(this, m_context->language(), *device, unwritten)) {
    case Questions::Unwritten::Save:
        // The result of saving decides: if no file was saved, the window stays open and the
        // changes are kept.
        return m_settings->saveSettingsFile();
    case Questions::Unwritten::Discard:
        return true;
    case Questions::Unwritten::Cancel:
        break;
    }
    return false;
}

// --- Language and theme ------------------------------------------------------------------

void MainWindow::setLanguage(int language)
{
    // Dates and numbers in the language's own form, and Qt's own dialogs in the language.
    QLocale::setDefault(language == 0 ? QLocale(QLocale::Russian, QLocale::Russia)
                                      : QLocale(QLocale::English, QLocale::UnitedKingdom));
    // One translator serves the whole run and is loaded again on each change to Russian.
    if (!m_qtTranslator)
        m_qtTranslator = new QTranslator(this);
    // Taken out first in either case, since otherwise Qt's Russian texts would remain after a
    // change to English. Removing a translator that is not installed does no harm.
    QCoreApplication::removeTranslator(m_qtTranslator);
    // Qt's built-in texts are English, so language 0 alone needs a file. If it cannot be loaded,
    // nothing is installed and Qt's own dialogs stay English.
    if (language == 0 && m_qtTranslator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                                              QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator);
    // Comes before updateCaption(), which translates with the language held in the context.
    m_context->setLanguage(language);
    m_log->setLanguage(language);
    m_status->setLanguage(language);
    updateCaption();
}

// The way a choice made in the running window goes: beyond setLanguage(), the command menu is
// rebuilt and the current device is sent a request. The constructor calls setLanguage() directly,
// as no device exists by then.
void MainWindow::chooseLanguage(int language)
{
    setLanguage(language);
    updateCommands();
    if (Device *device = currentDevice())
        device->send(">I 7\r\n");
}

void MainWindow::applyTheme()
{
    // The palette is derived from Theme::current(), so callers have to set that before they call
    // this method.
    const QPalette pal = Theme::palette(Theme::current(), palette());
    setPalette(pal);
    // Windows of their own (questions, the comparison, the history) take the theme too.
    QApplication::setPalette(pal);
    m_log->applyTheme();
    // Runs after the palettes are set, so that anything restyled here can already read the new
    // colours.
    m_context->restyle();
}

void MainWindow::toggleTheme()
{
    // The flag is flipped first and the colours are chosen from its new value: from light,
    // setDark(true) makes isDark() true and dark() becomes current. Calling applyTheme() before
    // that would paint the old colours again.
    Theme::setDark(!Theme::isDark());
    Theme::current() = Theme::isDark() ? Theme::dark() : Theme::light();
    m_welcomeController->page()->showTheme(Theme::isDark());
    applyTheme();
}
