/*
 * Shows a terminal's journal history and carries out what is asked of it: comparing, restoring and
 * exporting stored settings. show() fixes which terminal the view is about, and refresh() reloads
 * it whenever the journal stores an entry or the page changes language. Comparison and restore go
 * through currentState(), which accepts a state only if it belongs to the device selected at that
 * moment, while the export from the view keeps to the terminal shown. Results are told as a hint
 * in the window, and save() and restore() also return them to the caller.
 */
#include "shell/JournalHistory.h"

#include "i18n/Dictionary.h"
#include "journal/JournalExport.h"
#include "link/Device.h"
#include "protocol/operations/Operations.h"
#include "settings/SettingsJournal.h"
#include "settings/SettingsPage.h"
#include "shell/JournalKeeper.h"
#include "shell/MainWindow.h"
#include "shell/OperationDialogs.h"
#include "ui/FileDialogs.h"

#include <QAction>
#include <QFileInfo>

JournalHistory::JournalHistory(MainWindow &window, JournalKeeper &keeper)
    : QObject(&window)
    , m_window(window)
    , m_keeper(keeper)
{
    // The window's settings page has to exist by now, as its action and signals are connected
    // here.
    SettingsPage *page = window.settingsPage();
    connect(page->historyAction(), &QAction::triggered, this, &JournalHistory::show);
    connect(page, &SettingsPage::retranslated, this, &JournalHistory::refresh);
    connect(&keeper, &JournalKeeper::recorded, this, &JournalHistory::refresh);
}

QString JournalHistory::translated(const QString &key) const
{
    return translate(m_window.context().language(), key);
}

// Shows the hint and returns the same text, so that a caller can report exactly what the user saw.
JournalHistory::Outcome JournalHistory::tell(bool ok, const QString &text)
{
    m_window.context().showHint(ok ? HintKind::Success : HintKind::Notice, text);
    return {ok, text};
}

void JournalHistory::show()
{
    const Device *device = m_window.currentDevice();
    Journal *journal = m_keeper.journal();
    if (!journal || !device)
        return;
    // A journal object can be there without being open, for instance after a failed attempt, so
    // the reason is shown instead of an empty history.
    if (!journal->isOpen()) {
        tell(false, m_keeper.failureText());
        return;
    }
    // A copy of the identity, not the device: the view stays on this terminal when another device
    // is selected or this one is unplugged.
    m_shown = SettingsJournal::identityOf(*device);
    m_shownLabel = Questions::terminalLabel(*device);
    // The view is made once and reused. The guarded pointer turns null if the view is destroyed,
    // and the next call then makes and connects a new one.
    if (!m_view) {
        m_view = new HistoryView(&m_window);
        connect(m_view, &HistoryView::compareRequested, this, &JournalHistory::compare);
        connect(m_view, &HistoryView::restoreRequested, this, &JournalHistory::restore);
        connect(m_view, &HistoryView::exportRequested, this, &JournalHistory::exportChosen);
    }
    // Shown before it is filled, because refresh() does nothing for a view that is not visible.
    m_view->show();
    refresh();
    m_view->raise();
    m_view->activateWindow();
}

void JournalHistory::refresh()
{
    if (!m_view || !m_view->isVisible())
        return;
    // Dereferenced without a check: the view is created in show(), after a journal was found, and
    // the keeper does not drop its journal while it lives.
    const Journal &journal = *m_keeper.journal();
    const std::optional<JournalTerminal> terminal = journal.terminal(m_shown);
    m_view->setHistory(m_shownLabel,
                       terminal ? journal.history(terminal->id) : QList<JournalEntry>(),
                       m_window.context().language());
}

// The tests run from the most basic cause to the most specific, and the first that applies
// supplies the text. On success the function returns from inside the chain and leaves `why`
// untouched; `why` must not be null.
std::optional<JournalTerminal> JournalHistory::currentTerminal(QString *why)
{
    const Journal *journal = m_keeper.journal();
    const Device *device = m_window.currentDevice();
    if (!journal)
        *why = translated(QStringLiteral("JournalNotKept"));
    else if (!journal->isOpen())
        *why = m_keeper.failureText();
    else if (!device)
        *why = translated(QStringLiteral("mes_settingsnodevice"));
    else if (std::optional<JournalTerminal> terminal =
                 journal->terminal(SettingsJournal::identityOf(*device)))
        return terminal;
    else
        *why = translated(QStringLiteral("HistoryEmpty"));
    return std::nullopt;
}

std::optional<StoredState> JournalHistory::currentState(qint64 stateId, QString *why)
{
    const std::optional<JournalTerminal> terminal = currentTerminal(why);
    if (!terminal)
        return std::nullopt;
    // State numbers are looked up in the whole journal, so the owner is compared as well. Another
    // terminal's state is refused with the same text as a number that does not exist, which keeps
    // one device's settings from being loaded for another.
    std::optional<StoredState> state = m_keeper.journal()->state(stateId);
    if (state && state->terminalId == terminal->id)
        return state;
    *why = translated(QStringLiteral("HistoryNoState")).arg(stateId);
    return std::nullopt;
}

JournalHistory::Outcome JournalHistory::save(const QString &path)
{
    QString why;
    const std::optional<JournalTerminal> terminal = currentTerminal(&why);
    if (!terminal)
        return tell(false, why);
    // The list holds the current terminal alone, so other terminals in the journal stay out of the
    // file.
    if (!JournalExport::save(*m_keeper.journal(), {*terminal}, path))
        return tell(false, translated(QStringLiteral("mes_filesaveerror")) + u' ' + path);
    return tell(true, translated(QStringLiteral("mes_filesave")));
}

JournalHistory::Outcome JournalHistory::restore(qint64 stateId)
{
    QString why;
    const std::optional<StoredState> state = currentState(stateId, &why);
    if (!state)
        return tell(false, why);
    // No value means the page did not take the image; zero means it was taken but differs in
    // nothing, which gets a message of its own.
    const std::optional<int> changes = m_window.settingsPage()->loadAsChanges(state->image);
    if (!changes)
        return tell(false, translated(QStringLiteral("HistoryLocked")));
    return tell(true, *changes == 0 ? translated(QStringLiteral("HistoryRestoredNone"))
                                    : translated(QStringLiteral("HistoryRestored")).arg(*changes));
}

void JournalHistory::compare(qint64 stateId, const QString &when)
{
    QString why;
    const std::optional<StoredState> state = currentState(stateId, &why);
    if (!state) {
        tell(false, why);
        return;
    }
    // The callback passes the state's number rather than its image, so restore() checks the
    // terminal again when the button is used; the selected device may have changed while the
    // comparison was open.
    m_window.settingsPage()->compareWithImage(
        state->image,
        {translated(QStringLiteral("HistoryCompareTitle")).arg(when),
         translated(QStringLiteral("HistoryCompareSide")),
         translated(QStringLiteral("HistoryCompareNone")), translated(QStringLiteral("Restore")),
         false},
        [this, stateId] { restore(stateId); });
}

void JournalHistory::exportChosen(qint64 stateId)
{
    const Journal &journal = *m_keeper.journal();
    const std::optional<JournalTerminal> terminal = journal.terminal(m_shown);
    if (!terminal)
        return;
    // A chosen entry's settings as a .cfg by default, else the whole history.
    const bool settings = stateId > 0;
    // The file is named after the IMEI, or after the terminal's name when no IMEI was told.
    const QString stem =
        Operations::safeFileName(m_shown.imei.isEmpty() ? m_shown.name : m_shown.imei);
    const QString path = FileDialogs::askSave(
        m_view, settings ? FileDialogs::SaveKind::Configuration : FileDialogs::SaveKind::History,
        stem + (settings ? QStringLiteral(".cfg") : QStringLiteral("-history.json")),
        m_window.context().language());
    // No path was chosen, so the export ends without a hint.
    if (path.isEmpty())
        return;
    QString error;
    bool saved = false;
    // The suffix of the final path decides the format, not the entry chosen. With entry 12
    // selected, "a.json" still writes the whole history and "a.cfg" the settings of entry 12; a
    // path without the json suffix and no stored state to write ends in the hint to choose an
    // entry.
    if (QFileInfo(path).suffix().toLower() == u"json") {
        saved = JournalExport::save(journal, {*terminal}, path);
    } else if (const std::optional<StoredState> state = journal.state(stateId); state) {
        saved = SettingsModel::writeConfig(path, state->image, &error);
    } else {
        tell(false, translated(QStringLiteral("HistoryChoose")));
        return;
    }
    if (saved)
        tell(true, translated(QStringLiteral("mes_filesave")));
    else
        tell(false, translated(QStringLiteral("mes_filesaveerror")) + u' ' + error);
}
