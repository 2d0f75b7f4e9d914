#include "shell/MainWindow.h"

#include "commands/Commands.h"
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/DeviceList.h"
#include "link/PortDiscovery.h"
#include "link/PortInfo.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueRouter.h"
#include "protocol/operations/Operations.h"
#include "protocol/ReceivePipeline.h"
#include "protocol/version1/Version1.h"
#include "protocol/version2/Version2.h"
#include "protocol/version3/Version3.h"
#include "settings/SettingsPage.h"
#include "shell/DeviceTile.h"
#include "ui/Elements.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/HintPanel.h"
#include "ui/Icons.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace {

QTimer *windowTimer(QObject *owner, int intervalMs, bool enabled)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    timer->setTimerType(Qt::CoarseTimer);
    if (enabled)
        timer->start();
    return timer;
}

std::unique_ptr<TPortEnumerator> CreatePortEnumerator(const TOptions &options)
{
    auto combined = std::make_unique<TCombinedPortEnumerator>();
    if (!options.NoScan)
        combined->Add(std::make_unique<TUdevPortEnumerator>());
    combined->Add(std::make_unique<TManualPortEnumerator>(options.Ports));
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

TMF::TMF(const TOptions &options, std::unique_ptr<TPortEnumerator> enumerator, QWidget *parent)
    : QWidget(parent)
    , m_enumerator(enumerator ? std::move(enumerator) : CreatePortEnumerator(options))
    , m_router(std::make_unique<ValueRouter>(*this, *this))
{
    m_update = new TUpdateService(*this, options.UpdateUrl, options.ConfigUrl, this);
    m_operations = new TOperations(*this, this);
    m_pipeline = new ReceivePipeline(*this, this);
    m_pipeline->setOperationReplies(m_operations);
    m_devices = new DeviceList(this);
    CreateForm();
    ConnectPipeline();
    ConnectDevices();
    if (!options.NoScan && !enumerator) {
        auto *monitor = new TUdevMonitor(this);
        connect(monitor, &TUdevMonitor::DevicesChanged, this, &TMF::UpdatePortListUSB);
    }

    PathLabel->setText(Process::DataFolder());
    act_PageFuel->setVisible(false);

    DataTimer = windowTimer(this, 25, true);
    Timer1 = windowTimer(this, 30, true);
    CheckNameTimer = windowTimer(this, 30000, false);
    HideHint = windowTimer(this, 3000, false);
    connect(DataTimer, &QTimer::timeout, this, &TMF::DataTimerTimer);
    connect(Timer1, &QTimer::timeout, this, &TMF::Timer1Timer);
    connect(CheckNameTimer, &QTimer::timeout, this, &TMF::CheckNameTimerTimer);
    connect(HideHint, &QTimer::timeout, this, &TMF::MainHintHide);

    // The language the command line asks for, Russian unless told otherwise, from the start:
    // hints and the command menu of a device found at start speak it too.
    SetLanguage(options.Language);

    act_PageWellcomeExecute();
    m_monitor->build();
    UpdatePortListUSB();

    for (TSpeedButton *tool : m_settings->ToolButtons())
        btnSpeedMouseLeave(tool);
    StyleApply();
    m_update->FetchStartTexts();
}

TMF::~TMF()
{
    delete m_devices;
}

TPortInfo *TMF::Q() const
{
    return m_devices->current();
}

QString TMF::Tr(const QString &key) const
{
    return Translate(FLanguage, key);
}

// --- Status hint -----------------------------------------------------------------------------

void TMF::MainHintShow(int kind, const QString &text)
{
    m_lastHint = text;
    if (FInfoPanel) {
        if (FInfoPanel->text() == text)
            return;
        MainHintHide();
    }
    Trace::write({{QStringLiteral("t"), QStringLiteral("hint")},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("text"), text}});
    FInfoPanel = new TInfoPanel(this, kind, text);
    FInfoPanel->SlideIn();
    HideHint->start();
}

void TMF::ShowErrorPanel(const QString &text)
{
    HideHint->stop();
    if (FInfoPanel && !FInfoPanel->Sliding() && FInfoPanel->text() == text)
        return;
    if (!FInfoPanel)
        FInfoPanel = new TInfoPanel(this, 0, text);
    FInfoPanel->Retell(0, text);
}

void TMF::MainHintHide()
{
    if (FInfoPanel) {
        delete FInfoPanel.data();
        update();
    }
    HideHint->stop();
}

// --- Pages -----------------------------------------------------------------------------------

QWidget *TMF::PageOnShow() const
{
    return MainPanel->currentWidget();
}

void TMF::ShowPage(QWidget *page, TSpeedButton *button)
{
    MainPanel->setCurrentWidget(page);
    page->raise();
    PageLabel->setGeometry(0, button->y(), BorderL->width(), button->height());
    UpdateFolders();
}

void TMF::act_PageWellcomeExecute()
{
    ShowPage(WellcomePanel, btnWellcome);
}

void TMF::act_PageInfoExecute()
{
    if (!m_deviceSeen) {
        MainHintShow(2, Tr(QStringLiteral("mes_infonodevice")));
        return;
    }
    if (Q() && Q()->DeviceVer() == u"250") {
        MainHintShow(2, Tr(QStringLiteral("mes_windownotallow")));
        return;
    }
    ShowPage(m_monitor, btnInfo);
}

void TMF::act_PageSettingsExecute()
{
    if (!Q()) {
        MainHintShow(2, Tr(QStringLiteral("mes_settingsnodevice")));
        return;
    }
    if (!m_settings->FCanShowSettings) {
        MainHintShow(2, Tr(QStringLiteral("mes_settingsnoversion")) + u' ' + Q()->FDeviceVer);
        return;
    }
    ShowPage(SettingsPanel, BtnCONFIG);
    UpdateFolders();
    if (!m_settings->FSettingsReady)
        Commands_Exec(QStringLiteral("SettingsGet"));
}

void TMF::act_PageLogExecute()
{
    ShowPage(m_log, BtnLog);
}

void TMF::act_PageFuelExecute()
{
    ShowPage(FuelPanel, btnFuel);
}

void TMF::UpdateFolders()
{
    QWidget *onShow = PageOnShow();
    for (const PageEntry &entry : std::as_const(m_pages)) {
        const bool active = entry.page == onShow;
        entry.button->ShowHint = active;
        entry.button->setToolTip(active ? entry.button->Hint : QString());
        if (!entry.button->underMouse())
            btnSpeedMouseLeave(entry.button);
        if (active) {
            CaptionImage->setPixmap(Icons::Pixmap(IconPrefix(true) + entry.stem, 16));
            setWindowIcon(Icons::Icon(IconPrefix(true) + entry.stem, 32));
        }
    }
}

void TMF::UpdateCaption()
{
    const TPortInfo *device = Q();
    const QString name = device ? device->DeviceName() : QString();
    const QString caption = (name.isEmpty() ? QString() : name + QStringLiteral(" - ")) +
                            Tr(QStringLiteral("ApplicationCaption")) + Process::BuildStamp();
    setWindowTitle(caption);
    CaptionLabel->setText(caption);
    const QColor glyph = Theme::Current().Text;
    MinimizeButton->setIcon(Icons::Icon(QStringLiteral("I_MINIMIZE"), 16, glyph));
    CloseButton->setIcon(Icons::Icon(QStringLiteral("I_NO"), 16, glyph));
    NormalizeButton->setIcon(Icons::Icon(
        isMaximized() ? QStringLiteral("I_NORMALIZE") : QStringLiteral("I_MAXIMIZE"), 16, glyph));
}

bool TMF::SetValueOut(bool value)
{
    m_commands->SetOut0(value);
    return true;
}

void TMF::CloseButtonClick()
{
    close();
}

void TMF::closeEvent(QCloseEvent *event)
{
    // Deselecting the device closes its port before the window goes.
    SetPortIndex(-1);
    QWidget::closeEvent(event);
}

// --- Language --------------------------------------------------------------------------------

void TMF::RetranslateComponents(QWidget *root)
{
    for (QObject *child : root->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        const QString name = widget->objectName();
        const qsizetype underscore = name.indexOf(u'_');
        if (widget->metaObject() == &QLabel::staticMetaObject && underscore >= 0)
            static_cast<QLabel *>(widget)->setText(Tr(name.mid(underscore + 1)));
        else if (qobject_cast<QToolButton *>(widget) && underscore >= 0)
            static_cast<QToolButton *>(widget)->setText(Tr(name.mid(underscore + 1)));
        else
            RetranslateComponents(widget);
    }
}

void TMF::SetLanguage(int language)
{
    FLanguage = language;
    m_log->setLanguage(language);
    UpdateCaption();
    UpdateWellcome();
    RetranslateComponents(this);
    m_settings->Retranslate();
    for (TBaseClass *element : findChildren<TBaseClass *>()) {
        if (element->Kind() == TElementKind::Item) {
            auto *item = static_cast<TItemClass *>(element);
            item->AssignCaption(Tr(item->FIdent));
            item->FUnits = Tr(item->F_Units);
            item->update();
        } else if (element->Kind() == TElementKind::Caption) {
            const bool settingsCaption = element->property("Tag").toInt() == -1;
            if (settingsCaption && !element->FDict.isEmpty())
                element->AssignCaption(Tr(element->FDict));
            else if (!settingsCaption)
                element->AssignCaption(Tr(element->FIdent));
        }
    }

    for (QAction *action : std::as_const(ActionList)) {
        const int tag = action->property("Tag").toInt();
        if (tag < -1)
            continue;
        const QString text = Tr(action->objectName());
        const qsizetype bar = text.indexOf(u'|');
        if (tag >= 0)
            action->setText(bar < 0 ? text : text.left(bar));
        action->setToolTip(bar < 0 ? text : text.mid(bar + 1));
    }
    QList<QPair<TSpeedButton *, QAction *>> linked = {{btnWellcome, act_PageWellcome},
                                                      {btnInfo, act_PageInfo},
                                                      {BtnCONFIG, act_PageSettings},
                                                      {BtnLog, act_PageLog},
                                                      {btnFuel, act_PageFuel}};
    const QList<TSpeedButton *> tools = m_settings->ToolButtons();
    const QList<QAction *> toolActions = m_settings->Actions();
    for (qsizetype i = 0; i < tools.size(); ++i)
        linked.append({tools[i], toolActions[i]});
    for (const auto &[button, action] : linked) {
        button->Hint = action->toolTip();
        button->setToolTip(button->ShowHint ? button->Hint : QString());
        if (button->underMouse())
            btnSpeedMouseEnter(button);
    }

    SetLanguageIndicator(0, 0);
    update();
}

void TMF::SetLanguageIndicator(qint64 position, qint64 count)
{
    const bool progress = count >= 1;
    if (ProgressPanel->isHidden() == progress) {
        ProgressPanel->setVisible(progress);
        repaint();
    }
    if (progress) {
        PercentLabel->setText(QString::number(position * 100 / count) + u'%');
        LangLabel->setGeometry(0, 0, int(qint64(PanelBTop->width()) * position / count),
                               LangLabel->height());
        return;
    }
    const QToolButton *active = FLanguage == 0 ? ButtonRU : ButtonEN;
    LangLabel->setGeometry(active->x(), 0, ButtonRU->width(), LangLabel->height());
}

void TMF::ButtonRUClick()
{
    SetLanguage(0);
    Commands_Update();
    if (TPortInfo *device = Q())
        device->SendAnsiString(">I 7\r\n");
}

void TMF::ButtonENClick()
{
    SetLanguage(1);
    Commands_Update();
    if (TPortInfo *device = Q())
        device->SendAnsiString(">I 7\r\n");
}

// --- Chrome and theme ------------------------------------------------------------------------

void TMF::StyleApply()
{
    const TColorSet &set = Theme::Current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, set.Background);
    pal.setColor(QPalette::WindowText, set.Text);
    pal.setColor(QPalette::ButtonText, set.Text);
    pal.setColor(QPalette::Text, set.Text);
    pal.setColor(QPalette::Base, set.Panel);
    pal.setColor(QPalette::Button, set.Panel);
    // Disabled controls (a locked settings page, an action not on offer) fade into the panel.
    const QColor faded = QColor::fromRgbF((set.Text.redF() + set.Panel.redF()) / 2,
                                          (set.Text.greenF() + set.Panel.greenF()) / 2,
                                          (set.Text.blueF() + set.Panel.blueF()) / 2);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, faded);
    setPalette(pal);

    static const char *const panelNames[] = {"PanelS1",  "PanelS2", "PanelS3",   "PanelS4",
                                             "Panel9",   "Panel4",  "SendPanel", "PanelT0",
                                             "PanelT11", "PanelT2", "PanelFF",   "PanelF1",
                                             "PanelF2",  "PanelWC", "PanelWB",   "CaptionPanel"};
    for (const char *name : panelNames) {
        if (auto *widget = findChild<QWidget *>(QString::fromLatin1(name)))
            paintPanel(widget, set.Panel);
    }
    if (auto *panel3 = findChild<QWidget *>(QStringLiteral("Panel3")))
        paintPanel(panel3, set.Background);
    QPalette strip = LangLabel->palette();
    strip.setColor(QPalette::Window, QColor(ElementGreen));
    LangLabel->setPalette(strip);

    UpdateCaption();
    m_log->applyTheme();
    UpdateFolders();
    for (DeviceTile *tile : std::as_const(m_tiles))
        tile->update();
    UpdateWellcome(); // the update strip takes the theme's colours
}

void TMF::ButtonFonClick()
{
    if (Theme::IsDark()) {
        Theme::SetDark(false);
        ButtonFon->setText(QStringLiteral("DARK"));
        Theme::Current() = Theme::Light();
    } else {
        Theme::SetDark(true);
        ButtonFon->setText(QStringLiteral("LIGTH"));
        Theme::Current() = Theme::Dark();
    }
    StyleApply();
}

void TMF::MinimizeButtonClick()
{
    showMinimized();
}

void TMF::NormalizeButtonClick()
{
    if (isMinimized())
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    UpdateCaption();
}

void TMF::CaptionPanelDblClick()
{
    NormalizeButtonClick();
}

void TMF::DragStart(TMoveStyle style, const QPoint &globalPos)
{
    FIsMove = style;
    FPos = style == moveCaption ? QPoint(x(), y()) : QPoint(width(), height());
    FMove = globalPos;
}

void TMF::DragMove(const QPoint &globalPos)
{
    switch (FIsMove) {
    case moveCaption:
        move(FPos.x() + globalPos.x() - FMove.x(), FPos.y() + globalPos.y() - FMove.y());
        break;
    case MoveBottom:
        resize(width(), qMax(minimumHeight(), globalPos.y() - y()));
        break;
    case MoveRight:
        resize(qMax(minimumWidth(), globalPos.x() - x()), height());
        break;
    case MoveLeft: {
        // The right edge stays put; the minimum width stops the left edge.
        const int right = x() + width();
        const int newWidth = qMax(minimumWidth(), FPos.x() + FMove.x() - globalPos.x());
        setGeometry(QRect(right - newWidth, y(), newWidth, height())
                        .translated(geometry().topLeft() - frameGeometry().topLeft()));
        break;
    }
    case moveNone:
        break;
    }
}

void TMF::DragEnd()
{
    FIsMove = moveNone;
}

void TMF::btnSpeedMouseEnter(TSpeedButton *button)
{
    button->setIconSize(QSize(16, 16));
    button->setIcon(Icons::Icon(IconPrefix(button->isEnabled()) + button->Stem(), 16));
    button->setText(button->Hint);
}

void TMF::btnSpeedMouseLeave(TSpeedButton *button)
{
    const QString name = IconPrefix(button->isEnabled() && button->ShowHint) + button->Stem();
    button->setIconSize(QSize(24, 24));
    button->setIcon(Icons::Exists(name) ? Icons::Icon(name, 24) : QIcon());
    button->setText(QString());
}

bool TMF::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *button = qobject_cast<TSpeedButton *>(watched)) {
        if (event->type() == QEvent::Enter)
            btnSpeedMouseEnter(button);
        else if (event->type() == QEvent::Leave)
            btnSpeedMouseLeave(button);
        return false;
    }
    if (watched == PathLabel) {
        QFont font = PathLabel->font();
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            font.setUnderline(event->type() == QEvent::Enter);
            PathLabel->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(Process::DataFolder()));
        }
        return false;
    }
    if (watched == CaptionPanel && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Reported once the frame is out, for scripts and the start-up benchmark.
        QTimer::singleShot(0, this, [] {
            Trace::write({{QStringLiteral("t"), QStringLiteral("painted")}});
        });
    }
    if (watched == CaptionPanel && event->type() == QEvent::Resize && !ProgressPanel->isVisible())
        SetLanguageIndicator(0, 0);

    const auto style = [this, watched] {
        if (watched == CaptionPanel)
            return moveCaption;
        if (watched == BorderL)
            return MoveLeft;
        if (watched == BorderR)
            return MoveRight;
        if (watched == BorderB)
            return MoveBottom;
        return moveNone;
    }();
    if (style == moveNone)
        return QWidget::eventFilter(watched, event);

    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (style == moveCaption)
            CaptionPanelDblClick();
        return true;
    case QEvent::MouseButtonPress: {
        // Prefer the window system's own move and resize where it offers them.
        QWindow *window = windowHandle();
        const bool native =
            window && (style == moveCaption
                           ? window->startSystemMove()
                           : window->startSystemResize(style == MoveLeft    ? Qt::LeftEdge
                                                       : style == MoveRight ? Qt::RightEdge
                                                                            : Qt::BottomEdge));
        if (!native)
            DragStart(style, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (FIsMove == style)
            DragMove(mouse->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        DragEnd();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TMF::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        UpdateCaption();
    QWidget::changeEvent(event);
}

void TMF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (FInfoPanel && !FInfoPanel->Sliding())
        FInfoPanel->move(FInfoPanel->RestingLeft(), height() - 96);
}

// --- Timers ----------------------------------------------------------------------------------

void TMF::PlaceDataLabel(int left, int height, QRgb color)
{
    // A bar that has run past the border's end stays there until data moves again: nothing to
    // repaint while the line is quiet.
    if (left > BorderB->width() && DataLabel->x() > BorderB->width())
        return;
    if (DataLabel->palette().color(QPalette::Window).rgb() != color) {
        QPalette pal = DataLabel->palette();
        pal.setColor(QPalette::Window, QColor(color));
        DataLabel->setPalette(pal);
    }
    DataLabel->setGeometry(left, 0, 4, height);
}

void TMF::DataTimerTimer()
{
    // A packet that stays half received is not waited for: the strings written meanwhile go
    // into the log.
    m_pipeline->flushOverdueSent();
    const TPacketArray &shown = *Receive().ShownLog;
    if (shown.isEmpty()) {
        DataLabel->setGeometry(-100, 0, 4, 0);
    } else {
        const TPacket &last = shown.constLast();
        const double quietMs = (DateTimeNow() - last.Time) * 86400000.0;
        PlaceDataLabel(92 + int(RoundHalfEven(quietMs / 2)), int(qMin<qint64>(2 * last.Size, 1000)),
                       last.Color());
    }
    m_pipeline->probe();
}

void TMF::Timer1Timer()
{
    m_hopCounter = (m_hopCounter + 1) % 250;
    const int a = m_hopCounter;
    int hop = -1;
    if (a < 16)
        hop = EaseStep(0, 60, 15, 0, a);
    else if (a >= 30 && a < 46)
        hop = EaseStep(0, 60, 15, 0, a - 30);
    else if (a >= 60 && a <= 75)
        hop = EaseStep(60, 0, 15, 0, a - 60);
    if (hop >= 0) {
        const int top = LPanel->height() - EmptyImage->height() - hop + 16;
        EmptyImage->move(0, EmptyPanel->mapFrom(LPanel, QPoint(0, top)).y());
    }
    EmptyImage->repaint();
}

void TMF::CheckNameTimerTimer()
{
    TPortInfo *device = Q();
    if (!device || !device->WaitInfo()) {
        CheckNameTimer->stop();
        return;
    }
    if (device->ReadLocked() || m_pipeline->version() != vtVersion1 || device->FDeviceVer == u"1")
        return;
    device->SendAnsiString(">I 0\r\n");
    if (device->FDeviceVer == u"90") {
        const qint64 unixTime = RoundHalfEven((DateTimeNow() - 25569.0) * 86400.0);
        device->SendAnsiString(">UNIX=" + QByteArray::number(unixTime) + "\r\n");
    }
}

// --- Messages from outside -------------------------------------------------------------------

void TMF::InfoExternal(int kind, const QString &text)
{
    switch (kind) {
    case 200:
        FWellcomeFile = text;
        UpdateWellcome();
        break;
    case 201:
        FAdditionFile = text;
        UpdateWellcome();
        break;
    case 202:
        FDeviceFile = text;
        UpdateWellcome();
        break;
    default:
        MainHintShow(kind, text);
    }
}

// --- Commands and the settings page -------------------------------------------------------

void TMF::Commands_Update()
{
    m_commands->Commands_Update(FLanguage);
    btn_Commands->setVisible(m_devices->presentCount() > 0);
}

void TMF::Commands_Exec(const QString &name)
{
    m_commands->Commands_Exec(name);
}

TCommandOutcome TMF::RunCommand(const QString &name)
{
    return m_commands->Commands_Exec(name);
}

void TMF::act_debugExecute()
{
    const bool on = !act_PageFuel->isVisible();
    act_PageFuel->setVisible(on);
    m_commands->SetServiceMode(on);
    MainHintShow(
        2, Tr(on ? QStringLiteral("mes_servicemodeon") : QStringLiteral("mes_servicemodeoff")));
}

void TMF::PanelS3Click()
{
    QString refusal;
    const QString sent = m_commands->Out0Toggle(&refusal);
    if (!sent.isEmpty())
        MainHintShow(1, Tr(sent));
    else if (!refusal.isEmpty())
        MainHintShow(2, Tr(refusal));
}

void TMF::Button7Click()
{
    TPortInfo *device = Q();
    if (!device)
        return;
    m_pipeline->setVersion(vtVersion1);
    device->SendAnsiString(">I 7\r\n");
}

void TMF::ShowProgressText(const QString &text)
{
    ProgressLabel->setText(text);
}

QString TMF::ChooseDumpFile(const QString &proposedName)
{
    return FileDialogs::AskSave(this, FileDialogs::SaveKind::Dump, proposedName);
}

QString TMF::ChooseFirmwareFile()
{
    return FileDialogs::AskOpen(this, FileDialogs::OpenKind::Firmware);
}

// --- Named value routing -------------------------------------------------------------------

namespace {

QString colorText(QRgb color)
{
    return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TBaseClass *TMF::VisualFind(const QWidget *parent, const QString &name) const
{
    return m_router->find(parent, name);
}

bool TMF::VisualSetValue(const QString &name, const Variant &value, const QString &alternate,
                         QRgb color)
{
    bool hit = false;
    if (m_pipeline->version() != vtDetect) {
        if (TPortInfo *device = Q()) {
            const QString folded = foldAsciiCase(name);
            if (folded == u"_deviceid")
                device->SetDeviceName(value.toString());
            else if (folded == u"_devicetype")
                device->SetDeviceVer(value.toString());
            else if (folded == u"_softversion")
                device->SetDeviceSOFT(value.toString());
            else if (folded == u"_deviceimei")
                device->SetDeviceIMEI(value.toString());
        }
        hit = m_router->route(name, value, alternate, color);
    }
    if (Trace::enabled())
        Trace::write({{QStringLiteral("t"), QStringLiteral("value")},
                      {QStringLiteral("ident"), name},
                      {QStringLiteral("text"), value.toString()},
                      {QStringLiteral("color"), colorText(color)},
                      {QStringLiteral("alt"), alternate},
                      {QStringLiteral("hit"), hit}});
    return hit;
}

bool TMF::EnsureDisplayItem(const QString &ident, const QString &section, const QString &newCaption)
{
    return m_router->ensureDisplayItem(ident, section, newCaption);
}

void TMF::SetItemCaption(const QString &ident, const QString &caption)
{
    m_router->setItemCaption(ident, caption);
}

void TMF::SetItemUnits(const QString &ident, const QString &units)
{
    m_router->setItemUnits(ident, units);
}

bool TMF::ClearSensorResults()
{
    return m_router->clearSensorResults();
}

void TMF::AddSensorResult(const QString &ident, const QString &caption)
{
    m_router->addSensorResult(ident, caption);
}

// --- Receive pipeline ---------------------------------------------------------------------------

TReceiveState &TMF::Receive()
{
    return m_pipeline->state();
}

void TMF::ConnectPipeline()
{
    connect(m_pipeline, &ReceivePipeline::versionChanged, this, &TMF::VersionChanged);
    connect(m_pipeline, &ReceivePipeline::hubElected, this, &TMF::act_PageSettingsExecute);
    connect(m_pipeline, &ReceivePipeline::elected, this, [this] {
        MainHintShow(1, Tr(QStringLiteral("mes_devicestart")));
        act_PageInfoExecute();
    });
    connect(m_pipeline, &ReceivePipeline::detectionEnded, this, [this] {
        CheckNameTimer->start();
        CheckNameTimerTimer();
    });
}

void TMF::VersionChanged(TVersionType version, bool differs)
{
    ValueRouter::clearValues(this);
    if (differs)
        m_settings->FSettingsReady = false;
}

void TMF::LocksChanged()
{
    m_settings->PasswordChanged();
}

void TMF::ControlsLoadSettings(const QString &type)
{
    m_settings->ControlsLoadSettings(type);
}

void TMF::SettingsError(int number, const QString &text)
{
    m_settings->SettingsError(number, text);
}

void TMF::SettingsBlock(const QByteArray &image)
{
    m_settings->ApplySettingsBlock(image);
}

void TMF::SettingsReported()
{
    m_settings->NoteSettingsReported();
}

void TMF::SettingsWriteResult(bool saved)
{
    m_settings->WriteAnswered(saved);
}

// --- Update check and welcome page -----------------------------------------------------------

void TMF::RequestDeviceInfo(const TPortInfo &device)
{
    if (!device.DeviceName().isEmpty() && !device.FDeviceVer.isEmpty() &&
        !device.DeviceIMEI().isEmpty() && !device.DeviceSOFT().isEmpty())
        m_update->RequestDeviceInfo(device.DeviceName(), device.FDeviceVer, device.DeviceIMEI(),
                                    device.DeviceSOFT());
}

void TMF::UpdateWellcome()
{
    m_welcomeState =
        UpdateInfo::Evaluate(FWellcomeFile, FAdditionFile, FDeviceFile, FLanguage,
                             Process::BuildDate(), Process::DataFolder(), m_welcomeState);
    if (m_welcomeState.Malformed)
        MainHintShow(2, Tr(QStringLiteral("mes_updatestructure")));
    m_welcome->Show(m_welcomeState, m_update->DownloadedProgram(), FLanguage);
}

void TMF::act_checkUpdateExecute()
{
    UpdateWellcome();
}

void TMF::act_UpdateProExecute()
{
    if (m_welcomeState.Button == UpdateInfo::TWelcomeState::ProgramOffer)
        m_update->UpdateProgram(m_welcomeState.ProgramUrl, m_welcomeState.ProgramSha256);
}

void TMF::act_UpdateModuleExecute()
{
    m_update->UpdateModules(FAdditionFile);
}
