/*
 * Lets a user read, edit, compare and write a device's settings. build() loads a description into
 * the model and creates tabs and editors, in steps when it is large; finishBuilding then asks the
 * device for its values. Images pass through routeImage to the host, while the model's signals
 * bring change marks and errors back to the page. A write runs through confirmApply, applySettings
 * and writeAnswered. m_described is true only once the editors are complete, and applyLocks keeps
 * the file and write actions off until then.
 */
#include "settings/SettingsPage.h"

#include "core/Common.h"
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "settings/ChangesDialog.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsBackup.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsFinder.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsPageHost.h"
#include "settings/SettingsWriteTracker.h"
#include "ui/Elements.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <utility>

using namespace Form;
using namespace SettingsExchange;

namespace {

constexpr int PasswordNumber = 5;
constexpr int PasswordLength = 6;
constexpr int ToolsHeight = 47;
constexpr int ToolsSlideMs = 225; // 15 steps of 15 ms
// The tab list's width: a third of the page unless the user dragged it, never so wide that the
// editors are left less than EditorsMinimum.
constexpr int TabListMinimum = 180;
constexpr int TabListDefaultMaximum = 420;
constexpr int EditorsMinimum = 320;
const QString TabListWidthKey = QStringLiteral("settingsPage/tabListWidth");
// Below this the header puts its buttons under the find box.
constexpr int FindBoxMinimum = 220;
constexpr int TabHeight = 48;
const QString FactoryPassword = QStringLiteral("470913");
// A page of more setting views than twice the largest real type's is built in steps, each
// the longest the page builds before the window may answer again.
constexpr int BuiltAtOnceRows = 500;
constexpr qint64 BuildStepMs = 20;
// How long a settings read is taken to be on its way before it is asked again.
constexpr qint64 ReadAnswerMs = 10000;

// A frameless area that scrolls `content` up and down, as wide as itself.
QScrollArea *scrollBox(const QString &name, QWidget *parent, QWidget *content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so it needs no horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns the content's background filling on, so turning it off has to come after
    // that call.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

SettingsPage::SettingsPage(SettingsPageHost &host, ElementHost &elements, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_elements(elements)
    , m_model(new SettingsModel(this))
    , m_write(new SettingsWriteTracker(*m_model, this))
{
    connect(&host.context(), &WindowContext::languageChanged, this, &SettingsPage::retranslate);
    connect(&host.context(), &WindowContext::themeChanged, this, &SettingsPage::applyTheme);
    // Only a device's password record gets here, since the model does not emit this signal for a
    // file. The device object then holds the password decoded from the record's bytes.
    connect(m_model, &SettingsModel::devicePasswordRead, this, [this](const QByteArray &password) {
        if (Device *device = m_host.currentDevice())
            device->setDevicePassword(fromAnsi(password));
    });
    m_openAction = createAction("act_OpenCFG");
    m_saveAction = createAction("act_SaveCFG");
    m_readAction = createAction("act_GetCFG");
    m_applyAction = createAction("act_SetCFG");
    m_compareAction = createAction("act_CompareCFG");
    m_exportAction = createAction("act_ExportCFG");
    m_historyAction = createAction("act_HistoryCFG");
    // Its button in the header starts hidden too and follows the action's visibility.
    m_historyAction->setVisible(false);
    connect(m_openAction, &QAction::triggered, this, &SettingsPage::openSettingsFile);
    connect(m_saveAction, &QAction::triggered, this, &SettingsPage::saveSettingsFile);
    connect(m_readAction, &QAction::triggered, this, &SettingsPage::readSettings);
    connect(m_applyAction, &QAction::triggered, this, &SettingsPage::confirmApply);
    connect(m_compareAction, &QAction::triggered, this, &SettingsPage::compareWithChosenFile);
    connect(m_exportAction, &QAction::triggered, this, &SettingsPage::exportSettingsFile);
    connect(m_model, &SettingsModel::valuesChanged, this, &SettingsPage::queueChangeMarks);
    connect(m_model, &SettingsModel::errorChanged, this, &SettingsPage::showSettingsError);
    connect(m_write, &SettingsWriteTracker::verified, this,
            [this](bool same, const QString &detail) {
                m_host.context().showHint(same ? HintKind::Success : HintKind::Alarm, detail);
                Q_EMIT writeVerified(same, detail);
            });
    // The model has already stored the mirrored value, and only the editor on the other tab still
    // has to show it. A row without an editor gives null here.
    connect(m_model, &SettingsModel::valueMirrored, this, [this](int row) {
        if (SettingEditor *editor = m_editors.value(row))
            editor->showValue(m_model->value(row));
    });
    // m_readAction is left out, here and in build(): settings can be asked for while the page
    // holds none.
    for (QAction *disabled : {m_openAction, m_saveAction, m_applyAction, m_compareAction,
                              m_exportAction, m_historyAction})
        disabled->setEnabled(false);
    // Connected after the disabling above, which therefore writes no trace line.
    for (QAction *action : toolActions())
        connect(action, &QAction::changed, this, &SettingsPage::traceActions);
    createForm();
}

SettingsPage::~SettingsPage() = default;

QList<QAction *> SettingsPage::toolActions() const
{
    return {m_openAction, m_saveAction, m_readAction, m_applyAction};
}

QList<SpeedButton *> SettingsPage::toolButtons() const
{
    return {m_openButton, m_saveButton, m_readButton, m_applyButton};
}

QAction *SettingsPage::createAction(const char *name)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QString SettingsPage::translated(const QString &key) const
{
    return translate(m_host.context().language(), key);
}

// --- Form ------------------------------------------------------------------------------------

SpeedButton *SettingsPage::createToolButton(const QString &name, QAction *action)
{
    auto *button = new SpeedButton(name, m_toolsPanel);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(ToolsHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action is the one place where the state is set. The button copies it now and again after
    // each change, and the connection ends with the button.
    button->setEnabled(action->isEnabled());
    button->runAction(action);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

void SettingsPage::createForm()
{
    setObjectName(QStringLiteral("SettingsPanel"));
    auto *layout = bare(new QHBoxLayout(this));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("SettingsSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(8);
    layout->addWidget(m_splitter);

    m_leftColumn = panel(QStringLiteral("PanelT0"), m_splitter);
    m_leftColumn->setMinimumWidth(TabListMinimum);
    auto *left = bare(new QVBoxLayout(m_leftColumn));
    // Many tabs scroll rather than run under the password box on a small screen.
    auto *strip = new QWidget;
    auto *stripLayout = bare(new QVBoxLayout(strip));
    m_tabStrip = panel(QStringLiteral("PanelT2"), strip);
    m_tabStrip->setAutoFillBackground(false);
    // Without tabs the strip takes no height. The tabs are in no layout: eventFilter places them
    // by index whenever the strip is resized.
    m_tabStrip->setFixedHeight(0);
    m_tabStrip->installEventFilter(this);
    stripLayout->addWidget(m_tabStrip);
    stripLayout->addStretch(1);
    QScrollArea *tabs = scrollBox(QStringLiteral("TabsScrollBox"), m_leftColumn, strip);
    // Ignored vertically, so that a long list of tabs claims no height of its own; the stretch
    // gives it what the password box and the tools leave.
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    left->addWidget(tabs, 1);

    m_passwordPanel = panel(QStringLiteral("SettingsPasswordPanel"), m_leftColumn);
    m_passwordPanel->setAutoFillBackground(false);
    auto *password = bare(new QVBoxLayout(m_passwordPanel), 8);
    password->setSpacing(4);
    password->addWidget(captioned(label(QStringLiteral("Label_Password"), m_passwordPanel),
                                  m_host.context(), QStringLiteral("Password")));
    // The preset text is in place before textChanged is connected. passwordEdited runs applyLocks,
    // which uses panels that are created further down.
    m_passwordEdit = new QLineEdit(FactoryPassword, m_passwordPanel);
    m_passwordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    m_passwordEdit->setEnabled(false);
    connect(m_passwordEdit, &QLineEdit::textChanged, this, &SettingsPage::passwordEdited);
    password->addWidget(m_passwordEdit);
    left->addWidget(m_passwordPanel);

    // The tools start one pixel high, the same height to which applyLocks slides them for a
    // read-locked device.
    m_toolsPanel = fixedHeight(panel(QStringLiteral("SettingsToolsPanel"), m_leftColumn), 1);
    m_toolsPanel->setAutoFillBackground(false);
    auto *tools = bare(new QHBoxLayout(m_toolsPanel));
    m_openButton = createToolButton(QStringLiteral("btnOpen"), m_openAction);
    m_saveButton = createToolButton(QStringLiteral("btnSave"), m_saveAction);
    m_readButton = createToolButton(QStringLiteral("btnGet"), m_readAction);
    m_applyButton = createToolButton(QStringLiteral("btnSet"), m_applyAction);
    for (QWidget *button : toolButtons())
        tools->addWidget(button);
    left->addWidget(m_toolsPanel);
    m_splitter->addWidget(m_leftColumn);

    auto *right = new QWidget(m_splitter);
    right->setMinimumWidth(EditorsMinimum);
    auto *rightLayout = bare(new QVBoxLayout(right));
    // Created without a parent: the scroll area takes ownership of it in setWidget.
    m_columnsPanel = new QWidget;
    m_columnsPanel->setObjectName(QStringLiteral("PanelT1"));
    m_columnsPanel->installEventFilter(this);
    m_scrollBox = scrollBox(QStringLiteral("T1ScrollBox"), right, m_columnsPanel);
    m_lockedPanel = panel(QStringLiteral("LockedPanel"), right);
    m_lockedPanel->setAutoFillBackground(false);
    auto *locked = bare(new QVBoxLayout(m_lockedPanel), 24);
    auto *lockedText = captioned(label(QStringLiteral("Label_locked"), m_lockedPanel),
                                 m_host.context(), QStringLiteral("locked"));
    lockedText->setWordWrap(true);
    lockedText->setAlignment(Qt::AlignCenter);
    locked->addWidget(lockedText);
    // This panel and the scroll box take turns in the same place: build() and showSettingsAccess
    // show the one and hide the other.
    m_lockedPanel->hide();
    rightLayout->addWidget(createRestoreBar(right));
    rightLayout->addWidget(createHeader(right));
    rightLayout->addWidget(m_scrollBox, 1);
    rightLayout->addWidget(m_lockedPanel);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);
    // A missing key reads as 0 and, like any width below TabListMinimum, is not taken.
    const int kept = QSettings().value(TabListWidthKey).toInt();
    if (kept >= TabListMinimum)
        m_tabListWidth = kept;
    // Dragging the handle emits this signal and setSizes in fitTabList does not, so only a width
    // the user chose is stored.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        m_tabListWidth = m_leftColumn->width();
        QSettings().setValue(TabListWidthKey, m_tabListWidth);
    });

    m_toolsSlide = new QVariantAnimation(this);
    m_toolsSlide->setDuration(ToolsSlideMs);
    m_toolsSlide->setEasingCurve(QEasingCurve::InOutSine); // the full cosine ease
    connect(m_toolsSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &height) { m_toolsPanel->setFixedHeight(height.toInt()); });
}

QWidget *SettingsPage::createRestoreBar(QWidget *parent)
{
    m_restoreBar = new QWidget(parent);
    m_restoreBar->setObjectName(QStringLiteral("RestoreBar"));
    m_restoreBar->setAutoFillBackground(true);
    // applyTheme leaves this bar alone, so its background and its text colours are set together
    // here to stay readable in any theme.
    QPalette pal = m_restoreBar->palette();
    pal.setColor(QPalette::Window, QColor(ElementAmber));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    m_restoreBar->setPalette(pal);
    auto *layout = bare(new QHBoxLayout(m_restoreBar), 6);
    m_restoreText = new QLabel(m_restoreBar);
    m_restoreText->setObjectName(QStringLiteral("RestoreText"));
    m_restoreText->setTextFormat(Qt::PlainText);
    layout->addWidget(m_restoreText, 1);
    // retranslateHeader finds these buttons by name, as "btn" followed by the key of their text,
    // so the names and the keys must stay in step.
    for (const auto &[name, act] :
         {std::pair(QStringLiteral("btnRestore"), &SettingsPage::restoreKeptEdits),
          std::pair(QStringLiteral("btnDiscard"), &SettingsPage::discardKeptEdits)}) {
        QToolButton *button = flatButton(name, m_restoreBar);
        connect(button, &QToolButton::clicked, this, act);
        layout->addWidget(button);
    }
    m_restoreBar->hide();
    return m_restoreBar;
}

QWidget *SettingsPage::createHeader(QWidget *parent)
{
    m_header = new QWidget(parent);
    m_header->setObjectName(QStringLiteral("SettingsHeader"));
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_header->installEventFilter(this);
    m_headerLayout = bare(new QBoxLayout(QBoxLayout::LeftToRight, m_header));
    m_headerLayout->setContentsMargins(0, 4, 4, 6);
    m_headerLayout->setSpacing(6);
    m_finder = new SettingsFinder(this, m_header);
    m_finder->setMinimumWidth(FindBoxMinimum);
    connect(m_finder, &SettingsFinder::rowChosen, this, &SettingsPage::showRow);
    m_headerLayout->addWidget(m_finder, 1);
    m_headerTools = new QWidget(m_header);
    auto *tools = bare(new QHBoxLayout(m_headerTools));
    tools->setSpacing(6);
    const auto button = [this, tools](const QString &name, QAction *action) {
        auto *tool = new QToolButton(m_headerTools);
        tool->setObjectName(name);
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(tool);
        return tool;
    };
    m_readBackBox = new QCheckBox(m_headerTools);
    m_readBackBox->setObjectName(QStringLiteral("ReadBackBox"));
    tools->addWidget(m_readBackBox);
    QToolButton *history = button(QStringLiteral("btnHistory"), m_historyAction);
    history->hide();
    // A default action hands the button its text and its enabled state but not its visibility,
    // which is tied by hand here.
    connect(m_historyAction, &QAction::visibleChanged, history,
            [this, history] { history->setVisible(m_historyAction->isVisible()); });
    m_compareButton = button(QStringLiteral("btnCompare"), m_compareAction);
    m_exportButton = button(QStringLiteral("btnExport"), m_exportAction);
    tools->addStretch(1);
    m_headerLayout->addWidget(m_headerTools);
    return m_header;
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A LayoutRequest arrives when the buttons' texts change their width, as after a change of
    // language, without any resize of the header.
    if (watched == m_header && (type == QEvent::Resize || type == QEvent::LayoutRequest)) {
        fitHeader();
    } else if (watched == m_columnsPanel && type == QEvent::Resize) {
        layOutColumns();
    } else if (watched == m_tabStrip && type == QEvent::Resize) {
        // Tab n starts at 48 * n pixels: the third, with index 2, at 96. Each is as wide as the
        // strip.
        for (SectionTab *tab : std::as_const(m_tabs))
            tab->setGeometry(0, TabHeight * tab->index(), m_tabStrip->width(), TabHeight);
    } else if (type == QEvent::Resize || type == QEvent::Show) {
        // The page scrolls over the column on show, however tall it grows.
        auto *column = qobject_cast<Column *>(watched);
        // A hidden column may be resized as well, by layOutColumns, and must not set the height of
        // the scrolled area.
        if (column && column->isVisible() && m_columns.contains(column)) {
            fitToColumn(column->height());
            if (type == QEvent::Show)
                m_finder->dismiss(); // another tab
        }
    }
    // The events are only observed here; the watched widget still gets them.
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTabList();
}

void SettingsPage::hideEvent(QHideEvent *event)
{
    m_finder->dismiss();
    QWidget::hideEvent(event);
}

void SettingsPage::fitTabList()
{
    // At a width of 900 with nothing chosen, a third is 300 and the room beside the 8-pixel handle
    // 892; the upper bound is 892 - 320 = 572, so the tabs get 300 and the editors 592. At 480 the
    // bound would be 152 and is raised to 180, so that qBound gets a valid range, and the editors
    // get 292.
    const int chosen =
        m_tabListWidth > 0 ? m_tabListWidth : qMin(TabListDefaultMaximum, width() / 3);
    const int room = width() - m_splitter->handleWidth();
    const int tabs = qBound(TabListMinimum, chosen, qMax(TabListMinimum, room - EditorsMinimum));
    m_splitter->setSizes({tabs, room - tabs});
}

void SettingsPage::fitHeader()
{
    // The find box keeps its room: the buttons go under it when the header is narrow.
    const int spacing = m_headerLayout->spacing();
    // The 4 is the right margin that createHeader gives the layout.
    const bool fits =
        m_header->width() >= FindBoxMinimum + spacing + m_headerTools->sizeHint().width() + 4;
    const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Set only when it differs, because a new direction leads to a LayoutRequest, which
    // eventFilter brings back to this method.
    if (m_headerLayout->direction() != direction)
        m_headerLayout->setDirection(direction);
}

void SettingsPage::layOutColumns()
{
    const int width = m_columnsPanel->width();
    // Hidden columns are laid out too, so that each has the right width by the time its tab is
    // chosen. A column that already has the width is skipped.
    for (Column *column : std::as_const(m_columns)) {
        if (column && column->width() != width)
            column->setGeometry(0, 0, width, column->fullHeight());
    }
}

void SettingsPage::fitToColumn(int height)
{
    // As tall as the column on show, or as the view when the column is shorter: a shorter
    // column must not leave the taller one's scroll range behind.
    m_columnsPanel->setMinimumHeight(height);
    const int view = m_scrollBox->viewport()->height();
    m_columnsPanel->resize(m_columnsPanel->width(), qMax(height, view));
}

void SettingsPage::slideToolsPanel(int height)
{
    // applyLocks calls this on every password edit and error change, so a slide already heading
    // for `height` goes on undisturbed. One heading elsewhere is stopped, and the new one starts
    // from the height it had reached.
    if (m_toolsSlide->state() == QAbstractAnimation::Running) {
        if (m_toolsSlide->endValue().toInt() == height)
            return;
        m_toolsSlide->stop();
    } else if (m_toolsPanel->height() == height) {
        return;
    }
    m_toolsSlide->setStartValue(m_toolsPanel->height());
    m_toolsSlide->setEndValue(height);
    m_toolsSlide->start();
}

// --- Building --------------------------------------------------------------------------------

void SettingsPage::clearTabs()
{
    destroyChildren(m_tabStrip);
    m_tabs.clear();
    m_tabStrip->setFixedHeight(0);
}

void SettingsPage::build(const QString &type)
{
    // Has to come first: it needs the subject, the model's values and m_described, all of which
    // are reset below.
    keepUnwrittenEdits();
    m_write->reset();
    m_readAt = QDateTime();
    // Ends a stepwise build that is still running, even when this call returns early below: its
    // queued step carries the old number and stops. The list emptied next holds pointers to
    // captions that are about to be destroyed.
    ++m_building;
    m_unbuilt.clear();
    // From here until settings arrive again, edits belong to no terminal and are not kept.
    m_subject.reset();
    m_restoreBar->hide();
    m_canShow = false;
    m_heldImage.clear();
    m_readAsked.invalidate();
    m_described = false;
    // The editors are bound to rows of the model, so they are destroyed before the model drops
    // those rows.
    destroyChildren(m_columnsPanel);
    m_columns.clear();
    m_editors.clear();
    // The errors belonged to the editors just destroyed.
    const bool hadErrors = m_model->errors().any();
    // Read before clear(), which empties the errors without emitting errorChanged. That is why the
    // hint is hidden and the trace written by hand below.
    const int shownError = m_model->errors().current();
    m_model->clear();
    if (hadErrors) {
        m_host.hideHint();
        traceError(shownError);
    }
    m_passwordEdit->setEnabled(false);
    for (QAction *action : {m_applyAction, m_openAction, m_saveAction, m_compareAction,
                            m_exportAction, m_historyAction})
        action->setEnabled(false);
    // An empty type leaves the page blank, with everything above already reset.
    if (type.isEmpty()) {
        clearTabs();
        return;
    }

    const Device *device = m_host.currentDevice();
    const bool readLocked = device && device->isReadLocked();
    m_lockedPanel->setVisible(readLocked);
    m_scrollBox->setVisible(!readLocked);

    const std::optional<QJsonObject> data =
        SettingsDescription::choose(type, Process::dataFolder(), Process::buildDate());
    // Without a description m_described stays false, so applyLocks keeps the file and write
    // actions disabled for this type.
    if (!data) {
        m_host.context().showHint(
            HintKind::Alarm, translated(QStringLiteral("mes_settingsnoversion")) + u' ' + type);
        clearTabs();
        return;
    }
    if (std::optional<QList<ModuleTranslation>> texts = SettingsDescription::translations(*data))
        moduleTranslations.setRows(std::move(*texts));

    m_model->setLanguage(m_host.context().language());
    m_model->load(*data);
    // One entry for each row, null at first. A row that gets no editor keeps its null, which is
    // why loops over m_editors test each entry.
    m_editors.resize(m_model->rowCount());
    clearTabs();
    for (const SettingsModel::Section &section : m_model->sections()) {
        auto *tab = new SectionTab(m_tabStrip);
        tab->setCaptionKey(section.captionKey);
        tab->setCaption(translated(tab->captionKey()));
        m_tabs.append(tab);
    }
    m_unbuilt.clear();
    for (qsizetype i = 0; i < m_model->sections().size(); ++i) {
        auto *column = new Column(m_columnsPanel, m_elements);
        // Columns start hidden. The filter tells eventFilter when one is shown or resized, so that
        // the scrolled area can take its height.
        column->hide();
        column->installEventFilter(this);
        m_tabs[i]->setColumn(column);
        m_columns.append(column);
        // The work list of buildSomeBlocks, in page order: section, block, the next row to build,
        // and the block's caption, which does not exist yet.
        for (qsizetype block = 0; block < m_model->sections()[i].blocks.size(); ++block)
            m_unbuilt.append({int(i), int(block), 0, nullptr});
    }
    // The fresh number marks the steps of this build; they go on only while it is the latest.
    buildSomeBlocks(++m_building);
}

void SettingsPage::buildSomeBlocks(int building)
{
    // Another build began meanwhile: this one is over.
    if (building != m_building)
        return;
    // A description of a real type's size is built at once; a much larger one in steps, between
    // which the window answers.
    const bool stepwise = m_model->rowCount() > BuiltAtOnceRows;
    QElapsedTimer step;
    step.start();
    // Up to 500 rows the loop runs to its end. Above that it stops at the first check after 20 ms,
    // and the first entry of m_unbuilt remembers the place through its row and caption.
    while (!m_unbuilt.isEmpty() && !(stepwise && step.hasExpired(BuildStepMs))) {
        UnbuiltBlock &next = m_unbuilt.first();
        const SettingsModel::Block &block = m_model->sections()[next.section].blocks[next.block];
        if (!next.caption)
            next.caption = buildCaption(block, m_columns[next.section]);
        // One editor is built in each round. A block whose rows are used up is removed, and a
        // block without rows still gets its caption.
        if (next.row < block.rows.size())
            buildEditor(block.rows[next.row++], next.caption->body());
        else
            m_unbuilt.removeFirst();
    }
    if (!m_unbuilt.isEmpty()) {
        // A zero timer fires once the waiting events are handled, which lets the window answer
        // between two steps. With the page as context, the step is dropped if the page is
        // destroyed.
        QTimer::singleShot(0, this, [this, building] { buildSomeBlocks(building); });
        return;
    }
    // Set before finishBuilding, whose calls to applyLocks and markChanges depend on it.
    m_described = true;
    finishBuilding();
}

Section *SettingsPage::buildCaption(const SettingsModel::Block &block, Column *column)
{
    auto *caption = new Section(column->body(), m_elements);
    caption->setIdent(block.ident);
    caption->setCaptionKey(block.captionKey);
    caption->setIcon(QString());
    return caption;
}

void SettingsPage::buildEditor(int index, QWidget *block)
{
    const SettingRow &row = m_model->row(index);
    // An incomplete row, or one with a control not listed below, keeps its null entry in
    // m_editors.
    if (!row.complete)
        return;
    SettingEditor *editor = nullptr;
    switch (row.control) {
    case ControlString:
        editor = new TextEditor(block, m_elements);
        break;
    case ControlInteger:
        editor = new IntegerEditor(block, m_elements);
        break;
    case ControlFlag:
        editor = new FlagEditor(block, m_elements);
        editor->setBit(row.bit);
        break;
    case ControlList:
        editor = new ListEditor(block, m_elements);
        for (const SettingChoice &choice : row.choices)
            editor->addDictionaryLine(choice.number, choice.key);
        break;
    case ControlButton:
        editor = new CommandButton(block, m_elements);
        break;
    default:
        return;
    }
    editor->setMinimum(row.editMin);
    editor->setMaximum(row.editMax);
    m_editors[index] = editor;
    editor->setIdent(row.alias);
    editor->setSetting(row.number);
    editor->setCaption(translated(row.textBefore));
    editor->setUnits(translated(row.textAfter));
    editor->retranslateLines();
    // Bound last, when the limits, choices and texts are in place. A row that holds no value stays
    // unbound.
    if (row.holdsValue())
        editor->bind(*m_model, index);
}

void SettingsPage::finishBuilding()
{
    m_passwordEdit->setEnabled(true);
    // Called directly because the text itself has not changed: the device that is current now gets
    // the user's password, and applyLocks enables what the locks allow.
    passwordEdited();
    askSettings();
    layOutColumns();
    if (!m_tabs.isEmpty())
        m_tabs.first()->setChecked(true);
    m_canShow = true;
    retranslateHeader();
    Q_EMIT built();
}

void SettingsPage::retranslateHeader()
{
    m_finder->setPlaceholder(translated(QStringLiteral("SettingsFind")),
                             translated(QStringLiteral("SettingsNoMatch")));
    // The index is made for one language, so it is built anew after every build and every change
    // of language.
    m_finder->index(*m_model, m_host.context().language());
    m_readBackBox->setText(translated(QStringLiteral("SettingsReadBack")));
    m_readBackBox->setToolTip(
        Form::plainToolTip(translated(QStringLiteral("SettingsReadBackTip"))));
    m_compareAction->setText(translated(QStringLiteral("SettingsCompare")));
    m_compareAction->setToolTip(Form::plainToolTip(m_compareAction->text()));
    for (const char *name : {"Restore", "Discard"})
        m_restoreBar->findChild<QToolButton *>(QStringLiteral("btn") + QLatin1String(name))
            ->setText(translated(QLatin1String(name)));
    // The offer and the change marks contain translated text, so both are made again here.
    offerKeptEdits();
    m_exportAction->setText(translated(QStringLiteral("SettingsExport")));
    m_exportAction->setToolTip(Form::plainToolTip(m_exportAction->text()));
    m_historyAction->setText(translated(QStringLiteral("SettingsHistory")));
    m_historyAction->setToolTip(
        Form::plainToolTip(translated(QStringLiteral("SettingsHistoryTip"))));
    markChanges();
}

void SettingsPage::retranslate()
{
    const int language = m_host.context().language();
    m_model->setLanguage(language);
    // The file buttons show pictures: their actions take only the hint.
    for (QAction *action : {m_openAction, m_saveAction})
        Form::retranslate(action, Form::ActionTexts::HintOnly, language);
    for (QAction *action : {m_readAction, m_applyAction})
        Form::retranslate(action, Form::ActionTexts::CaptionAndHint, language);
    retranslateHeader();
    // Tabs and rows keep the keys of their texts, so a change of language only sets new texts. The
    // editors stay, and with them the values typed so far.
    for (SectionTab *tab : std::as_const(m_tabs))
        tab->setCaption(translated(tab->captionKey()));
    for (int i = 0; i < m_editors.size(); ++i) {
        SettingEditor *editor = m_editors[i];
        if (!editor)
            continue;
        editor->setCaption(translated(m_model->row(i).textBefore));
        editor->setUnits(translated(m_model->row(i).textAfter));
        editor->retranslateLines();
    }
    Q_EMIT retranslated();
}

void SettingsPage::applyTheme()
{
    for (QWidget *panel : {m_leftColumn, m_tabStrip})
        paintPanel(panel, Theme::current().panel);
    for (SectionTab *tab : std::as_const(m_tabs))
        tab->updateStyle();
    for (SettingEditor *editor : std::as_const(m_editors)) {
        if (editor)
            editor->applyTheme();
    }
}

// --- Reading ---------------------------------------------------------------------------------

void SettingsPage::askSettings()
{
    // The timer starts with each request and is invalidated when the answer comes, which is how
    // readSettingsUnlessAsked knows that a read is on its way.
    m_readAsked.start();
    m_host.runCommand(QStringLiteral("SettingsGet"));
}

void SettingsPage::readSettings()
{
    // A read asked for by the user goes out even when another is still unanswered.
    askSettings();
}

void SettingsPage::readSettingsUnlessAsked()
{
    // A hub takes one request at a time: a second read queued while the first is answered would
    // go out ahead of the sensor reads that answer brings, and their replies would be taken for
    // the wrong requests. A read unanswered for long may have been lost and is asked again.
    if (m_settingsReady || (m_readAsked.isValid() && !m_readAsked.hasExpired(ReadAnswerMs)))
        return;
    askSettings();
}

void SettingsPage::forgetSettings()
{
    // With these reset, the next readSettingsUnlessAsked asks at once, and keepBackup has no image
    // of earlier settings to keep.
    m_settingsReady = false;
    m_readAsked.invalidate();
    m_heldImage.clear();
}

void SettingsPage::noteSettingsReported()
{
    m_readAsked.invalidate();
    settingsArrived();
    // No whole image is at hand on this path, so one is composed from the values reported so far;
    // applySettingsBlock keeps the image it received.
    m_heldImage = m_model->reportedImage();
    Q_EMIT settingsRead(m_heldImage);
    Q_EMIT settingsReported();
}

void SettingsPage::routeImage(QByteArrayView image, SettingsModel::Source source)
{
    // Because a `deliver` function is given, readImage does not call setRead itself: each value
    // goes to the host by the row's alias.
    m_model->readImage(image, source, [this](const SettingValue &value) {
        m_host.routeValue(value.row->alias, value.value, QString(), ElementGreen);
    });
}

void SettingsPage::applySettingsBlock(const QByteArray &image)
{
    m_settingsReady = true;
    m_readAsked.invalidate();
    routeImage(image, SettingsModel::Source::Device);
    // Done after the image is routed, when each editor has had its value if the image held one.
    for (SettingEditor *editor : std::as_const(m_editors)) {
        if (editor)
            editor->markUnreported();
    }
    if (Device *device = m_host.currentDevice())
        device->setHasSettings(true);
    settingsArrived();
    m_heldImage = image;
    Q_EMIT settingsRead(image);
    Q_EMIT settingsReported();
}

// --- Unwritten edits -------------------------------------------------------------------------

void SettingsPage::settingsArrived()
{
    m_readAt = QDateTime::currentDateTime();
    // The tracker is told of every arrival, because the read-back of a write comes in this way
    // too.
    m_write->settingsArrived(m_host.context().language());
    const Device *device = m_host.currentDevice();
    if (!device)
        return;
    // Copied rather than looked up later: when the edits are kept, the current device may already
    // be another one.
    m_subject = Subject{device->imei(), device->portName(), device->type()};
    offerKeptEdits();
}

int SettingsPage::unwrittenCount() const
{
    return m_described ? int(m_model->changedValues().size()) : 0;
}

void SettingsPage::followIdentity()
{
    // A terminal may be known by its port before its IMEI is. Once the IMEI is there the subject
    // takes it, and the kept edits are looked up again under the new identity.
    const Device *device = m_host.currentDevice();
    if (!m_subject || !device || device->imei().isEmpty() || device->imei() == m_subject->imei)
        return;
    m_subject->imei = device->imei();
    offerKeptEdits();
}

void SettingsPage::keepUnwrittenEdits()
{
    // While the editors are incomplete, or before any settings have arrived, there are no edits
    // that could be assigned to a terminal.
    if (!m_described || !m_subject)
        return;
    PendingEdits edits{m_subject->imei,          m_subject->port,
                       m_subject->type,          QDateTime::currentDateTime(),
                       m_model->changedValues(), m_passwordEdit->text()};
    // The password is kept along with edited values only; a changed password alone is dropped.
    if (!edits.values.isEmpty())
        m_kept.keep(std::move(edits));
}

void SettingsPage::offerKeptEdits()
{
    const std::optional<PendingEdits> kept =
        m_subject ? m_kept.find(m_subject->imei, m_subject->port, m_subject->type) : std::nullopt;
    m_restoreBar->setVisible(kept.has_value());
    if (kept)
        m_restoreText->setText(translated(QStringLiteral("RestoreOffer"))
                                   .arg(kept->values.size())
                                   .arg(QLocale().toString(kept->at.time(), QLocale::ShortFormat)));
}

void SettingsPage::restoreKeptEdits()
{
    if (!m_subject)
        return;
    // Taken out before discardKeptEdits, which makes m_kept forget the entry.
    const std::optional<PendingEdits> kept =
        m_kept.find(m_subject->imei, m_subject->port, m_subject->type);
    discardKeptEdits();
    if (!kept)
        return;
    m_passwordEdit->setText(kept->password);
    // The values go through the editors as if typed, so they count as changes and still have to be
    // applied.
    editValues(kept->values);
    m_host.context().showHint(HintKind::Success,
                              translated(QStringLiteral("RestoreDone")).arg(kept->values.size()));
}

int SettingsPage::editValues(const QList<std::pair<QString, Variant>> &values)
{
    int edited = 0;
    for (const auto &[alias, value] : values) {
        // An alias that has no editor on this page is passed over and not counted.
        if (SettingEditor *editor = this->editor(alias)) {
            editor->edit(value);
            ++edited;
        }
    }
    return edited;
}

std::optional<int> SettingsPage::loadAsChanges(const QByteArray &image)
{
    // nullopt means the page cannot take edits now, while 0 means that the image brings nothing
    // different.
    if (!m_described || !editable())
        return std::nullopt;
    // The values are only looked up here and then entered as edits. Routed as read, they would
    // replace the last read values instead of showing up as typed changes.
    const QHash<int, Variant> values = m_model->imageValues(image);
    QList<int> rows = values.keys();
    // A hash has no order; sorting makes the edits run in row order.
    std::sort(rows.begin(), rows.end());
    QList<std::pair<QString, Variant>> differing;
    for (int row : std::as_const(rows)) {
        // What is not written (shown only, never reported) is no change to make.
        const Variant &value = values[row];
        if (m_model->isSet(row) && m_model->row(row).number > 0 && m_model->row(row).holdsValue() &&
            !m_model->value(row).sameAs(value))
            differing.append({m_model->row(row).alias, value});
    }
    return editValues(differing);
}

void SettingsPage::discardKeptEdits()
{
    if (m_subject)
        m_kept.forget(m_subject->imei, m_subject->port, m_subject->type);
    m_restoreBar->hide();
}

void SettingsPage::showSettingsAccess(bool haveSettings)
{
    m_lockedPanel->setVisible(!haveSettings);
    m_scrollBox->setVisible(haveSettings);
}

// --- Changes ---------------------------------------------------------------------------------

QList<SettingDifference> SettingsPage::pendingChanges() const
{
    return SettingsComparison::pendingChanges(*m_model);
}

void SettingsPage::queueChangeMarks()
{
    // An image that sets 300 rows emits valuesChanged at least 300 times. The flag folds these
    // into one markChanges, which runs when control is back in the event loop.
    if (m_changeMarksQueued)
        return;
    m_changeMarksQueued = true;
    QTimer::singleShot(0, this, &SettingsPage::markChanges);
}

void SettingsPage::markChanges()
{
    // Cleared before the early return, or no marks would be queued again after a call that came
    // during a build.
    m_changeMarksQueued = false;
    if (!m_described)
        return;
    QList<int> perTab(m_tabs.size(), 0);
    for (int row = 0; row < m_editors.size(); ++row) {
        SettingEditor *editor = asSettingEditor(m_editors[row]);
        if (!editor)
            continue;
        const bool changed = m_model->differs(row);
        editor->showChange(changed, changed ? translated(QStringLiteral("SettingsWas"))
                                                  .arg(SettingsComparison::valueText(
                                                      m_model->row(row), m_model->baseline(row),
                                                      m_host.context().language()))
                                            : QString());
        // The first part of placeOf is the section's index and also the tab's, as build() makes
        // one tab for each section in the same order.
        if (changed)
            ++perTab[m_model->placeOf(row).first];
    }
    for (qsizetype tab = 0; tab < m_tabs.size(); ++tab)
        m_tabs[tab]->setChangeCount(perTab[tab]);
}

void SettingsPage::confirmApply()
{
    const Device *device = m_host.currentDevice();
    // Nothing to confirm when Apply refuses anyway: it says why.
    if (!device ||
        !m_model->applyPlan(device->type(), m_passwordEdit->text()).refusalKey.isEmpty()) {
        applySettings();
        return;
    }
    const QList<SettingDifference> changes = pendingChanges();
    // The settings as read are kept before the question: when they cannot be, the question says
    // so, and writing is the user's choice.
    QString reason;
    const bool kept = keepBackup(&reason);
    auto *dialog =
        new ChangesDialog(*m_model, changes, m_host.context().language(), m_host.dialogParent());
    // open() returns at once and the dialog outlives this method, so it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(translated(QStringLiteral("ChangesTitle")));
    dialog->setSides(translated(QStringLiteral("ChangesWas")),
                     translated(QStringLiteral("ChangesWillBe")));
    const QString summary = changes.isEmpty()
                                ? translated(QStringLiteral("ChangesNone"))
                                : translated(QStringLiteral("ChangesSummary")).arg(changes.size());
    dialog->setSummary(kept ? summary
                            : summary + QStringLiteral("\n\n") +
                                  translated(QStringLiteral("JournalNoBackupAsk")).arg(reason));
    QPushButton *write = dialog->buttons()->addButton(
        translated(kept ? QStringLiteral("ChangesWrite") : QStringLiteral("ChangesWriteAnyway")),
        QDialogButtonBox::AcceptRole);
    dialog->buttons()->addButton(translated(QStringLiteral("ChangesBack")),
                                 QDialogButtonBox::RejectRole);
    write->setDefault(true);
    connect(dialog->buttons(), &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(dialog->buttons(), &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Settled, because the backup was tried above and the user has seen the outcome; applySettings
    // then neither repeats it nor refuses over it. It does make its plan anew, from the values and
    // the password of that moment.
    connect(dialog, &QDialog::accepted, this, [this] { applySettings(Backup::Settled); });
    dialog->open();
}

// --- Search ----------------------------------------------------------------------------------

void SettingsPage::focusFind()
{
    if (m_described)
        m_finder->focusBox();
}

void SettingsPage::showRow(int row)
{
    SettingEditor *editor = row >= 0 && row < m_editors.size() ? m_editors[row] : nullptr;
    if (!editor)
        return;
    // The tab comes first, since an editor in a hidden column can neither be scrolled to nor take
    // the focus.
    m_tabs[m_model->placeOf(row).first]->setChecked(true);
    // The column shown lays out first.
    QTimer::singleShot(0, editor, [this, editor] {
        // The margin of three editor heights leaves some of the neighbouring rows in view. The
        // editor is the timer's context, so nothing runs here if a rebuild destroys it first.
        m_scrollBox->ensureWidgetVisible(editor, 0, editor->height() * 3);
        editor->editorWidget()->setFocus(Qt::OtherFocusReason);
    });
}

// --- Writing ---------------------------------------------------------------------------------

SettingEditor *SettingsPage::editorOf(qint32 number) const
{
    // Several rows can belong to one setting number; the first of them that has an editor is
    // taken.
    for (int i = 0; i < m_editors.size(); ++i) {
        if (m_model->row(i).number == number && asSettingEditor(m_editors[i]))
            return m_editors[i];
    }
    return nullptr;
}

SettingEditor *SettingsPage::editor(const QString &alias) const
{
    return asSettingEditor(m_host.findElement(m_columnsPanel, alias));
}

bool SettingsPage::editable() const
{
    // applyLocks enables this panel by the locks, so its state tells whether edits are allowed. It
    // also reads as disabled when a parent widget is.
    return m_columnsPanel->isEnabled();
}

void SettingsPage::setPassword(const QString &password)
{
    m_passwordEdit->setText(password);
}

// False only when keep() fails. Without a backup object, or before any image is held, writing may
// go ahead.
bool SettingsPage::keepBackup(QString *reason)
{
    // Nothing read, nothing to keep.
    return !m_backup || m_heldImage.isEmpty() || m_backup->keep(m_heldImage, reason);
}

ApplyResult SettingsPage::applySettings(Backup backup)
{
    const QString password = m_passwordEdit->text();
    Device *device = m_host.currentDevice();
    // An empty password goes on even without a device, so that the plan below refuses it with a
    // message. A missing device with a password filled in ends quietly with an empty result.
    if (password.isEmpty())
        m_passwordEdit->setFocus();
    else if (!device)
        return {};
    // The device can be null here only with an empty password, which applyPlan refuses before it
    // looks at the type. Past the refusal below there is therefore a device to send to.
    const SettingsModel::ApplyPlan plan =
        m_model->applyPlan(device ? device->type() : QString(), password);
    if (!plan.refusalKey.isEmpty()) {
        QString text = translated(plan.refusalKey);
        if (plan.refusalSlot != 0)
            text.replace(QStringLiteral("%s"), QString::number(plan.refusalSlot));
        m_host.context().showHint(plan.refusalKind, text);
        return {false, 0, text};
    }
    // Comes after the plan's refusal, so an Apply that writes nothing makes no backup either. A
    // backup that is required and fails stops the write before the first line is sent.
    if (QString reason; backup == Backup::Required && !keepBackup(&reason)) {
        const QString text = translated(QStringLiteral("JournalNoBackup")).arg(reason);
        m_host.context().showHint(HintKind::Alarm, text);
        return {false, 0, text};
    }
    Q_EMIT writing();
    // The tracker learns the number of lines before the first is sent, so that it is ready for
    // their answers.
    m_write->begin(int(plan.lines.size()));
    for (const QByteArray &line : plan.lines)
        device->send(line);
    return {true, int(plan.lines.size()), QString()};
}

void SettingsPage::writeAnswered(bool ok)
{
    const SettingsWriteTracker::Answer answer = m_write->answer(ok, readsBack());
    // A write that the device took changes what the model counts as reported, so the image held
    // for the next backup is composed anew.
    if (answer.taken)
        m_heldImage = m_model->reportedImage();
    if (answer.readBack)
        askSettings();
    // Goes out for every answer, writeEnded only for the last one of a write.
    Q_EMIT settingsWritten(ok);
    if (answer.last)
        Q_EMIT writeEnded(answer.taken);
}

bool SettingsPage::readsBack() const
{
    return m_readBackBox->isChecked();
}

void SettingsPage::setReadsBack(bool on)
{
    m_readBackBox->setChecked(on);
}

void SettingsPage::passwordEdited()
{
    if (Device *device = m_host.currentDevice()) {
        const QString password = m_passwordEdit->text();
        device->setUserPassword(password);
        // A read-locked device is offered the password as soon as it has its full length, with no
        // button to press; a shorter or longer text is only stored as the user's.
        if (device->isReadLocked() && password.size() == PasswordLength)
            device->offerPassword(password);
    }
    applyLocks();
}

void SettingsPage::applyLocks()
{
    const Device *device = m_host.currentDevice();
    const bool writeLocked = device && device->isWriteLocked();
    const bool readLocked = device && device->isReadLocked();
    // The outcome depends on the validation errors as well as the locks, which is why
    // showSettingsError ends with a call to this method.
    const SettingsAccess access = m_model->access(writeLocked, readLocked);
    m_passwordPanel->setVisible(access.passwordPanel);
    // m_described is asked for beside the access, so that a page still being built in steps can be
    // neither written nor saved.
    m_applyAction->setEnabled(m_described && access.apply);
    m_openAction->setEnabled(m_described && access.open);
    m_saveAction->setEnabled(m_described && access.save);
    m_compareAction->setEnabled(m_described && access.save);
    m_exportAction->setEnabled(m_described && access.save);
    m_historyAction->setEnabled(m_described);
    m_toolsPanel->setVisible(access.tools);
    m_columnsPanel->setEnabled(access.editorsOn);
    // A read-locked device leaves the tools one pixel high; otherwise they slide to their full
    // height.
    slideToolsPanel(readLocked ? 1 : ToolsHeight);
    // The description decides which control the password setting has, so both the type and the
    // kind are checked before its line edit is used. With another control the echo mode is left
    // alone.
    if (auto *password = qobject_cast<TextEditor *>(editorOf(PasswordNumber));
        password && password->kind() == ElementKind::String) {
        password->lineEdit()->setEchoMode(access.maskPassword ? QLineEdit::Password
                                                              : QLineEdit::Normal);
    }
    const QString locks = QStringLiteral("%1%2").arg(readLocked).arg(writeLocked);
    // This method runs for every character typed into the password box, so a line is traced only
    // when the locks differ from those last traced.
    if (locks != m_tracedLocks) {
        m_tracedLocks = locks;
        Trace::write({{QStringLiteral("t"), QStringLiteral("locks")},
                      {QStringLiteral("read"), readLocked},
                      {QStringLiteral("write"), writeLocked}});
    }
}

void SettingsPage::traceActions()
{
    // QAction::changed is also emitted for new texts and tips. Comparing a state such as "1101"
    // with the one last traced leaves only real changes of the four actions.
    const QString state = QStringLiteral("%1%2%3%4")
                              .arg(m_applyAction->isEnabled())
                              .arg(m_openAction->isEnabled())
                              .arg(m_saveAction->isEnabled())
                              .arg(m_readAction->isEnabled());
    if (state == m_tracedActions)
        return;
    m_tracedActions = state;
    Trace::write({{QStringLiteral("t"), QStringLiteral("actions")},
                  {QStringLiteral("apply"), m_applyAction->isEnabled()},
                  {QStringLiteral("open"), m_openAction->isEnabled()},
                  {QStringLiteral("save"), m_saveAction->isEnabled()},
                  {QStringLiteral("get"), m_readAction->isEnabled()}});
}

void SettingsPage::traceError(int number)
{
    const SettingsErrors &errors = m_model->errors();
    // While errors remain, the current one is traced; otherwise it is `number`, the setting whose
    // error has just gone.
    Trace::write({{QStringLiteral("t"), QStringLiteral("error")},
                  {QStringLiteral("number"), errors.any() ? errors.current() : number},
                  {QStringLiteral("text"), errors.currentText()}});
}

void SettingsPage::showSettingsError(int number)
{
    const QString text = m_model->errors().text(number);
    // All rows of the setting are marked, because several may share its number.
    for (int row = 0; row < m_editors.size(); ++row) {
        if (SettingEditor *editor = m_editors[row]; editor && m_model->row(row).number == number)
            editor->showError(!text.isEmpty());
    }
    // The hint may still show the error that was just cleared, so it is hidden first. If other
    // errors remain, the panel comes back with the current one.
    if (text.isEmpty())
        m_host.hideHint();
    if (m_model->errors().any())
        m_host.showErrorPanel(m_model->errors().currentText());
    traceError(number);
    applyLocks();
}

// --- Files -----------------------------------------------------------------------------------

bool SettingsPage::saveFile(const QString &path)
{
    // The suffix chooses the form, in upper or lower case: json and csv are exported as readable
    // settings, and any other path, also one without a suffix, gets the .cfg image.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const Device *device = m_host.currentDevice();
    QString error;
    const bool saved =
        suffix == u"json" || suffix == u"csv"
            ? SettingsExport::save(path, *m_model,
                                   device ? SettingsExport::Terminal{device->name(), device->imei(),
                                                                     device->type(), m_readAt}
                                          : SettingsExport::Terminal{},
                                   m_host.context().language(), &error)
            : m_model->saveConfig(path, &error);
    if (saved) {
        m_host.context().showHint(HintKind::Success, translated(QStringLiteral("mes_filesave")));
        Q_EMIT fileSaved(path);
    } else {
        m_host.context().showHint(HintKind::Alarm,
                                  translated(QStringLiteral("mes_filesaveerror")) + u' ' + error);
    }
    return saved;
}

std::optional<QByteArray> SettingsPage::readFileImage(const QString &path)
{
    SettingsModel::FileError error = SettingsModel::FileError::None;
    QString reason;
    std::optional<QByteArray> image = SettingsModel::readConfig(path, &error, &reason);
    // The user is told of either failure here, so callers only have to stop on nullopt.
    if (!image && error == SettingsModel::FileError::Unreadable)
        m_host.context().showHint(HintKind::Alarm,
                                  translated(QStringLiteral("mes_fileopenerror")) + u' ' + reason);
    else if (!image)
        m_host.context().showHint(HintKind::Alarm, translated(QStringLiteral("mes_filedataerror")));
    return image;
}

bool SettingsPage::openFile(const QString &path)
{
    const std::optional<QByteArray> image = readFileImage(path);
    if (!image)
        return false;
    // Reached only with a decoded image, so a file that cannot be used leaves the values on the
    // page as they were.
    routeImage(*image, SettingsModel::Source::File);
    // A value the file holds that cannot be written stays on the red panel.
    if (m_model->errors().any())
        m_host.showErrorPanel(m_model->errors().currentText());
    else
        m_host.context().showHint(HintKind::Success, translated(QStringLiteral("mes_fileopen")));
    Q_EMIT fileOpened(path);
    return true;
}

QString SettingsPage::proposedFileName() const
{
    const Device *device = m_host.currentDevice();
    // Without a device, or with one that has no name, "settings" is proposed. The callers add the
    // suffix.
    return device && !device->name().isEmpty() ? device->name() : QStringLiteral("settings");
}

bool SettingsPage::saveSettingsFile()
{
    const QString path = FileDialogs::askSave(
        m_host.dialogParent(), FileDialogs::SaveKind::Configuration,
        proposedFileName() + QStringLiteral(".cfg"), m_host.context().language());
    // False both when the user cancels the dialog and when saving fails; saveFile reports only the
    // latter.
    return !path.isEmpty() && saveFile(path);
}

void SettingsPage::exportSettingsFile()
{
    const QString path = FileDialogs::askSave(
        m_host.dialogParent(), FileDialogs::SaveKind::ReadableSettings,
        proposedFileName() + QStringLiteral(".json"), m_host.context().language());
    // The proposed .json is only a start: saveFile goes by the suffix of the path that was chosen.
    if (!path.isEmpty())
        saveFile(path);
}

std::optional<QList<SettingDifference>> SettingsPage::compareWithFile(const QString &path)
{
    const std::optional<QByteArray> image = readFileImage(path);
    if (!image)
        return std::nullopt;
    return differencesFrom(*image, true);
}

QList<SettingDifference> SettingsPage::differencesFrom(const QByteArray &image, bool oneSided) const
{
    // The page's side is what an Apply would write, edits included, and not the values last read.
    // The image is only looked into, so comparing changes nothing on the page.
    return SettingsComparison::differences(*m_model, m_model->writtenValues(),
                                           m_model->imageValues(image), oneSided);
}

void SettingsPage::compareWithChosenFile()
{
    const QString path = FileDialogs::askOpen(
        m_host.dialogParent(), FileDialogs::OpenKind::Configuration, m_host.context().language());
    if (!path.isEmpty())
        showComparison(path);
}

void SettingsPage::showComparison(const QString &path)
{
    const std::optional<QByteArray> image = readFileImage(path);
    if (!image)
        return;
    // Taking the file opens it again by its path, so the page gets the file as it is at that
    // moment. The path is captured by value because the dialog outlives this call.
    compareWithImage(*image,
                     {translated(QStringLiteral("CompareTitle")).arg(QFileInfo(path).fileName()),
                      translated(QStringLiteral("CompareFile")),
                      translated(QStringLiteral("CompareNone")),
                      translated(QStringLiteral("CompareOpen"))},
                     [this, path] { openFile(path); });
}

void SettingsPage::compareWithImage(const QByteArray &image, const Comparison &comparison,
                                    const std::function<void()> &take)
{
    const QList<SettingDifference> differences = differencesFrom(image, comparison.oneSided);
    auto *dialog = new ChangesDialog(*m_model, differences, m_host.context().language(),
                                     m_host.dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(comparison.title);
    dialog->setSides(translated(QStringLiteral("ComparePage")), comparison.otherSide);
    dialog->setSummary(differences.isEmpty()
                           ? comparison.same
                           : translated(QStringLiteral("CompareSummary")).arg(differences.size()));
    QDialogButtonBox *buttons = dialog->buttons();
    // A button with ActionRole does not close the dialog, so the sides can be swapped back and
    // forth.
    connect(
        buttons->addButton(translated(QStringLiteral("CompareSwap")), QDialogButtonBox::ActionRole),
        &QPushButton::clicked, dialog, &ChangesDialog::swapSides);
    QPushButton *taking = buttons->addButton(comparison.take, QDialogButtonBox::AcceptRole);
    // Taking the other values is allowed exactly when opening a file is, judged at the moment the
    // dialog is made.
    taking->setEnabled(m_openAction->isEnabled());
    // Taking their values over the page's is a deliberate click, never Enter.
    taking->setAutoDefault(false);
    buttons->addButton(translated(QStringLiteral("Close")), QDialogButtonBox::RejectRole)
        ->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Runs after this method has returned, so `take` must hold what it needs by value.
    connect(dialog, &QDialog::accepted, this, take);
    dialog->open();
}

void SettingsPage::openSettingsFile()
{
    const QString path = FileDialogs::askOpen(
        m_host.dialogParent(), FileDialogs::OpenKind::Configuration, m_host.context().language());
    // An empty path means that the user cancelled the dialog.
    if (!path.isEmpty())
        openFile(path);
}
