#pragma once

#include "journal/JournalTypes.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the journal holds of one terminal, newest first: its settings reads and writes, each
// write with its changes, and the files that went to it or came from it. A window beside the
// main one, which the user may keep open while working; what its buttons do is the caller's.
class HistoryView : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryView(QWidget *parent);

    // Shows `entries` (newest first) of the terminal `terminal` names, in `language`.
    void setHistory(const QString &terminal, const QList<JournalEntry> &entries, int language);
    // The settings of the chosen entry: the ones read, or the ones a write replaced; 0 for none.
    qint64 chosenState() const;
    QTreeWidget *list() const { return m_list; }

Q_SIGNALS:
    // `when` names the chosen entry, as the list shows its time.
    void compareRequested(qint64 stateId, const QString &when);
    void restoreRequested(qint64 stateId);
    // The chosen entry's settings as a .cfg, or the whole history as JSON.
    void exportRequested(qint64 stateId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The entry an item of the list belongs to: itself, or the write whose change it shows.
    QTreeWidgetItem *entryItem() const;
    void followChoice();
    void addEntry(const JournalEntry &entry, int language);

    QLabel *m_summary;
    QTreeWidget *m_list;
    QDialogButtonBox *m_buttons;
    QPushButton *m_compare;
    QPushButton *m_restore;
    QPushButton *m_export;
    QPushButton *m_close;
};
