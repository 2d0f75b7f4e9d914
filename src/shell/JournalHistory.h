#pragma once

#include "journal/Journal.h"
#include "settings/HistoryView.h"

#include <QObject>
#include <QPointer>

#include <optional>

class JournalKeeper;
class MainWindow;

// The current terminal's history in the journal: the view the settings page's History… opens,
// with its comparison, restore and export, and the --do steps that write the history out or
// take kept settings back. Restored settings are changes on the page like typed ones: only
// Apply writes them.
class JournalHistory : public QObject
{
    Q_OBJECT

public:
    JournalHistory(MainWindow &window, JournalKeeper &keeper);

    // What an action came to: the hint the window showed of it.
    struct Outcome
    {
        bool ok = false;
        QString text;
    };

    // Opens (or raises) the view on the current terminal's history.
    void show();
    // The view, once opened.
    HistoryView *view() const { return m_view; }
    // Writes the current terminal's history as JSON to `path` ("-": standard output).
    Outcome save(const QString &path);
    // Puts the settings `stateId` of the current terminal on the page as changes.
    Outcome restore(qint64 stateId);

private:
    // The current terminal's entry in the journal; none, with `why`, when there is none.
    std::optional<JournalTerminal> currentTerminal(QString *why);
    // The settings `stateId` when they are the current terminal's; none, with `why`, else.
    std::optional<StoredState> currentState(qint64 stateId, QString *why);
    // Fills the view anew, when it is on show.
    void refresh();
    void compare(qint64 stateId, const QString &when);
    void exportChosen(qint64 stateId);
    // Shows `text` as the hint of an action that came to `ok`.
    Outcome tell(bool ok, const QString &text);
    QString translated(const QString &key) const;

    MainWindow &m_window;
    JournalKeeper &m_keeper;
    QPointer<HistoryView> m_view;
    // The terminal the view shows, and how it is named.
    TerminalIdentity m_shown;
    QString m_shownLabel;
};
