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

// A limit of an integer view: the view's own when it gives a whole number, else the setting's.
Variant viewLimit(const QJsonValue &member, qint64 settingLimit)
{
    if (member.isUndefined())
        return Variant(settingLimit);
    if (member.isDouble() && member.toDouble() == double(member.toInteger()))
        return Variant(member.toInteger());
    return Variant(qint64(qint32(settingLimit)));
}

// The maximum text length of a string view: its setting's length, 255 when it gives none.
Variant textLimit(const QJsonValue &length)
{
    if (length.isDouble())
        return Variant(length.toInteger());
    bool ok = false;
    const qint64 number = length.toString().toLongLong(&ok);
    return Variant(ok ? number : qint64(255));
}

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

QString hubIdent(const char *prefix, int slot, int field)
{
    return QString::fromLatin1(prefix) + QString::number(slot) + u'_' + QString::number(field);
}

} // namespace

TSettingsPage::TSettingsPage(TSettingsPageHost &host, TElementHost &elements, QWidget *window)
    : QObject(window)
    , m_host(host)
    , m_elements(elements)
{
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
    SettingTable.Clear();
    // The errors belonged to the editors just destroyed.
    if (m_errors.Any()) {
        const int shown = m_errors.Current();
        m_errors.Clear();
        m_host.MainHintHide();
        TraceError(shown);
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

    QHash<QString, QList<QJsonObject>> views;
    for (const QJsonValue &view : data->value(u"settingViewList").toArray())
        views[view[u"alias"].toString()].append(view.toObject());
    QHash<QString, QJsonArray> dictionaries;
    for (const QJsonValue &dictionary : data->value(u"settingDictionaryList").toArray()) {
        const QString alias = dictionary[u"settingView"].toString();
        if (!dictionaries.contains(alias))
            dictionaries.insert(alias, dictionary[u"items"].toArray());
    }

    const QJsonArray sections = data->value(u"sectionList").toArray();
    ClearTabs();
    for (const QJsonValue &section : sections) {
        auto *tab = new TTabPanel(PanelT2);
        tab->FDict = section[u"name"].toString();
        tab->SetCaption(Tr(tab->FDict));
        SectionTabs.append(tab);
    }
    for (qsizetype i = 0; i < sections.size(); ++i) {
        auto *column = new TColumnClass(PanelT1, m_elements);
        column->hide();
        column->installEventFilter(this);
        SectionTabs[i]->FWinControl = column;
        m_columns.append(column);
        BuildSection(sections[i].toObject(), column, views, dictionaries);
    }
    m_described = true;
    FinishLoading();
}

void TSettingsPage::BuildSection(const QJsonObject &section, TColumnClass *column,
                                 const QHash<QString, QList<QJsonObject>> &views,
                                 const QHash<QString, QJsonArray> &dictionaries)
{
    for (const QJsonValue &value : section.value(u"subSectionList").toArray()) {
        const QJsonObject subSection = value.toObject();
        auto *block = new TCaptionClass(column->FBody, m_elements);
        block->setProperty("Tag", -1); // a caption of the settings page, re-captioned by FDict
        const QString id = subSection.value(u"id").toString();
        block->AssignIdent(id);
        const QJsonValue name = subSection.value(u"name");
        block->FDict = name.isString() ? name.toString() : id;
        block->AssignCaption(Tr(block->FDict));
        block->AssignIcon(QString());
        for (const QJsonValue &alias : subSection.value(u"settingViewAliasList").toArray()) {
            for (const QJsonObject &view : views.value(alias.toString()))
                BuildEditor(alias.toString(), view, block->FBody, dictionaries);
        }
    }
}

void TSettingsPage::BuildEditor(const QString &alias, const QJsonObject &view, QWidget *block,
                                const QHash<QString, QJsonArray> &dictionaries)
{
    bool complete = false;
    TSetting &row = SettingTable.Append(TSetting::FromView(alias, view, &complete));
    if (!complete)
        return;
    TControlClass *editor = nullptr;
    switch (row.Control) {
    case ControlString: {
        auto *text = new TStringClass(block, m_elements);
        text->FMax = textLimit(view.value(u"setting")[u"length"]);
        editor = text;
        break;
    }
    case ControlInteger: {
        auto *number = new TIntegerClass(block, m_elements);
        number->FMin = viewLimit(view.value(u"min"), row.Min);
        number->FMax = viewLimit(view.value(u"max"), row.Max);
        editor = number;
        break;
    }
    case ControlFlag: {
        auto *flag = new TFlagClass(block, m_elements);
        flag->FBit = row.Bit;
        editor = flag;
        break;
    }
    case ControlList: {
        auto *list = new TListClass(block, m_elements);
        for (const QJsonValue &item : dictionaries.value(alias)) {
            const QJsonValue number = item[u"number"];
            list->AddDicItem(number.isDouble() ? qint32(number.toInteger()) : -1,
                             item[u"name"].toString());
        }
        editor = list;
        break;
    }
    case ControlButton:
        editor = new TButtonClass(block, m_elements);
        break;
    default:
        return;
    }
    row.WinControl = editor;
    editor->AssignIdent(alias);
    editor->SetSetting(row.Number);
    editor->AssignCaption(Tr(row.TextBefore));
    editor->AssignUnits(Tr(row.TextAfter));
    editor->Init();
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
    for (const TSetting &row : SettingTable.Rows()) {
        if (!row.WinControl)
            continue;
        row.WinControl->AssignCaption(Tr(row.TextBefore));
        row.WinControl->AssignUnits(Tr(row.TextAfter));
        row.WinControl->Init();
    }
}

// --- Reading ---------------------------------------------------------------------------------

void TSettingsPage::act_GetCFGExecute()
{
    m_host.RunCommand(QStringLiteral("SettingsGet"));
}

void TSettingsPage::RouteImage(QByteArrayView image, bool fromFile)
{
    TPortInfo *device = m_host.Q();
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        SettingTable.RememberRead(record.number, record.data);
        if (record.number == PasswordNumber && !fromFile && device)
            device->SetDevicePassword(FromAnsi(record.data));
        for (const TSettingValue &value : SettingTable.ValuesOf(record.number, record.data)) {
            if (fromFile && record.number == PasswordNumber &&
                value.Row->VarType == SettingsImage::KindText)
                FConfigPassword = record.data;
            m_host.VisualSetValue(value.Row->Alias, value.Value, QString(), ElementGreen);
        }
    }
}

void TSettingsPage::ApplySettingsBlock(const QByteArray &image)
{
    FSettingsReady = true;
    RouteImage(image, false);
    for (const TSetting &row : SettingTable.Rows()) {
        if (row.WinControl)
            row.WinControl->Colorize();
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

TBaseClass *TSettingsPage::Editor(const QString &alias) const
{
    return AsSettingEditor(m_host.VisualFind(m_host.Window(), alias));
}

TControlClass *TSettingsPage::EditorOf(qint32 number) const
{
    for (const TSetting &row : SettingTable.Rows()) {
        if (row.Number == number && AsSettingEditor(row.WinControl))
            return row.WinControl;
    }
    return nullptr;
}

TApplyResult TSettingsPage::Refuse(int kind, const QString &key)
{
    const QString text = Tr(key);
    m_host.MainHintShow(kind, text);
    return {false, 0, text};
}

TApplyResult TSettingsPage::act_SetCFGExecute()
{
    const QString password = PasswordEdit->text();
    if (password.isEmpty()) {
        PasswordEdit->setFocus();
        return Refuse(0, QStringLiteral("mes_passwordempty"));
    }
    TPortInfo *device = m_host.Q();
    if (!device)
        return {};
    if (device->FDeviceVer == u"250")
        return WriteHub(*device);
    const QByteArray image = ComposeImage();
    if (SettingsImage::parse(image).isEmpty())
        return Refuse(0, QStringLiteral("mes_settingsempty"));
    device->SendAnsiString(WriteCommand(device->DeviceVer(), password, BytesToBase64(image)));
    return {true, 1, QString()};
}

TApplyResult TSettingsPage::WriteHub(TPortInfo &device)
{
    std::array<std::optional<THubMaster>, HubSlots> masters;
    std::array<std::optional<THubSensor>, HubSlots> sensors;
    for (int slot = 1; slot <= HubSlots; ++slot) {
        TBaseClass *address = Editor(hubIdent("master_", slot, 1));
        TBaseClass *network = Editor(hubIdent("master_", slot, 2));
        TBaseClass *type = Editor(hubIdent("master_", slot, 3));
        if (address && network && type)
            masters[slot - 1] =
                THubMaster{address->GetValue().toString(), network->GetValue(), type->GetValue(),
                           address->Changed() || network->Changed() || type->Changed()};
        THubSensor sensor;
        for (int field = 4; field <= 8; ++field) {
            TBaseClass *editor = Editor(hubIdent("sensor_", slot, field));
            if (!editor) {
                sensor.Changed = false;
                break;
            }
            sensor.Values[field - 4] = editor->GetValue();
            sensor.Changed = sensor.Changed || editor->Changed();
            if (field == 8)
                sensors[slot - 1] = sensor;
        }
    }
    const THubWrite write = HubWrite(masters, sensors);
    if (!write.ErrorKey.isEmpty()) {
        const QString text =
            Tr(write.ErrorKey).replace(QStringLiteral("%s"), QString::number(write.ErrorSlot));
        m_host.MainHintShow(0, text);
        return {false, 0, text};
    }
    if (write.Frames.isEmpty())
        return Refuse(2, QStringLiteral("mes_settingsnochange"));
    for (const QByteArray &frame : write.Frames)
        device.SendAnsiString(frame);
    return {true, int(write.Frames.size()), QString()};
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
    const TSettingsAccess access = Access(writeLocked, readLocked, m_errors.Any());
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
    Trace::write({{QStringLiteral("t"), QStringLiteral("error")},
                  {QStringLiteral("number"), m_errors.Any() ? m_errors.Current() : number},
                  {QStringLiteral("text"), m_errors.CurrentText()}});
}

void TSettingsPage::SettingsError(int number, const QString &text)
{
    if (!m_errors.Set(number, text))
        return;
    if (text.isEmpty())
        m_host.MainHintHide();
    if (m_errors.Any())
        m_host.ShowErrorPanel(m_errors.CurrentText());
    TraceError(number);
    PasswordChanged();
}

// --- Files -----------------------------------------------------------------------------------

QByteArray TSettingsPage::ComposeImage() const
{
    return SettingTable.Compose([this](const TSetting &row) -> std::optional<TEditorState> {
        TBaseClass *element = Editor(row.Alias);
        if (!element)
            return std::nullopt;
        const auto *editor = static_cast<TControlClass *>(element);
        return TEditorState{element->GetValue(), editor->FIsSet,
                            element->Kind() == TElementKind::Flag};
    });
}

QString TSettingsPage::ConfigToString() const
{
    return BytesToBase64(ComposeImage());
}

bool TSettingsPage::SaveConfigFile(const QString &path)
{
    QSaveFile file(path);
    const QByteArray text = ConfigToString().toLatin1();
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    m_host.MainHintShow(saved ? 1 : 0, Tr(saved ? QStringLiteral("mes_filesave")
                                                : QStringLiteral("mes_filesaveerror")));
    return saved;
}

bool TSettingsPage::OpenConfigFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_fileopenerror")));
        return false;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const auto image =
        QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!image || !SettingsImage::headerIsValid(*image)) {
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_filedataerror")));
        return false;
    }
    RouteImage(*image, true);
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
