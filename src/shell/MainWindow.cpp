#include "shell/MainWindow.h"

#include "commands/CommandMenu.h"
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "link/PortDiscovery.h"
#include "link/PortPoller.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueHistory.h"
#include "monitor/ValueRouter.h"
#include "protocol/operations/Operations.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/ActivityStrip.h"
#include "shell/CommandControls.h"
#include "shell/ConnectionStatus.h"
#include "shell/DeviceTile.h"
#include "shell/NavigationBar.h"
#include "shell/OperationDialogs.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "shell/WindowFrame.h"
#include "ui/FormHelpers.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

namespace {

// An action's hint with its shortcut, for the tooltip of the button that runs it.
QString toolTipOf(const QAction *action)
{
    const QString keys = action->shortcut().toString(QKeySequence::NativeText);
    return Form::plainToolTip(keys.isEmpty()
                                  ? action->toolTip()
                                  : action->toolTip() + QStringLiteral(" (") + keys + u')');
}

QTimer *windowTimer(QObject *owner, const char *name, int intervalMs, bool enabled)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    timer->setTimerType(Qt::CoarseTimer);
    if (enabled)
        timer->start();
    return timer;
}

std::unique_ptr<PortEnumerator> createPortEnumerator(const Options &options)
{
    auto combined = std::make_unique<CombinedPortEnumerator>();
    if (!options.noScan)
        combined->add(createSystemPortEnumerator());
    combined->add(std::make_unique<ManualPortEnumerator>(options.ports));
    return combined;
}

void paintPanel(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

} // namespace

MainWindow::MainWindow(const Options &options, std::unique_ptr<PortEnumerator> enumerator,
                       QWidget *parent)
    : QWidget(parent)
    , m_context(new WindowContext(options.language, this))
    , m_enumerator(enumerator ? std::move(enumerator) : createPortEnumerator(options))
    , m_options(options)
{
    m_statusStrip = new StatusStrip(*this, *m_context);
    m_devices = new DeviceList(this);
    m_services = new PageServices(*m_context, *this, *m_devices, *m_statusStrip);
    m_router = std::make_unique<ValueRouter>(*this, *m_services);
    m_operationDialogs = std::make_unique<OperationDialogs>(*m_context, *this, *m_statusStrip,
                                                            [this] { return currentDevice(); });
    m_operations = new Operations(*m_operationDialogs, this);
    m_pipeline = new ReceivePipeline(*m_services, this);
    m_pipeline->setOperationReplies(m_operations);
    if (options.historyBudget > 0) {
        m_history = std::make_unique<ValueHistory>(options.historyBudget);
        m_router->keepHistory(*m_history, m_pipeline->decodingTime());
    }
    createForm();
    m_plotDock = new PlotDock(*m_context, *this, m_history.get(), *m_router, *m_monitor);
    m_services->attach(*m_router, *m_settings, *m_commands, *m_plotDock);
    m_commandControls = new CommandControls(*m_context, *this, *m_commands, *m_monitor,
                                            [this] { return currentDevice(); });
    connect(m_services, &PageServices::output0Changed, m_commandControls,
            &CommandControls::showOutputSwitch);
    connectPipeline();
    connectDevices();
    DeviceMonitor *monitor = !options.noScan && !enumerator ? createDeviceMonitor(this) : nullptr;
    if (monitor)
        connect(monitor, &DeviceMonitor::devicesChanged, this, &MainWindow::rescanPorts);
    // A port given by hand raises no device event when it comes and goes (a pseudo-terminal, a
    // link), nor does any port where the platform announces none: they are looked for every
    // second, so a device back on the same path is found again.
    if (!options.ports.isEmpty() || (!options.noScan && !enumerator && !monitor)) {
        m_portPoller = new PortPoller(*m_enumerator, this);
        connect(m_portPoller, &PortPoller::changed, this, &MainWindow::takePorts);
    }

    m_showService->setVisible(false);

    m_activityTimer = windowTimer(this, "DataTimer", 25, true);
    m_identityTimer = windowTimer(this, "CheckNameTimer", 30000, false);
    connect(m_activityTimer, &QTimer::timeout, this, &MainWindow::showActivity);
    connect(m_identityTimer, &QTimer::timeout, this, &MainWindow::askIdentity);

    // The language the command line asks for, Russian unless told otherwise, from the start:
    // hints and the command menu of a device found at start speak it too.
    setLanguage(options.language);

    showWelcomePage();
    m_monitor->build();
    rescanPorts();

    applyTheme();
    m_settings->setReadsBack(options.readBack);
    m_welcomeController->service()->fetchStartTexts();
}

MainWindow::~MainWindow()
{
    delete m_devices;
}

Device *MainWindow::currentDevice() const
{
    return m_devices->current();
}

QString MainWindow::translated(const QString &key) const
{
    return translate(m_context->language(), key);
}

// --- Pages -----------------------------------------------------------------------------------

QWidget *MainWindow::currentPage() const
{
    return m_pageStack->currentWidget();
}

void MainWindow::showPage(QWidget *page, SpeedButton *button)
{
    m_pageStack->setCurrentWidget(page);
    page->raise();
    m_frame->markPage(button);
    updatePageButtons();
}

void MainWindow::showWelcomePage()
{
    showPage(m_welcome, m_welcomeButton);
}

void MainWindow::showMonitorPage()
{
    if (!m_deviceSeen) {
        showHint(HintKind::Notice, translated(QStringLiteral("mes_infonodevice")));
        return;
    }
    if (currentDevice() && currentDevice()->isHub()) {
        showHint(HintKind::Notice, translated(QStringLiteral("mes_windownotallow")));
        return;
    }
    showPage(m_monitor, m_monitorButton);
}

void MainWindow::showSettingsPage()
{
    if (!currentDevice()) {
        showHint(HintKind::Notice, translated(QStringLiteral("mes_settingsnodevice")));
        return;
    }
    if (!m_settings->canShow()) {
        // A terminal that never tells its type (generation 2) has no description to look for.
        const QString type = currentDevice()->reportedType();
        showHint(HintKind::Notice,
                 type.isEmpty()
                     ? translated(QStringLiteral("mes_settingsnotedited"))
                     : translated(QStringLiteral("mes_settingsnoversion")) + u' ' + type);
        return;
    }
    showPage(m_settings, m_settingsButton);
    updatePageButtons();
    m_settings->readSettingsUnlessAsked();
}

void MainWindow::showLogPage()
{
    showPage(m_log, m_logButton);
}

void MainWindow::showServicePage()
{
    showPage(m_servicePanel, m_serviceButton);
}

void MainWindow::pressPageKey(PageKey key)
{
    if (currentPage() == m_log) {
        switch (key) {
        case PageKey::Save:
            m_log->save();
            break;
        case PageKey::Find:
            m_log->focusFind();
            break;
        case PageKey::FindNext:
            m_log->findNext();
            break;
        case PageKey::PauseOrPlay:
            m_log->setFollowing(!m_log->following());
            break;
        case PageKey::Clear:
            m_log->clear();
            break;
        }
    } else if (currentPage() == m_settings && key == PageKey::Save) {
        m_settings->saveAction()->trigger();
    } else if (currentPage() == m_settings && key == PageKey::Find) {
        m_settings->focusFind();
    }
}

void MainWindow::updatePageButtons()
{
    QWidget *onShow = currentPage();
    for (const PageEntry &entry : std::as_const(m_pages)) {
        const bool active = entry.page == onShow;
        entry.button->setActive(active);
        if (active)
            m_frame->setCaptionIcon(entry.stem);
    }
}

void MainWindow::updateCaption()
{
    const Device *device = currentDevice();
    const QString name = device ? device->name() : QString();
    const QString caption = (name.isEmpty() ? QString() : name + QStringLiteral(" - ")) +
                            translated(QStringLiteral("ApplicationCaption")) +
                            Process::buildStamp();
    m_frame->setCaption(caption);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // Deselecting the device closes its port before the window goes.
    selectDevice(-1);
    QWidget::closeEvent(event);
}

bool MainWindow::mayClose()
{
    const int unwritten = m_settings->unwrittenCount();
    const Device *device = currentDevice();
    if (!m_options.asksBeforeClosing || unwritten == 0 || !device)
        return true;
    QMessageBox box(QMessageBox::Warning, translated(QStringLiteral("UnwrittenTitle")),
                    translated(QStringLiteral("UnwrittenQuestion"))
                        .arg(Questions::terminalLabel(*device))
                        .arg(unwritten),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    const QAbstractButton *save =
        box.addButton(translated(QStringLiteral("UnwrittenSave")), QMessageBox::AcceptRole);
    const QAbstractButton *discard =
        box.addButton(translated(QStringLiteral("Discard")), QMessageBox::DestructiveRole);
    box.setDefaultButton(
        box.addButton(translated(QStringLiteral("Cancel")), QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() == save)
        return m_settings->saveSettingsFile();
    return box.clickedButton() == discard;
}

// --- Language --------------------------------------------------------------------------------

void MainWindow::retranslateComponents(QWidget *root)
{
    for (QObject *child : root->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        const QString name = widget->objectName();
        const qsizetype underscore = name.indexOf(u'_');
        if (widget->metaObject() == &QLabel::staticMetaObject && underscore >= 0)
            static_cast<QLabel *>(widget)->setText(translated(name.mid(underscore + 1)));
        else if (qobject_cast<QToolButton *>(widget) && underscore >= 0)
            static_cast<QToolButton *>(widget)->setText(translated(name.mid(underscore + 1)));
        else
            retranslateComponents(widget);
    }
}

void MainWindow::setLanguage(int language)
{
    // Dates and numbers in the language's own form, and Qt's own dialogs in the language.
    QLocale::setDefault(language == 0 ? QLocale(QLocale::Russian, QLocale::Russia)
                                      : QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!m_qtTranslator)
        m_qtTranslator = new QTranslator(this);
    QCoreApplication::removeTranslator(m_qtTranslator);
    if (language == 0 && m_qtTranslator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                                              QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator);
    m_context->setLanguage(language);
    m_log->setLanguage(language);
    m_status->setLanguage(language);
    for (DeviceTile *tile : std::as_const(m_tiles))
        tile->setLanguage(language);
    updateCaption();
    retranslateComponents(this);

    for (const auto &[action, texts] : std::as_const(m_actions))
        Form::retranslate(action, texts, language);
    QList<QPair<SpeedButton *, QAction *>> linked = {{m_welcomeButton, m_showWelcome},
                                                     {m_monitorButton, m_showMonitor},
                                                     {m_settingsButton, m_showSettings},
                                                     {m_logButton, m_showLog},
                                                     {m_serviceButton, m_showService}};
    const QList<SpeedButton *> tools = m_settings->toolButtons();
    const QList<QAction *> toolActions = m_settings->toolActions();
    for (qsizetype i = 0; i < tools.size(); ++i)
        linked.append({tools[i], toolActions[i]});
    for (const auto &[button, action] : linked) {
        button->setHint(action->toolTip());
        button->setToolTip(toolTipOf(action));
    }

    update();
}

void MainWindow::chooseLanguage(int language)
{
    setLanguage(language);
    updateCommands();
    if (Device *device = currentDevice())
        device->send(">I 7\r\n");
}

// --- Chrome and theme ------------------------------------------------------------------------

void MainWindow::applyTheme()
{
    const ColorSet &set = Theme::current();
    const QPalette pal = Theme::palette(set, palette());
    setPalette(pal);
    // Windows of their own (questions, the comparison, the history) take the theme too.
    QApplication::setPalette(pal);

    static const char *const panelNames[] = {"PanelS1",  "PanelS2", "PanelS3",   "PanelS4",
                                             "Panel9",   "Panel4",  "SendPanel", "PanelT0",
                                             "PanelT11", "PanelT2", "PanelFF",   "PanelF1",
                                             "PanelF2",  "PanelWC", "PanelWB",   "CaptionPanel"};
    for (const char *name : panelNames) {
        if (auto *widget = findChild<QWidget *>(QString::fromLatin1(name)))
            paintPanel(widget, set.panel);
    }
    if (auto *panel3 = findChild<QWidget *>(QStringLiteral("Panel3")))
        paintPanel(panel3, set.background);

    updateCaption();
    m_log->applyTheme();
    m_settings->applyTheme();
    updatePageButtons();
    for (DeviceTile *tile : std::as_const(m_tiles))
        tile->update();
    m_context->restyle();
}

void MainWindow::toggleTheme()
{
    if (Theme::isDark()) {
        Theme::setDark(false);
        Theme::current() = Theme::light();
    } else {
        Theme::setDark(true);
        Theme::current() = Theme::dark();
    }
    m_welcome->showTheme(Theme::isDark());
    applyTheme();
}

// --- Timers ----------------------------------------------------------------------------------

void MainWindow::showActivity()
{
    // A packet that stays half received is not waited for: the strings written meanwhile go
    // into the log.
    m_pipeline->flushOverdueSent();
    const PacketList &shown = *receiveState().shownLog;
    if (shown.isEmpty()) {
        m_frame->activityStrip()->setMark(QRect(), QColor());
    } else {
        const Packet &last = shown.constLast();
        const double quietMs = (timestampNow() - last.time) * 86400000.0;
        m_frame->activityStrip()->setMark(QRect(92 + int(roundHalfEven(quietMs / 2)), 0, 4,
                                                int(qMin<qint64>(2 * last.size, 1000))),
                                          QColor(last.color()));
    }
    m_pipeline->probe();
}

void MainWindow::askIdentity()
{
    Device *device = currentDevice();
    if (!device || !device->awaitsIdentity()) {
        m_identityTimer->stop();
        return;
    }
    if (device->isReadLocked() || m_pipeline->version() != Generation1 ||
        device->reportedType() == Device::ConsoleType)
        return;
    device->send(">I 0\r\n");
    if (device->reportedType() == u"90") {
        const qint64 unixTime = roundHalfEven((timestampNow() - 25569.0) * 86400.0);
        device->send(">UNIX=" + QByteArray::number(unixTime) + "\r\n");
    }
}

// --- Commands and the settings page -------------------------------------------------------

void MainWindow::updateCommands()
{
    m_commands->rebuild(m_context->language());
    // A terminal without commands (one that never tells its type) gets no empty menu.
    const bool offered = m_commands->offersCommands();
    m_commandsButton->setVisible(m_devices->presentCount() > 0);
    m_commandsButton->setEnabled(offered);
    m_commandsButton->setToolTip(Form::plainToolTip(
        translated(offered ? QStringLiteral("CommandsTip") : QStringLiteral("CommandsNone"))));
    updatePageAvailability();
}

void MainWindow::updatePageAvailability()
{
    // A hub has no monitoring page: its button says so before it is pressed.
    const Device *device = currentDevice();
    const bool hub = device && device->isHub();
    m_monitorButton->setEnabled(!hub);
    m_monitorButton->setToolTip(
        hub ? Form::plainToolTip(translated(QStringLiteral("mes_windownotallow")))
            : toolTipOf(m_showMonitor));
}

void MainWindow::toggleServiceMode()
{
    const bool on = !m_showService->isVisible();
    m_showService->setVisible(on);
    m_commands->setServiceMode(on);
    m_commandControls->showOutputSwitch();
    // The service page belongs to service mode: it goes with it.
    if (!on && currentPage() == m_servicePanel)
        showWelcomePage();
    showHint(HintKind::Notice, translated(on ? QStringLiteral("mes_servicemodeon")
                                             : QStringLiteral("mes_servicemodeoff")));
}

void MainWindow::switchHubToGeneration1()
{
    Device *device = currentDevice();
    if (!device)
        return;
    m_pipeline->setVersion(Generation1);
    device->send(">I 7\r\n");
}

// --- Receive pipeline ---------------------------------------------------------------------------

ReceiveState &MainWindow::receiveState()
{
    return m_pipeline->state();
}

void MainWindow::connectPipeline()
{
    connect(m_pipeline, &ReceivePipeline::versionChanged, this, &MainWindow::followVersion);
    connect(m_pipeline, &ReceivePipeline::hubElected, this, &MainWindow::showSettingsPage);
    connect(m_pipeline, &ReceivePipeline::elected, this, [this] {
        showHint(HintKind::Success, translated(QStringLiteral("mes_devicestart")));
        showMonitorPage();
    });
    connect(m_pipeline, &ReceivePipeline::detectionEnded, this, [this] {
        m_identityTimer->start();
        askIdentity();
    });
}

void MainWindow::followVersion(ProtocolVersion version, bool differs)
{
    ValueRouter::clearValues(this);
    if (DeviceTile *current = tile(m_devices->currentIndex()))
        current->setGeneration(version >= Generation1 ? int(version) - int(Generation1) + 1 : 0);
    if (differs)
        m_settings->forgetSettings();
}
