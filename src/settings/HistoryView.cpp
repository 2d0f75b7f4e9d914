/*
 * Fills a two-level tree from a terminal's journal: one top-level line for an entry, with a child
 * line beneath it for each setting the entry changed. setHistory writes the texts and rebuilds the
 * lines, and the constructor leaves the buttons unlabelled until then. Whatever line is current,
 * entryItem lifts it to its entry, so chosenState and the buttons work on whole entries. The
 * buttons only emit signals with the settings id stored on the line, and followChoice enables two
 * of them by that id.
 */
#include "settings/HistoryView.h"

#include "i18n/Dictionary.h"
#include "ui/FormHelpers.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The values are column positions, so their order must match the header labels in setHistory and
// the texts in addEntry, and their number the column count set in the constructor.
enum Column
{
    TimeColumn,
    EventColumn,
    UserColumn,
    DetailColumn
};

// What an entry's line holds beside its texts: its settings, and the entry itself.
constexpr int StateRole = Qt::UserRole;
// Both roles sit on the time column of top-level lines only. Change lines carry neither, so they
// are read through entryItem.
constexpr int EntryRole = Qt::UserRole + 1;

// Local time to the second, in the language's own date form.
QString timeText(const QDateTime &time)
{
    // The default locale gives the order of day, month and year; the hours are in 24-hour form in
    // every locale.
    const QLocale locale;
    return locale.toString(time.toLocalTime(),
                           locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
}

// Without a default case, a compiler that checks enum switches can point out a kind added later. A
// value outside the cases gives an empty key.
QString eventKey(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Read:
        return QStringLiteral("HistoryRead");
    case EntryKind::Write:
        return QStringLiteral("HistoryWrite");
    case EntryKind::ConfigOpened:
        return QStringLiteral("HistoryConfigOpened");
    case EntryKind::ConfigSaved:
        return QStringLiteral("HistoryConfigSaved");
    case EntryKind::MemoryDownload:
        return QStringLiteral("HistoryDownload");
    case EntryKind::FirmwareUpload:
        return QStringLiteral("HistoryUpload");
    }
    return QString();
}

// None falls through to the final return, which an unlisted value shares, so a write is always
// shown with some answer.
QString answerKey(WriteAnswer answer)
{
    switch (answer) {
    case WriteAnswer::Saved:
        return QStringLiteral("HistorySaved");
    case WriteAnswer::Refused:
        return QStringLiteral("HistoryRefused");
    case WriteAnswer::None:
        break;
    }
    return QStringLiteral("HistoryNoAnswer");
}

// What the list says of an entry beside its kind.
QString detailText(const JournalEntry &entry, int language)
{
    const auto text = [language](const QString &key) { return translate(language, key); };
    QStringList parts;
    // A write tells of its changes and a file entry of its file. A read adds neither, so its
    // detail is the reference to its settings or nothing.
    if (entry.kind == EntryKind::Write) {
        // The chained calls fill the lowest numbered marker first: the count of changes, then the
        // translated answer.
        parts.append(text(QStringLiteral("HistoryChanged"))
                         .arg(entry.changes.size())
                         .arg(text(answerKey(entry.answer))));
        if (!entry.answerText.isEmpty())
            parts.append(entry.answerText);
    } else if (entry.kind != EntryKind::Read) {
        // The folder is dropped. A negative size gives the no-file text, while a size of 0 is
        // still shown as bytes.
        parts.append(QFileInfo(entry.file.path).fileName());
        parts.append(
            entry.file.size < 0
                ? text(QStringLiteral("HistoryNoFile"))
                : text(QStringLiteral("HistoryBytes")).arg(QLocale().toString(entry.file.size)));
        if (!entry.file.result.isEmpty())
            parts.append(entry.file.result);
    }
    // A write refers to the settings it replaced, hence the different wording; an id of 0 or less
    // adds no reference.
    if (entry.stateId > 0)
        parts.append(text(entry.kind == EntryKind::Write ? QStringLiteral("HistoryStateBefore")
                                                         : QStringLiteral("HistoryState"))
                         .arg(entry.stateId));
    return parts.join(QStringLiteral("; "));
}

} // namespace

HistoryView::HistoryView(QWidget *parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_list(new QTreeWidget(this))
    , m_buttons(new QDialogButtonBox(this))
{
    setObjectName(QStringLiteral("HistoryView"));
    m_summary->setObjectName(QStringLiteral("HistorySummary"));
    // The summary contains the terminal's name, which plain text shows literally even if it has
    // markup characters.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("HistoryList"));
    m_list->setColumnCount(4);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    // Buttons with the action role leave the dialog open when clicked; the reject role of the last
    // one closes it.
    m_compare = m_buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_restore = m_buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_export = m_buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_close = m_buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_compare->setObjectName(QStringLiteral("btnHistoryCompare"));
    m_restore->setObjectName(QStringLiteral("btnHistoryRestore"));
    m_export->setObjectName(QStringLiteral("btnHistoryExport"));
    // Taking old settings over the page's is a deliberate click, never Enter.
    for (QPushButton *button : {m_compare, m_restore, m_export})
        button->setAutoDefault(false);
    // This signal also carries the entry's time, so it needs an entry to read it from and is not
    // sent without one.
    connect(m_compare, &QPushButton::clicked, this, [this] {
        if (const QTreeWidgetItem *item = entryItem())
            Q_EMIT compareRequested(chosenState(), item->text(TimeColumn));
    });
    connect(m_restore, &QPushButton::clicked, this,
            [this] { Q_EMIT restoreRequested(chosenState()); });
    // The id is 0 when no entry with settings is chosen, and the signal is sent all the same.
    connect(m_export, &QPushButton::clicked, this,
            [this] { Q_EMIT exportRequested(chosenState()); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &HistoryView::followChoice);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_buttons);
    resize(900, 520);
    // The window's theme, now and when it changes.
    if (parent) {
        // A dialog is a window of its own and does not take over its parent's palette by itself.
        setPalette(parent->palette());
        parent->installEventFilter(this);
    }
    followChoice();
}

bool HistoryView::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here and still reaches the parent.
    if (watched == parentWidget() && event->type() == QEvent::PaletteChange)
        setPalette(parentWidget()->palette());
    return QDialog::eventFilter(watched, event);
}

void HistoryView::setHistory(const QString &terminal, const QList<JournalEntry> &entries,
                             int language)
{
    const auto text = [language](const QString &key) { return translate(language, key); };
    setWindowTitle(text(QStringLiteral("HistoryTitle")).arg(terminal));
    m_summary->setText(
        entries.isEmpty()
            ? text(QStringLiteral("HistoryEmpty"))
            : text(QStringLiteral("HistorySummary")).arg(terminal).arg(entries.size()));
    m_list->setHeaderLabels(
        {text(QStringLiteral("HistoryTime")), text(QStringLiteral("HistoryEvent")),
         text(QStringLiteral("HistoryUser")), text(QStringLiteral("HistoryDetail"))});
    m_compare->setText(text(QStringLiteral("HistoryCompare")));
    m_restore->setText(text(QStringLiteral("Restore")));
    m_export->setText(text(QStringLiteral("SettingsExport")));
    m_close->setText(text(QStringLiteral("Close")));
    m_restore->setToolTip(Form::plainToolTip(text(QStringLiteral("HistoryRestoreTip"))));
    m_export->setToolTip(Form::plainToolTip(text(QStringLiteral("HistoryExportTip"))));

    // The same entry stays chosen when the list is filled anew.
    const QTreeWidgetItem *chosen = entryItem();
    // The id is taken before clear deletes the items. With nothing chosen it is an invalid
    // variant, which matches no line.
    const QVariant chosenId = chosen ? chosen->data(TimeColumn, EntryRole) : QVariant();
    m_list->clear();
    for (const JournalEntry &entry : entries)
        addEntry(entry, language);
    // A choice made on a change line comes back as the line of its entry. If the entry is gone
    // from the list, no other is picked here.
    for (int line = 0; line < m_list->topLevelItemCount(); ++line) {
        if (m_list->topLevelItem(line)->data(TimeColumn, EntryRole) == chosenId)
            m_list->setCurrentItem(m_list->topLevelItem(line));
    }
    // The widths come from the texts, so this follows the filling.
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    // The buttons are brought in line even if the refill made no line current.
    followChoice();
}

void HistoryView::addEntry(const JournalEntry &entry, int language)
{
    // User "operator" on machine "PC1" is shown as "operator@PC1"; without a machine the user
    // stands alone.
    const QString who = entry.machine.isEmpty() ? entry.user : entry.user + u'@' + entry.machine;
    // Constructing the item with the list appends it and gives the tree ownership, so the lines
    // keep the order of the entries.
    auto *item = new QTreeWidgetItem(m_list, {timeText(entry.time),
                                              translate(language, eventKey(entry.kind)), who,
                                              detailText(entry, language)});
    item->setData(TimeColumn, StateRole, entry.stateId);
    item->setData(TimeColumn, EntryRole, entry.id);
    for (const SettingChange &change : entry.changes) {
        auto *line =
            new QTreeWidgetItem(item, {change.caption + QStringLiteral(": ") + change.before +
                                       QStringLiteral(" → ") + change.after});
        // Spanning and expanding work only on items already in a tree, which holds because the
        // entry was built in m_list.
        line->setFirstColumnSpanned(true);
    }
    item->setExpanded(true);
}

// The tree has two levels, so one step up is enough. The result is null when no line is current.
QTreeWidgetItem *HistoryView::entryItem() const
{
    QTreeWidgetItem *item = m_list->currentItem();
    return item && item->parent() ? item->parent() : item;
}

qint64 HistoryView::chosenState() const
{
    const QTreeWidgetItem *item = entryItem();
    return item ? item->data(TimeColumn, StateRole).toLongLong() : 0;
}

// Export is left alone and stays enabled without a state.
void HistoryView::followChoice()
{
    const bool state = chosenState() > 0;
    m_compare->setEnabled(state);
    m_restore->setEnabled(state);
}
