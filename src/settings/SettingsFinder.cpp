/*
 * Runs the settings search box and the floating list of its matches. Each change of text or new
 * index goes through `search`, which refills the list and shows it only while the box has the
 * focus. Keys and focus changes of the box arrive in `eventFilter`, since the focus stays in the
 * box while the list is steered from there. A click and Enter both end in `choose`, which emits
 * the row.
 */
#include "settings/SettingsFinder.h"

#include "settings/SettingsComparison.h"
#include "settings/SettingsModel.h"
#include "ui/FormHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {

// More matches than this are reached by scrolling.
constexpr int VisibleMatches = 12;

} // namespace

SettingsFinder::SettingsFinder(QWidget *popupParent, QWidget *parent)
    : QWidget(parent)
    , m_box(new QLineEdit(this))
    , m_matches(new QListWidget(popupParent))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    m_box->setObjectName(QStringLiteral("SettingsFind"));
    m_box->setClearButtonEnabled(true);
    m_box->installEventFilter(this);
    m_matches->setObjectName(QStringLiteral("SettingsFindMatches"));
    // Were the list to take the focus on a click, the box's FocusOut would hide it before the
    // choice is made.
    m_matches->setFocusPolicy(Qt::NoFocus);
    m_matches->hide();
    connect(m_box, &QLineEdit::textChanged, this, &SettingsFinder::search);
    connect(m_matches, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_matches->row(item)); });
}

void SettingsFinder::setPlaceholder(const QString &text, const QString &noMatch)
{
    m_box->setPlaceholderText(text);
    m_noMatch = noMatch;
}

void SettingsFinder::index(const SettingsModel &model, int language)
{
    // Only the address is kept, so the model must outlive its use here. Index again when its rows
    // change, as the row numbers found are looked up in it.
    m_model = &model;
    m_language = language;
    m_search.index(model, language);
    search();
}

void SettingsFinder::focusBox()
{
    // The event filter does not search on a shortcut focus, hence the explicit call below.
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
    search();
}

void SettingsFinder::search()
{
    m_matches->clear();
    const QString query = m_box->text();
    if (!m_model || query.trimmed().isEmpty()) {
        m_matches->hide();
        return;
    }
    for (int row : m_search.find(query)) {
        const SettingRow &setting = m_model->row(row);
        auto *item = new QListWidgetItem(SettingsComparison::caption(setting, m_language) +
                                             QStringLiteral("  —  ") +
                                             SettingsComparison::place(*m_model, row, m_language),
                                         m_matches);
        // The line in the list is not the row in the model, so each item carries its row for
        // `choose`.
        item->setData(Qt::UserRole, row);
        item->setToolTip(
            Form::plainToolTip(QStringLiteral("#%1  %2").arg(setting.number).arg(setting.alias)));
    }
    if (m_matches->count() == 0) {
        auto *none = new QListWidgetItem(m_noMatch, m_matches);
        // Without flags the line cannot be picked, and `choose` refuses it, so the notice never
        // passes for a setting.
        none->setFlags(Qt::NoItemFlags);
    } else {
        // The first match is preselected so that Enter works without an arrow key.
        m_matches->setCurrentRow(0);
    }
    // A new language or index re-runs the search: the list shows only while it is used.
    if (m_box->hasFocus())
        placeMatches();
    else
        m_matches->hide();
}

void SettingsFinder::dismiss()
{
    m_matches->hide();
}

void SettingsFinder::placeMatches()
{
    QWidget *host = m_matches->parentWidget();
    // The list is a child of the host, not of this widget, so the box's lower edge is mapped to
    // the host's coordinates.
    const QPoint below = m_box->mapTo(host, QPoint(0, m_box->height()));
    const int lines = qMin(m_matches->count(), VisibleMatches);
    // The first line's height stands for them all: 30 matches at 20 pixels with a frame of 1 give
    // 12 * 20 + 2 + 4 = 246.
    const int height = lines * m_matches->sizeHintForRow(0) + 2 * m_matches->frameWidth() + 4;
    // The height limit ends the list at least 2 pixels above the host's lower edge.
    m_matches->setGeometry(below.x(), below.y() + 2, qMax(m_box->width(), 420),
                           qMin(height, host->height() - below.y() - 4));
    m_matches->show();
    m_matches->raise();
}

void SettingsFinder::choose(int line)
{
    const QListWidgetItem *item = m_matches->item(line);
    // `item` is null for line -1, the current row of an empty list.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    m_matches->hide();
    Q_EMIT rowChosen(item->data(Qt::UserRole).toInt());
}

bool SettingsFinder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int count = m_matches->count();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_matches->isVisible() && count > 0) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // Adding `count` keeps the remainder from going negative: with 5 lines, Up from 0
            // gives 4 and Down from 4 gives 0.
            m_matches->setCurrentRow((m_matches->currentRow() + step + count) % count);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(m_matches->currentRow());
            // Enter stops here even when nothing could be chosen, so the box never handles it.
            return true;
        }
        // Escape is taken only to close an open list; otherwise it passes on.
        if (key == Qt::Key_Escape && m_matches->isVisible()) {
            m_matches->hide();
            return true;
        }
    } else if (watched == m_box && event->type() == QEvent::FocusIn) {
        // The user came back to the box: not the focus a page keeps for its return.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus regained for another reason, such as the window becoming active, leaves the list
        // closed.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
            reason == Qt::BacktabFocusReason)
            search();
    } else if (watched == m_box && event->type() == QEvent::FocusOut) {
        m_matches->hide(); // the list takes no focus: a click on it keeps the box's
    }
    return QWidget::eventFilter(watched, event);
}
