#include "settings/SettingsPage.h"

#include "core/MyTypes.h"
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsPageHost.h"
#include "ui/Elements.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QSaveFile>
#include <QScrollArea>
#include <QVariantAnimation>

using namespace Form;
using namespace SettingsExchange;

namespace {

constexpr int PasswordNumber = 5;
constexpr int PasswordLength = 6;
constexpr int ToolsHeight = 47;
constexpr int ToolsSlideMs = 225; // 15 steps of 15 ms
constexpr int LeftColumnMinimum = 300;
constexpr int TabHeight = 48;
const QString FactoryPassword = QStringLiteral("470913");

// A frameless area that scrolls `content` up and down, as wide as itself.
QScrollArea *scrollBox(const QString &name, QWidget *parent, QWidget *content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

TSettingsPage::TSettingsPage(TSettingsPageHost &host, TElementHost &elements, QWidget *window)
    : QObject(window)
    , m_host(host)
    , m_elements(elements)
    , m_model(new SettingsModel(this))
{
    connect(m_model, &SettingsModel::devicePasswordRead, this, [this](const QByteArray &password) {
        if (TPortInfo *device = m_host.Q())
            device->SetDevicePassword(FromAnsi(password));
    });
    act_OpenCFG = CreateAction("act_OpenCFG", -1);
    act_SaveCFG = CreateAction("act_SaveCFG", -1);
    act_GetCFG = CreateAction("act_GetCFG", 0);
    act_SetCFG = CreateAction("act_SetCFG", 0);
    connect(act_OpenCFG, &QAction::triggered, this, &TSettingsPage::act_OpenCFGExecute);
    connect(act_SaveCFG, &QAction::triggered, this, &TSettingsPage::act_SaveCFGExecute);
    connect(act_GetCFG, &QAction::triggered, this, &TSettingsPage::act_GetCFGExecute);
    connect(act_SetCFG, &QAction::triggered, this, [this] { act_SetCFGExecute(); });
    for (QAction *disabled : {act_OpenCFG, act_SaveCFG, act_SetCFG})
        disabled->setEnabled(false);
    for (QAction *action : Actions())
        connect(action, &QAction::changed, this, &TSettingsPage::TraceActions);
    CreateForm(window);
}

TSettingsPage::~TSettingsPage() = default;

QList<QAction *> TSettingsPage::Actions() const
{
    return {act_OpenCFG, act_SaveCFG, act_GetCFG, act_SetCFG};
}

QList<TSpeedButton *> TSettingsPage::ToolButtons() const
{
    return {btnOpen, btnSave, btnGet, btnSet};
}

QAction *TSettingsPage::CreateAction(const char *name, int tag)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("Tag", tag);
    return action;
}

QString TSettingsPage::Tr(const QString &key) const
{
    return Translate(m_host.Language(), key);
}

// --- Form ------------------------------------------------------------------------------------

TSpeedButton *TSettingsPage::CreateToolButton(const QString &name, QAction *action)
{
    auto *button = new TSpeedButton(name, SettingsToolsPanel);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(ToolsHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setEnabled(action->isEnabled());
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

void TSettingsPage::CreateForm(QWidget *window)
{
    SettingsPanel = panel(QStringLiteral("SettingsPanel"), window);
    SettingsPanel->setAutoFillBackground(false);
    SettingsPanel->installEventFilter(this);
    auto *layout = bare(new QHBoxLayout(SettingsPanel));
    layout->setSpacing(8);

    PanelT0 = panel(QStringLiteral("PanelT0"), SettingsPanel);
    PanelT0->setFixedWidth(LeftColumnMinimum);
    auto *left = bare(new QVBoxLayout(PanelT0));
    // Many tabs scroll rather than run under the password box on a small screen.
    auto *strip = new QWidget;
    auto *stripLayout = bare(new QVBoxLayout(strip));
    PanelT2 = panel(QStringLiteral("PanelT2"), strip);
    PanelT2->setAutoFillBackground(false);
    PanelT2->setFixedHeight(0);
    PanelT2->installEventFilter(this);
    stripLayout->addWidget(PanelT2);
    stripLayout->addStretch(1);
    QScrollArea *tabs = scrollBox(QStringLiteral("TabsScrollBox"), PanelT0, strip);
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    left->addWidget(tabs, 1);

    SettingsPasswordPanel = panel(QStringLiteral("SettingsPasswordPanel"), PanelT0);
    SettingsPasswordPanel->setAutoFillBackground(false);
    auto *password = bare(new QVBoxLayout(SettingsPasswordPanel), 8);
    password->setSpacing(4);
    password->addWidget(label(QStringLiteral("Label_Password"), SettingsPasswordPanel));
    PasswordEdit = new QLineEdit(FactoryPassword, SettingsPasswordPanel);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEnabled(false);
    connect(PasswordEdit, &QLineEdit::textChanged, this, &TSettingsPage::PasswordEditChange);
    password->addWidget(PasswordEdit);
    left->addWidget(SettingsPasswordPanel);

    SettingsToolsPanel = fixedHeight(panel(QStringLiteral("SettingsToolsPanel"), PanelT0), 1);
    SettingsToolsPanel->setAutoFillBackground(false);
    auto *tools = bare(new QHBoxLayout(SettingsToolsPanel));
    btnOpen = CreateToolButton(QStringLiteral("btnOpen"), act_OpenCFG);
    btnSave = CreateToolButton(QStringLiteral("btnSave"), act_SaveCFG);
    btnGet = CreateToolButton(QStringLiteral("btnGet"), act_GetCFG);
    btnSet = CreateToolButton(QStringLiteral("btnSet"), act_SetCFG);
    for (QWidget *button : ToolButtons())
        tools->addWidget(button);
    left->addWidget(SettingsToolsPanel);
    layout->addWidget(PanelT0);

    auto *right = new QWidget(SettingsPanel);
    auto *rightLayout = bare(new QVBoxLayout(right));
    PanelT1 = new QWidget;
    PanelT1->setObjectName(QStringLiteral("PanelT1"));
    PanelT1->installEventFilter(this);
    T1ScrollBox = scrollBox(QStringLiteral("T1ScrollBox"), right, PanelT1);
    LockedPanel = panel(QStringLiteral("LockedPanel"), right);
    LockedPanel->setAutoFillBackground(false);
    auto *locked = bare(new QVBoxLayout(LockedPanel), 24);
    auto *lockedText = label(QStringLiteral("mes_locked"), LockedPanel);
    lockedText->setWordWrap(true);
    lockedText->setAlignment(Qt::AlignCenter);
    locked->addWidget(lockedText);
    LockedPanel->hide();
    rightLayout->addWidget(T1ScrollBox);
    rightLayout->addWidget(LockedPanel);
    layout->addWidget(right, 1);

    m_toolsSlide = new QVariantAnimation(this);
    m_toolsSlide->setDuration(ToolsSlideMs);
    m_toolsSlide->setEasingCurve(QEasingCurve::InOutSine); // the full cosine ease
    connect(m_toolsSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &height) { SettingsToolsPanel->setFixedHeight(height.toInt()); });
}

bool TSettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == SettingsPanel && type == QEvent::Resize) {
        SettingsPanelResize();
    } else if (watched == PanelT1 && type == QEvent::Resize) {
        LayOutColumns();
    } else if (watched == PanelT2 && type == QEvent::Resize) {
        for (TTabPanel *tab : std::as_const(SectionTabs))
            tab->setGeometry(0, TabHeight * tab->FIndex, PanelT2->width(), TabHeight);
    } else if (type == QEvent::Resize || type == QEvent::Show) {
        // The page scrolls over the column on show, however tall it grows.
        auto *column = qobject_cast<TColumnClass *>(watched);
        if (column && column->isVisible() && m_columns.contains(column))
            FitToColumn(column->height());
    }
    return QObject::eventFilter(watched, event);
}

void TSettingsPage::SettingsPanelResize()
{
    PanelT0->setFixedWidth(qMax(LeftColumnMinimum, SettingsPanel->width() / 3));
}

void TSettingsPage::LayOutColumns()
{
    const int width = PanelT1->width();
    for (TColumnClass *column : std::as_const(m_columns)) {
        if (column && column->width() != width)
            column->setGeometry(0, 0, width, column->FullHeight());
    }
}

void TSettingsPage::FitToColumn(int height)
{
    // As tall as the column on show, or as the view when the column is shorter: a shorter
    // column must not leave the taller one's scroll range behind.
    PanelT1->setMinimumHeight(height);
    const int view = static_cast<QScrollArea *>(T1ScrollBox)->viewport()->height();
    PanelT1->resize(PanelT1->width(), qMax(height, view));
}

void TSettingsPage::SlideToolsPanel(int height)
{
    if (m_toolsSlide->state() == QAbstractAnimation::Running) {
        if (m_toolsSlide->endValue().toInt() == height)
            return;
        m_toolsSlide->stop();
    } else if (SettingsToolsPanel->height() == height) {
        return;
    }
    m_toolsSlide->setStartValue(SettingsToolsPanel->height());
    m_toolsSlide->setEndValue(height);
    m_toolsSlide->start();
}

// --- Building --------------------------------------------------------------------------------

void TSettingsPage::ClearTabs()
{
    destroyChildren(PanelT2);
    SectionTabs.clear();
    PanelT2->setFixedHeight(0);
}

void TSettingsPage::ControlsLoadSettings(const QString &type)
{
    FCanShowSettings = false;
    m_described = false;
    destroyChildren(PanelT1);
    m_columns.clear();
    m_editors.clear();
    // The errors belonged to the editors just destroyed.
    const bool hadErrors = m_model->errors().Any();
    const int shownError = m_model->errors().Current();
    m_model->clear();
    if (hadErrors) {
        m_host.MainHintHide();
        TraceError(shownError);
    }
    PasswordEdit->setEnabled(false);
    for (QAction *action : {act_SetCFG, act_OpenCFG, act_SaveCFG})
        action->setEnabled(false);
    if (type.isEmpty()) {
        ClearTabs();
        return;
    }

    const TPortInfo *device = m_host.Q();
    const bool readLocked = device && device->ReadLocked();
    LockedPanel->setVisible(readLocked);
    T1ScrollBox->setVisible(!readLocked);

    const std::optional<QJsonObject> data =
        SettingsDescription::Choose(type, Process::DataFolder(), Process::BuildDate());
    if (!data) {
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_settingsnoversion")) + u' ' + type);
        ClearTabs();
        return;
    }
    if (std::optional<QList<TModuleTranslation>> texts = SettingsDescription::Translations(*data))
        ModuleTranslations.setRows(std::move(*texts));

    m_model->load(*data);
    m_editors.resize(m_model->rowCount());
    ClearTabs();
    for (const SettingsModel::Section &section : m_model->sections()) {
        auto *tab = new TTabPanel(PanelT2);
        tab->FDict = section.CaptionKey;
        tab->SetCaption(Tr(tab->FDict));
        SectionTabs.append(tab);
    }
    for (qsizetype i = 0; i < m_model->sections().size(); ++i) {
        auto *column = new TColumnClass(PanelT1, m_elements);
        column->hide();
        column->installEventFilter(this);
        SectionTabs[i]->FWinControl = column;
        m_columns.append(column);
        for (const SettingsModel::Block &block : m_model->sections()[i].Blocks)
            BuildBlock(block, column);
    }
    m_described = true;
    FinishLoading();
}

void TSettingsPage::BuildBlock(const SettingsModel::Block &block, TColumnClass *column)
{
    auto *caption = new TCaptionClass(column->FBody, m_elements);
    caption->setProperty("Tag", -1); // a caption of the settings page, re-captioned by FDict
    caption->AssignIdent(block.Ident);
    caption->FDict = block.CaptionKey;
    caption->AssignCaption(Tr(caption->FDict));
    caption->AssignIcon(QString());
    for (int row : block.Rows)
        BuildEditor(row, caption->FBody);
}

void TSettingsPage::BuildEditor(int index, QWidget *block)
{
    const TSetting &row = m_model->row(index);
    if (!row.Complete)
        return;
    TControlClass *editor = nullptr;
    switch (row.Control) {
    case ControlString:
        editor = new TStringClass(block, m_elements);
        break;
    case ControlInteger:
        editor = new TIntegerClass(block, m_elements);
        break;
    case ControlFlag:
        editor = new TFlagClass(block, m_elements);
        editor->FBit = row.Bit;
        break;
    case ControlList:
        editor = new TListClass(block, m_elements);
        for (const TSettingChoice &choice : row.Choices)
            editor->AddDicItem(choice.Number, choice.Key);
        break;
    case ControlButton:
        editor = new TButtonClass(block, m_elements);
        break;
    default:
        return;
    }
    editor->FMin = row.EditMin;
    editor->FMax = row.EditMax;
    m_editors[index] = editor;
    editor->AssignIdent(row.Alias);
    editor->SetSetting(row.Number);
    editor->AssignCaption(Tr(row.TextBefore));
    editor->AssignUnits(Tr(row.TextAfter));
    editor->Init();
    if (row.HoldsValue())
        editor->Bind(*m_model, index);
}

void TSettingsPage::FinishLoading()
{
    PasswordEdit->setEnabled(true);
    PasswordEditChange();
    m_host.RunCommand(QStringLiteral("SettingsGet"));
    LayOutColumns();
    if (!SectionTabs.isEmpty())
        SectionTabs.first()->AssignChecked(true);
    FCanShowSettings = true;
    Q_EMIT Loaded();
}

void TSettingsPage::Retranslate()
{
    for (TTabPanel *tab : std::as_const(SectionTabs))
        tab->SetCaption(Tr(tab->FDict));
    for (int i = 0; i < m_editors.size(); ++i) {
        TControlClass *editor = m_editors[i];
        if (!editor)
            continue;
        editor->AssignCaption(Tr(m_model->row(i).TextBefore));
        editor->AssignUnits(Tr(m_model->row(i).TextAfter));
        editor->Init();
    }
}

// --- Reading ---------------------------------------------------------------------------------

void TSettingsPage::act_GetCFGExecute()
{
    m_host.RunCommand(QStringLiteral("SettingsGet"));
}

void TSettingsPage::RouteImage(QByteArrayView image, SettingsModel::Source source)
{
    m_model->readImage(image, source, [this](const TSettingValue &value) {
        m_host.VisualSetValue(value.Row->Alias, value.Value, QString(), ElementGreen);
    });
}

void TSettingsPage::ApplySettingsBlock(const QByteArray &image)
{
    FSettingsReady = true;
    RouteImage(image, SettingsModel::Source::Device);
    for (TControlClass *editor : std::as_const(m_editors)) {
        if (editor)
            editor->Colorize();
    }
    if (TPortInfo *device = m_host.Q())
        device->SetHaveSettings(true);
    Q_EMIT SettingsReported();
}

void TSettingsPage::ShowSettingsAccess(bool haveSettings)
{
    LockedPanel->setVisible(!haveSettings);
    T1ScrollBox->setVisible(haveSettings);
}

// --- Writing ---------------------------------------------------------------------------------

TControlClass *TSettingsPage::EditorOf(qint32 number) const
{
    for (int i = 0; i < m_editors.size(); ++i) {
        if (m_model->row(i).Number == number && AsSettingEditor(m_editors[i]))
            return m_editors[i];
    }
    return nullptr;
}

TApplyResult TSettingsPage::act_SetCFGExecute()
{
    const QString password = PasswordEdit->text();
    TPortInfo *device = m_host.Q();
    if (password.isEmpty())
        PasswordEdit->setFocus();
    else if (!device)
        return {};
    const SettingsModel::ApplyPlan plan =
        m_model->applyPlan(device ? device->DeviceVer() : QString(), password);
    if (!plan.RefusalKey.isEmpty()) {
        QString text = Tr(plan.RefusalKey);
        if (plan.RefusalSlot != 0)
            text.replace(QStringLiteral("%s"), QString::number(plan.RefusalSlot));
        m_host.MainHintShow(plan.RefusalKind, text);
        return {false, 0, text};
    }
    for (const QByteArray &line : plan.Lines)
        device->SendAnsiString(line);
    return {true, int(plan.Lines.size()), QString()};
}

void TSettingsPage::PasswordEditChange()
{
    if (TPortInfo *device = m_host.Q()) {
        const QString password = PasswordEdit->text();
        device->SetUserPassword(password);
        if (device->ReadLocked() && password.size() == PasswordLength)
            device->SendAnsiString(ToAnsi(password + QStringLiteral("\r\n")));
    }
    PasswordChanged();
}

void TSettingsPage::PasswordChanged()
{
    const TPortInfo *device = m_host.Q();
    const bool writeLocked = device && device->WriteLocked();
    const bool readLocked = device && device->ReadLocked();
    const TSettingsAccess access = m_model->access(writeLocked, readLocked);
    SettingsPasswordPanel->setVisible(access.PasswordPanel);
    act_SetCFG->setEnabled(m_described && access.Apply);
    act_OpenCFG->setEnabled(m_described && access.Open);
    act_SaveCFG->setEnabled(m_described && access.Save);
    SettingsToolsPanel->setVisible(access.Tools);
    PanelT1->setEnabled(access.EditorsOn);
    SlideToolsPanel(readLocked ? 1 : ToolsHeight);
    if (auto *password = qobject_cast<TStringClass *>(EditorOf(PasswordNumber));
        password && password->Kind() == TElementKind::String) {
        password->Edit()->setEchoMode(access.MaskPassword ? QLineEdit::Password
                                                          : QLineEdit::Normal);
    }
    const QString locks = QStringLiteral("%1%2").arg(readLocked).arg(writeLocked);
    if (locks != m_tracedLocks) {
        m_tracedLocks = locks;
        Trace::write({{QStringLiteral("t"), QStringLiteral("locks")},
                      {QStringLiteral("read"), readLocked},
                      {QStringLiteral("write"), writeLocked}});
    }
}

void TSettingsPage::TraceActions()
{
    const QString state = QStringLiteral("%1%2%3%4")
                              .arg(act_SetCFG->isEnabled())
                              .arg(act_OpenCFG->isEnabled())
                              .arg(act_SaveCFG->isEnabled())
                              .arg(act_GetCFG->isEnabled());
    if (state == m_tracedActions)
        return;
    m_tracedActions = state;
    Trace::write({{QStringLiteral("t"), QStringLiteral("actions")},
                  {QStringLiteral("apply"), act_SetCFG->isEnabled()},
                  {QStringLiteral("open"), act_OpenCFG->isEnabled()},
                  {QStringLiteral("save"), act_SaveCFG->isEnabled()},
                  {QStringLiteral("get"), act_GetCFG->isEnabled()}});
}

void TSettingsPage::TraceError(int number)
{
    const TSettingsErrors &errors = m_model->errors();
    Trace::write({{QStringLiteral("t"), QStringLiteral("error")},
                  {QStringLiteral("number"), errors.Any() ? errors.Current() : number},
                  {QStringLiteral("text"), errors.CurrentText()}});
}

void TSettingsPage::SettingsError(int number, const QString &text)
{
    if (!m_model->setError(number, text))
        return;
    if (text.isEmpty())
        m_host.MainHintHide();
    if (m_model->errors().Any())
        m_host.ShowErrorPanel(m_model->errors().CurrentText());
    TraceError(number);
    PasswordChanged();
}

// --- Files -----------------------------------------------------------------------------------

bool TSettingsPage::SaveConfigFile(const QString &path)
{
    const bool saved = m_model->saveConfig(path);
    m_host.MainHintShow(saved ? 1 : 0, Tr(saved ? QStringLiteral("mes_filesave")
                                                : QStringLiteral("mes_filesaveerror")));
    return saved;
}

bool TSettingsPage::OpenConfigFile(const QString &path)
{
    SettingsModel::FileError error = SettingsModel::FileError::None;
    const std::optional<QByteArray> image = SettingsModel::readConfig(path, &error);
    if (!image) {
        m_host.MainHintShow(0, Tr(error == SettingsModel::FileError::Unreadable
                                      ? QStringLiteral("mes_fileopenerror")
                                      : QStringLiteral("mes_filedataerror")));
        return false;
    }
    RouteImage(*image, SettingsModel::Source::File);
    m_host.MainHintShow(1, Tr(QStringLiteral("mes_fileopen")));
    return true;
}

void TSettingsPage::act_SaveCFGExecute()
{
    const TPortInfo *device = m_host.Q();
    const QString name = device && !device->DeviceName().isEmpty() ? device->DeviceName()
                                                                   : QStringLiteral("settings");
    const QString path = FileDialogs::AskSave(m_host.Window(), FileDialogs::SaveKind::Configuration,
                                              name + QStringLiteral(".cfg"));
    if (!path.isEmpty())
        SaveConfigFile(path);
}

void TSettingsPage::act_OpenCFGExecute()
{
    const QString path =
        FileDialogs::AskOpen(m_host.Window(), FileDialogs::OpenKind::Configuration);
    if (!path.isEmpty())
        OpenConfigFile(path);
}
