/*
 * Shows the log as a live list with a filter, a search and a pane for the selected packet, and
 * sends lines typed below it to the current device. A change of the log starts a timer, and
 * refresh() then measures the new records, hands the log's size to the model and moves to the last
 * row. While paused, refresh() leaves the rows alone and updates the counters. m_scrollingToEnd
 * marks the page's own moves to the last row, so that the scroll and selection handlers can tell
 * them from the user's.
 */
#include "log/LogPage.h"

#include "core/Colors.h"
#include "core/Process.h"
#include "core/SafeFile.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "log/LogModel.h"
#include "log/LogRows.h"
#include "log/PacketView.h"
#include "protocol/ReceivePipeline.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

using namespace Form;

namespace {

constexpr int RefreshEveryMs = 100;

// Limits of the terminal panel's height in pixels, shared by createTerminal() and
// terminalHeightAllowed().
constexpr int TerminalMinimum = 60;
constexpr int TerminalMaximum = 300;

// A mode button lit in green while its mode is on.
void light(QToolButton *button, bool on)
{
    // A click has already flipped a checkable button, so clicking the mode that is on would leave
    // it unchecked; this puts it back in step with the mode.
    button->setChecked(on);
    // Starting from the parent's palette drops the green of an earlier call when the mode is off.
    QPalette pal = button->parentWidget()->palette();
    if (on)
        pal.setColor(QPalette::ButtonText,
                     Theme::legible(QColor(ElementGreen), pal.color(QPalette::Button)));
    button->setPalette(pal);
}

} // namespace

// The order matters: createFindBar() adds its bar to the page's layout, so it runs after the
// toolbar is added and before the splitter. The selection model is connected after createList(),
// which sets the model it belongs to. The modes, language and theme are set last, as they touch
// widgets from all the parts.
LogPage::LogPage(ReceivePipeline &pipeline, const DeviceList &devices, QWidget *parent)
    : QWidget(parent)
    , m_pipeline(pipeline)
    , m_devices(devices)
    , m_history(Process::dataFolder().isEmpty()
                    ? QString()
                    : Process::dataFolder() + QStringLiteral("terminal-history.txt"))
{
    setObjectName(QStringLiteral("LogPanel"));
    auto *layout = bare(new QVBoxLayout(this));
    createToolbar();
    layout->addWidget(m_modes->parentWidget());
    createFindBar();

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter3"));
    splitter->setChildrenCollapsible(false);
    createList();
    // The selected packet, decoded, beside the list.
    auto *listAndPacket = new QSplitter(Qt::Horizontal, splitter);
    listAndPacket->setChildrenCollapsible(false);
    listAndPacket->addWidget(m_list);
    m_packetView = new PacketView(listAndPacket);
    m_packetView->hide();
    listAndPacket->addWidget(m_packetView);
    listAndPacket->setStretchFactor(0, 3);
    listAndPacket->setStretchFactor(1, 2);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogPage::showSelectedPacket);
    splitter->addWidget(listAndPacket);
    createTerminal();
    splitter->addWidget(m_terminal->parentWidget());
    // Extra height goes to the list; the terminal keeps its size until the user drags the handle.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({400, 80});
    layout->addWidget(splitter, 1);

    // Every chunk and every string sent changes the log; the list and the counters catch up at
    // a pace the eye follows, so a line that delivers every few milliseconds costs one redraw
    // per period instead of one per chunk. A hidden page catches up when it is shown.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(RefreshEveryMs);
    connect(m_refresh, &QTimer::timeout, this, &LogPage::refresh);
    // A running timer is left alone. Restarting it on each change would put the refresh off for as
    // long as changes come faster than the interval.
    connect(&m_pipeline, &ReceivePipeline::logChanged, this, [this] {
        if (isVisible() && !m_refresh->isActive())
            m_refresh->start();
    });
    connect(&m_pipeline, &ReceivePipeline::logTrimmed, this, &LogPage::showLogAgain);
    // Each generation has a log of its own, and its natural mode.
    connect(&m_pipeline, &ReceivePipeline::versionChanged, this, [this](ProtocolVersion version) {
        if (version == Generation1)
            setHexMode(false);
        else if (version == Generation2 || version == Generation3)
            setHexMode(true);
        showLogAgain();
    });
    connect(&m_pipeline, &ReceivePipeline::elected, this, [this] { setFollowing(true); });

    setHexMode(false);
    setShowLineEnds(false);
    setFollowing(true);
    retranslate();
    applyTheme();
    refresh();
}

// Buttons created with an empty text get it from retranslate(), or an icon from applyTheme().
QToolButton *LogPage::toggle(const QString &name, const QString &text, QWidget *parent, int width)
{
    QToolButton *button = flatButton(name, parent, QSize(width, 24));
    button->setText(text);
    button->setCheckable(true);
    return button;
}

void LogPage::createToolbar()
{
    m_toolbar = fixedHeight(panel(QStringLiteral("Panel4"), this), 32);
    auto *tools = bare(new QHBoxLayout(m_toolbar), 4);
    m_modes = panel(QStringLiteral("PanelL1"), m_toolbar);
    m_followButtons = panel(QStringLiteral("PanelL3"), m_toolbar);
    m_counters = panel(QStringLiteral("PanelL2"), m_toolbar);
    for (QWidget *part : {m_modes, m_followButtons, m_counters}) {
        part->setAutoFillBackground(false);
        tools->addWidget(part);
    }
    // resizeEvent() subtracts this width and shares the rest between the two outer parts, which
    // keeps these buttons in the middle.
    m_followButtons->setFixedWidth(64);

    auto *modes = bare(new QHBoxLayout(m_modes));
    modes->setSpacing(4);
    m_textButton = toggle(QStringLiteral("btnShowTEXT"), QString(), m_modes, 56);
    m_hexButton = toggle(QStringLiteral("btnShowHEX"), QStringLiteral("HEX"), m_modes, 48);
    m_lineEndsButton = toggle(QStringLiteral("btnShowEnter"), QString(), m_modes, 64);
    // The buttons are connected by clicked, which setChecked() does not emit; light() can
    // therefore set their state from within setHexMode() without calling it again.
    connect(m_textButton, &QToolButton::clicked, this, [this] { setHexMode(false); });
    connect(m_hexButton, &QToolButton::clicked, this, [this] { setHexMode(true); });
    connect(m_lineEndsButton, &QToolButton::clicked, this, &LogPage::toggleModemOutput);
    m_received = label(QStringLiteral("InByteCountLabel"), m_modes);
    for (QWidget *button : {m_textButton, m_hexButton, m_lineEndsButton})
        modes->addWidget(button);
    modes->addSpacing(12);
    modes->addWidget(m_received, 1);

    auto *follow = bare(new QHBoxLayout(m_followButtons));
    m_playButton = toggle(QStringLiteral("btnPlay"), QString(), m_followButtons, 28);
    m_pauseButton = toggle(QStringLiteral("btnPause"), QString(), m_followButtons, 28);
    connect(m_playButton, &QToolButton::clicked, this, [this] { setFollowing(true); });
    connect(m_pauseButton, &QToolButton::clicked, this, [this] { setFollowing(false); });
    follow->addWidget(m_playButton);
    follow->addWidget(m_pauseButton);

    auto *right = bare(new QHBoxLayout(m_counters));
    right->setSpacing(4);
    m_sent = label(QStringLiteral("OutByteCountLabel"), m_counters);
    m_clearButton = flatButton(QStringLiteral("btn_Clear"), m_counters, QSize(80, 24));
    m_saveButton = flatButton(QStringLiteral("btn_Save"), m_counters, QSize(80, 24));
    connect(m_clearButton, &QToolButton::clicked, this, &LogPage::clear);
    connect(m_saveButton, &QToolButton::clicked, this, &LogPage::save);
    right->addWidget(m_sent, 1);
    right->addWidget(m_clearButton);
    right->addWidget(m_saveButton);
}

void LogPage::createList()
{
    // One column, no headers, fixed row height: the view keeps nothing per row, so millions of
    // records cost only their count.
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("InListView"));
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header is fixed, so the delegate's height has to be given here for the painted text to
    // fit its row.
    m_list->verticalHeader()->setDefaultSectionSize(LogDelegate::rowHeight(m_list->font()));
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setFrameShape(QFrame::NoFrame);
    // widenForRecords() sets the column's width itself, so that long records can be scrolled
    // sideways.
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LogPage::followScrolling);
    auto *copy = new QAction(m_list);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut acts while the list has the focus, which leaves Copy in the text fields to
    // them.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &LogPage::copySelectedRows);
    m_list->addAction(copy);
    m_model = new LogModel(m_pipeline.state(), this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LogDelegate(m_list));
    // A click pauses the list; otherwise the next refresh would move the selection from the chosen
    // row to the newest one.
    connect(m_list, &QTableView::clicked, this, [this] { setFollowing(false); });
    connect(m_list, &QTableView::doubleClicked, this, &LogPage::takeSelectedRecord);
}

void LogPage::createFindBar()
{
    auto *bar = fixedHeight(panel(QStringLiteral("PanelLF"), this), 30);
    bar->setAutoFillBackground(false);
    auto *layout = bare(new QHBoxLayout(bar), 4);
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("LogFind"));
    m_find->setClearButtonEnabled(true);
    // The filter catches Shift+Enter for a backward search; a plain Enter reaches the field and
    // comes back as returnPressed.
    m_find->installEventFilter(this);
    m_direction = new QComboBox(bar);
    m_direction->setObjectName(QStringLiteral("LogDirection"));
    // Three empty items in the order of LogFilter::Direction, since retranslate() and
    // applyFilter() use the enum's values as indexes.
    m_direction->addItems({QString(), QString(), QString()});
    m_onlyMatches = new QCheckBox(bar);
    m_onlyMatches->setObjectName(QStringLiteral("LogOnlyMatches"));
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(); });
    // Without the check box the text serves the search alone and typing leaves the rows as they
    // are.
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        if (m_onlyMatches->isChecked())
            applyFilter();
    });
    // Connected after the items are added: filling an empty combo box selects its first item, and
    // applyFilter() would then run before the check box and the model exist.
    connect(m_direction, &QComboBox::currentIndexChanged, this, &LogPage::applyFilter);
    connect(m_onlyMatches, &QCheckBox::toggled, this, &LogPage::applyFilter);
    layout->addWidget(m_find, 1);
    layout->addWidget(m_direction);
    layout->addWidget(m_onlyMatches);
    static_cast<QBoxLayout *>(this->layout())->addWidget(bar);
}

void LogPage::createTerminal()
{
    m_terminalPanel = panel(QStringLiteral("SendPanel"), this);
    m_terminalPanel->setMinimumHeight(TerminalMinimum);
    m_terminalPanel->setMaximumHeight(TerminalMaximum);
    auto *layout = bare(new QHBoxLayout(m_terminalPanel), 4);
    layout->setSpacing(4);
    m_terminal = new QPlainTextEdit(m_terminalPanel);
    m_terminal->setObjectName(QStringLiteral("SendMemo"));
    m_terminal->setFont(
        QFont(QStringList{QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")}));
    m_terminal->setFrameShape(QFrame::StyledPanel);
    // eventFilter() handles Enter for sending and Up and Down for the history before the editor
    // sees them.
    m_terminal->installEventFilter(this);
    // On the left: the status hint slides in over the right of the page.
    m_sendButton = flatButton(QStringLiteral("btn_Send"), m_terminalPanel, QSize(96, 28));
    connect(m_sendButton, &QToolButton::clicked, this, &LogPage::sendTerminalText);
    layout->addWidget(m_sendButton, 0, Qt::AlignTop);
    layout->addWidget(m_terminal, 1);
}

// Both limits are allowed: 60 and 300 pass, 59 and 301 do not.
bool LogPage::terminalHeightAllowed(int height)
{
    return height >= TerminalMinimum && height <= TerminalMaximum;
}

// The model comes before refresh(), because a text filter is matched again in the new language and
// the number of rows may change. refresh() also writes the counters, whose captions retranslate()
// leaves out.
void LogPage::setLanguage(int language)
{
    m_language = language;
    m_model->setLanguage(language);
    retranslate();
    m_packetView->setLanguage(language);
    refresh();
}

void LogPage::retranslate()
{
    const auto translated = [this](const char *key) {
        return translate(m_language, QString::fromLatin1(key));
    };
    m_textButton->setText(translated("LogText"));
    m_lineEndsButton->setText(translated("LogModem"));
    m_find->setPlaceholderText(translated("LogFind"));
    m_direction->setItemText(LogFilter::Both, translated("LogBoth"));
    m_direction->setItemText(LogFilter::Received, translated("LogReceived"));
    m_direction->setItemText(LogFilter::Sent, translated("LogSent"));
    m_onlyMatches->setText(translated("LogOnlyMatches"));
    m_terminal->setPlaceholderText(translated("TerminalHint"));
    m_clearButton->setText(translated("Clear"));
    m_saveButton->setText(translated("Save"));
    m_sendButton->setText(translated("Send"));
}

void LogPage::applyTheme()
{
    for (QWidget *panel : {m_toolbar, m_terminalPanel})
        paintPanel(panel, Theme::current().panel);
    const QColor text = Theme::current().text;
    m_pauseButton->setIcon(Icons::icon(QStringLiteral("I_PAUSE"), 16, text));
    m_playButton->setIcon(Icons::icon(QStringLiteral("I_PLAY"), 16, text));
}

// The side parts get equal widths: a page 864 wide with the 64 of the follow buttons gives each
// 400. A page narrower than the buttons gives 0 instead of a negative width.
void LogPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int half = qMax(0, (width() - m_followButtons->width()) / 2);
    m_modes->setFixedWidth(half);
    m_counters->setFixedWidth(half);
}

void LogPage::refresh()
{
    const ReceiveState &state = m_pipeline.state();
    // Done while paused too, so the records that arrive then are already measured.
    widenForRecords();
    if (m_following) {
        m_model->setRowCount(int(state.shownLog->size()));
        const int last = m_model->rowCount() - 1;
        if (last >= 0) {
            // Making the last row current changes the selection and the scroll position. The flag
            // keeps followScrolling() from taking this for the user's scrolling, and
            // showSelectedPacket() from decoding each newest row.
            m_scrollingToEnd = true;
            m_list->setCurrentIndex(m_model->index(last));
            m_list->scrollTo(m_model->index(last));
            m_scrollingToEnd = false;
        }
    }
    const QLocale locale;
    m_received->setText(translate(m_language, QStringLiteral("InByteCount")) +
                        QStringLiteral(": ") + locale.toString(state.bytesReceived));
    m_sent->setText(translate(m_language, QStringLiteral("OutByteCount")) + QStringLiteral(": ") +
                    locale.toString(state.bytesSent));
}

// Going through 0 forces the model to start over. Given the new size alone, the model would take a
// log of the same or a greater length for the old one with records appended, and keep its old
// matches.
void LogPage::showLogAgain()
{
    m_model->setRowCount(0);
    m_model->setRowCount(int(m_pipeline.state().shownLog->size()));
    m_list->viewport()->update();
}

// Turning it on catches up with the log at once, without waiting for the timer. Turning it off
// leaves the rows as they are, and refresh() adds none until it is on again.
void LogPage::setFollowing(bool follow)
{
    if (follow) {
        m_model->setRowCount(int(m_pipeline.state().shownLog->size()));
        const int last = m_model->rowCount() - 1;
        if (last >= 0) {
            m_scrollingToEnd = true;
            m_list->setCurrentIndex(m_model->index(last));
            if (last > 0)
                m_list->scrollTo(m_model->index(last));
            m_scrollingToEnd = false;
        }
    }
    m_list->viewport()->update();
    m_following = follow;
    // Both buttons are set, since a click flips just the one that was pressed and a pause can also
    // come from scrolling, a click in the list or a search.
    m_playButton->setChecked(follow);
    m_pauseButton->setChecked(!follow);
}

// With a text filter setTextMode() matches all taken records again, so the rows may change and not
// just their look. The column's width follows at the next refresh.
void LogPage::setHexMode(bool hex)
{
    m_hex = hex;
    light(m_hexButton, hex);
    light(m_textButton, !hex);
    m_model->setTextMode(m_hex, m_showLineEnds);
    m_list->viewport()->update();
}

void LogPage::setShowLineEnds(bool show)
{
    m_showLineEnds = show;
    light(m_lineEndsButton, show);
    m_model->setTextMode(m_hex, m_showLineEnds);
    m_list->viewport()->update();
}

void LogPage::clear()
{
    m_pipeline.clear();
    // The widest record is forgotten here and nowhere else, so clearing is what lets the column
    // become narrow again.
    m_measured = 0;
    m_widestRecord = 0;
    setFollowing(true);
    refresh();
}

// Scrolling away from the end pauses the list, and scrolling back to it resumes. With a row
// selected it stays paused, because following would move the selection to the last row.
void LogPage::followScrolling(int value)
{
    if (m_scrollingToEnd)
        return;
    const bool atEnd = value >= m_list->verticalScrollBar()->maximum();
    if (m_following && !atEnd)
        setFollowing(false);
    else if (!m_following && atEnd && !m_list->selectionModel()->hasSelection())
        setFollowing(true);
}

// Sets the column's width by the largest record of the whole shown log, filtered or not.
// m_measured remembers how far the log has been looked at, so each call costs only the new
// records.
void LogPage::widenForRecords()
{
    const PacketList &log = *m_pipeline.state().shownLog;
    // A shorter log is measured again from its start; the widest size seen so far still counts.
    if (log.size() < m_measured)
        m_measured = 0;
    for (; m_measured < log.size(); ++m_measured)
        m_widestRecord = qMax(m_widestRecord, log[m_measured].size);
    // A hex byte takes three characters, a text byte one.
    const qint64 characters = m_widestRecord * (m_hex ? 3 : 1);
    // Computed in 64 bits and capped at 1048576 pixels before the cast, so a huge record can't
    // overflow the int. In hex at 8 pixels a character, a record of about 43,700 bytes reaches the
    // cap.
    const int wanted =
        int(qMin<qint64>(LogDelegate::dataLeft(m_list->font()) +
                             characters * m_list->fontMetrics().averageCharWidth() + 16,
                         1 << 20));
    // At least the width of the view, so that a selected row's background reaches the right edge.
    const int width = qMax(m_list->viewport()->width(), wanted);
    if (m_list->columnWidth(0) != width)
        m_list->setColumnWidth(0, width);
}

// Searches the rows listed now, wrapping round at the ends, and leaves the filter itself
// unchanged. Returns false for an empty text or an empty list without a hint; a search without a
// match gives one.
bool LogPage::findNext(bool backwards)
{
    const QString text = m_find->text();
    const int rows = m_model->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    // Taking the current filter keeps its direction; only the text is replaced by the one searched
    // for.
    LogFilter wanted = m_model->filter();
    wanted.text = text;
    // With no current row the start lies just outside the list, so the first step lands on row 0
    // going forward or on the last row going backwards.
    const int start =
        m_list->currentIndex().isValid() ? m_list->currentIndex().row() : (backwards ? rows : -1);
    // Running up to the number of rows tests the current row last, so a lone match finds itself
    // again.
    for (int step = 1; step <= rows; ++step) {
        // The remainder of a negative number is negative, hence the second round: with 5 rows, one
        // step back from row 0 gives -1, then 4.
        const int row = ((start + (backwards ? -step : step)) % rows + rows) % rows;
        if (m_model->passes(m_model->recordOf(row), wanted)) {
            // Paused before moving, or the next refresh would jump back to the end.
            setFollowing(false);
            m_list->setCurrentIndex(m_model->index(row));
            m_list->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
            return true;
        }
    }
    Q_EMIT hint(HintKind::Notice, translate(m_language, QStringLiteral("mes_notfound")).arg(text));
    return false;
}

void LogPage::applyFilter()
{
    LogFilter filter;
    // A combo box without a current item gives -1, which counts as Both.
    filter.direction = LogFilter::Direction(qMax(0, m_direction->currentIndex()));
    if (m_onlyMatches->isChecked())
        filter.text = m_find->text();
    m_model->setFilter(filter);
    // setFilter() looks again at the records taken in before; this adds those that arrived since,
    // even while paused.
    m_model->setRowCount(int(m_pipeline.state().shownLog->size()));
    // The mode stays as it was; while following, this moves to the last row of the new list.
    setFollowing(m_following);
}

QString LogPage::selectedRowsText() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // The selection comes in no fixed order, so the rows are sorted to give the lines in the order
    // of the log.
    std::sort(rows.begin(), rows.end());
    // As the saved file writes them: the line break a record ends with is dropped.
    const ReceiveState &state = m_pipeline.state();
    QStringList lines;
    for (const QModelIndex &row : std::as_const(rows)) {
        const Packet &packet = state.shownLog->at(m_model->recordOf(row.row()));
        lines.append(LogRows::fileLine(state.buffer, packet, m_model->style()));
    }
    return lines.join(u'\n');
}

void LogPage::copySelectedRows() const
{
    QGuiApplication::clipboard()->setText(selectedRowsText());
}

void LogPage::focusFind()
{
    // With the old text selected, typing replaces it.
    m_find->setFocus(Qt::ShortcutFocusReason);
    m_find->selectAll();
}

void LogPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

// Returning true keeps a key from the widget. In the terminal Enter sends, while Shift+Enter goes
// on to the editor and breaks the line.
bool LogPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_find && enter && key->modifiers() & Qt::ShiftModifier) {
        findNext(true);
        return true;
    }
    if (watched != m_terminal)
        return QWidget::eventFilter(watched, event);
    if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
        sendTerminalText();
        return true;
    }
    // Up on the first line and Down on the last recall the lines sent before.
    const QTextCursor cursor = m_terminal->textCursor();
    // Blocks are the text's own lines, so a long line wrapped on screen still counts as one.
    // Elsewhere in the text Up and Down move the cursor as usual.
    if (key->key() == Qt::Key_Up && cursor.blockNumber() == 0) {
        m_terminal->setPlainText(m_history.previous(m_terminal->toPlainText()));
        m_terminal->moveCursor(QTextCursor::End);
        return true;
    }
    if (key->key() == Qt::Key_Down && cursor.blockNumber() == m_terminal->blockCount() - 1) {
        m_terminal->setPlainText(m_history.next());
        // With the cursor at the end another Down recalls at once, while Up in a text of several
        // lines first has to reach its first line.
        m_terminal->moveCursor(QTextCursor::End);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString LogPage::proposedFileName() const
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format carries a time zone, which a bare time lacks. Taking out the t can leave a
    // double space, as in "h:mm:ss t AP", or one at the end, which trimmed() removes below.
    timeFormat.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    const Device *device = m_devices.current();
    const QString name = device ? device->name() : QString();
    // No dots or slashes of a date: a file dialog takes what follows the last dot for the
    // suffix it replaces, and a slash for a folder.
    static const QRegularExpression separators(QStringLiteral("[./\\\\:]"));
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                          now.time().toString(timeFormat.trimmed());
    // The separators become dashes: 9:05:07 turns into 9-05-07.
    return name + u' ' + QString(stamp).replace(separators, QStringLiteral("-")) + u' ' +
           Process::buildStamp();
}

bool LogPage::saveTo(const QString &path, QString *error) const
{
    // Each row as the list shows it; the data keeps the device's own bytes.
    const ReceiveState &state = m_pipeline.state();
    return SafeFile::write(
        path,
        [&state, this](QIODevice &file) {
            // Goes through the whole shown log, so records hidden by the filter are written too,
            // in the text mode the list has now.
            for (const Packet &packet : std::as_const(*state.shownLog)) {
                const QString line = LogRows::fileLine(state.buffer, packet, m_model->style()) +
                                     QStringLiteral("\r\n");
                // A record's characters are its bytes; a note is text in the language on show.
                const QByteArray bytes = packet.isNote() ? toAnsi(line) : line.toLatin1();
                // A write that takes fewer bytes than given counts as failed and ends the saving.
                if (file.write(bytes) != bytes.size())
                    return false;
            }
            return true;
        },
        error);
}

void LogPage::save()
{
    if (!m_devices.current())
        return;
    const QString path =
        FileDialogs::askSave(window(), FileDialogs::SaveKind::Log, proposedFileName(), m_language);
    // An empty path ends the saving without a hint.
    if (path.isEmpty())
        return;
    QString error;
    if (saveTo(path, &error))
        Q_EMIT hint(HintKind::Success, translate(m_language, QStringLiteral("mes_filesave")));
    else
        Q_EMIT hint(HintKind::Alarm, error);
}

// Without a device the text stays in the terminal. Otherwise it is sent with a line end added, so
// an empty terminal sends a bare line end; the history gets the text without it.
void LogPage::sendTerminalText()
{
    Device *device = m_devices.current();
    if (!device) {
        Q_EMIT hint(HintKind::Notice, translate(m_language, QStringLiteral("mes_nodevicesend")));
        return;
    }
    const QString text = m_terminal->toPlainText();
    device->send(toAnsi(text + QStringLiteral("\r\n")));
    m_history.add(text);
    m_terminal->clear();
}

void LogPage::toggleModemOutput()
{
    Device *device = m_devices.current();
    if (!device) {
        // The click has flipped the button although nothing was switched, so it is set back to the
        // current state.
        m_lineEndsButton->setChecked(m_showLineEnds);
        return;
    }
    setShowLineEnds(!m_showLineEnds);
    // The command depends on m_modemOutput, not on the button: it ends in 1 when the flag is off
    // and in 0 when it is on, and the flag flips after sending.
    device->send(m_modemOutput ? ">D 9;0\r\n" : ">D 9;1\r\n");
    m_modemOutput = !m_modemOutput;
}

void LogPage::showSelectedPacket()
{
    const ReceiveState &state = m_pipeline.state();
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Anything but exactly one selected row gives -1, which hides the pane.
    const qsizetype record = rows.size() == 1 ? m_model->recordOf(rows.first().row()) : -1;
    const Packet *packet =
        record >= 0 && record < state.shownLog->size() ? &state.shownLog->at(record) : nullptr;
    // Only what the device sent is decoded, a written string is the program's own; and only a
    // row the user chose, not the newest one the list follows.
    const bool shown =
        packet && !m_scrollingToEnd && packet->state != Packet::Sent && !packet->isNote();
    m_packetView->setVisible(shown);
    if (shown)
        m_packetView->showPacket(m_pipeline.version(),
                                 state.buffer.view(packet->position, packet->size));
}

// Puts the data of the double-clicked row in the terminal in place of the text there, ready to be
// edited and sent. Without a valid record the terminal is emptied.
void LogPage::takeSelectedRecord()
{
    const ReceiveState &state = m_pipeline.state();
    const QModelIndex current = m_list->currentIndex();
    const qsizetype record = current.isValid() ? m_model->recordOf(current.row()) : -1;
    if (record < 0 || record >= state.shownLog->size()) {
        m_terminal->clear();
        return;
    }
    m_terminal->setPlainText(LogRows::dataText(state.buffer, state.shownLog->at(record),
                                               m_model->style(), LogRows::Use::Terminal));
}
