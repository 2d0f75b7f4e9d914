/*
 * Turns what happens on the settings page and in device operations into journal entries. Settings
 * reads are first held in a list until the terminal's IMEI is known or a wait runs out;
 * withTerminal() stores those held reads before it adds anything newer, which keeps the entries in
 * order. A write leaves its entry number behind, and the answer and the read-back that follow are
 * attached to it by that number. Nothing is connected when no journal is to be kept. The file is
 * opened on first use, and one attempt is all it gets.
 */
#include "shell/JournalKeeper.h"

#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "protocol/operations/Operations.h"
#include "settings/SettingsJournal.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"

#include <QAction>

namespace {

// How long a read waits for the terminal's IMEI.
constexpr int IdentityWaitMs = 5000;

// No default branch, so a compiler can warn when a new failure is added without a text. None
// shares the general write-failure text, which is also what failureText() gives when there is no
// journal.
QString failureKey(Journal::Failure failure)
{
    switch (failure) {
    case Journal::Failure::CannotOpen:
        return QStringLiteral("JournalCannotOpen");
    case Journal::Failure::ReadOnly:
        return QStringLiteral("JournalReadOnly");
    case Journal::Failure::NotAJournal:
        return QStringLiteral("JournalDamaged");
    case Journal::Failure::NewerVersion:
        return QStringLiteral("JournalNewer");
    case Journal::Failure::Busy:
        return QStringLiteral("JournalBusy");
    case Journal::Failure::None:
    case Journal::Failure::WriteFailed:
        break;
    }
    return QStringLiteral("JournalWriteFailed");
}

} // namespace

JournalKeeper::JournalKeeper(MainWindow &window, const QString &path, bool kept)
    : QObject(&window)
    , m_window(window)
    , m_path(path.isEmpty() ? Journal::defaultPath() : path)
{
    // Leaves m_journal null and the page without a backup; the other methods test for that null.
    if (!kept)
        return;
    // Creates the object without touching the file; open() does that later.
    m_journal = new Journal(this);
    connect(m_journal, &Journal::failed, this, [this] {
        m_window.context().showHint(HintKind::Notice,
                                    translated(QStringLiteral("JournalFailed")).arg(failureText()));
    });
    SettingsPage *page = window.settingsPage();
    page->setBackup(this);
    page->historyAction()->setVisible(true);
    m_identityWait.setSingleShot(true);
    m_identityWait.setInterval(IdentityWaitMs);
    connect(&m_identityWait, &QTimer::timeout, this, &JournalKeeper::recordHeldReads);
    connect(page, &SettingsPage::settingsRead, this, &JournalKeeper::holdRead);
    connect(page, &SettingsPage::writing, this, &JournalKeeper::recordWrite);
    // Queued, so the entry is written after the code that emitted the signal has returned. The
    // same holds for the read-back below, and both arrive in the order they were emitted.
    connect(
        page, &SettingsPage::writeEnded, this,
        [this](bool taken) {
            // Has to come before the exchange, which sets m_unanswered to 0. For a write stored as
            // entry 12, a positive answer moves 12 to m_taken and records Saved; the read-back
            // then adds its detail to 12. After a refusal m_taken is 0, so a later read-back
            // records nothing.
            m_taken = taken ? m_unanswered : 0;
            recordAnswer(std::exchange(m_unanswered, 0),
                         taken ? WriteAnswer::Saved : WriteAnswer::Refused, QString());
        },
        Qt::QueuedConnection);
    // What the read-back found is the answer's text.
    connect(
        page, &SettingsPage::writeVerified, this,
        [this](bool, const QString &detail) {
            recordAnswer(std::exchange(m_taken, 0), WriteAnswer::Saved, detail);
        },
        Qt::QueuedConnection);
    connect(page, &SettingsPage::fileOpened, this,
            [this](const QString &file) { recordFile(EntryKind::ConfigOpened, file); });
    connect(page, &SettingsPage::fileSaved, this,
            [this](const QString &file) { recordFile(EntryKind::ConfigSaved, file); });
    // A download ends with its last block, and the device may be gone by the time it is kept.
    connect(window.operations(), &Operations::ended, this,
            [this](int operation, const QString &state, const QString &, const QString &file,
                   Device *device) {
                if (!device)
                    return;
                // The identity is copied now and the entry written on a later turn of the event
                // loop, so the device pointer is not used after this handler returns.
                QTimer::singleShot(0, this,
                                   [=, this, terminal = SettingsJournal::identityOf(*device)] {
                                       recordOperation(operation, state, file, terminal);
                                   });
            });
}

JournalKeeper::~JournalKeeper()
{
    // The window is going: nothing is shown of it any more.
    const QSignalBlocker quiet(this);
    // Reads may still be waiting for an IMEI and would be lost otherwise. The journal is a child
    // object, deleted after this body has run, so it can still be written here.
    recordHeldReads();
}

void JournalKeeper::open()
{
    if (!m_journal || m_openTried)
        return;
    // Set before the attempt, so that a call made in response to a failure does not open the file
    // a second time. A failed attempt is not repeated.
    m_openTried = true;
    m_journal->open(m_path);
}

// A pointer that is not null does not mean an open journal: after a failed attempt the object is
// still returned, so check isOpen() where the difference matters.
Journal *JournalKeeper::journal()
{
    open();
    return m_journal;
}

QString JournalKeeper::translated(const QString &key) const
{
    return translate(m_window.context().language(), key);
}

QString JournalKeeper::failureText() const
{
    const Journal::Failure failure = m_journal ? m_journal->failure() : Journal::Failure::None;
    return translated(failureKey(failure)).arg(m_path);
}

// `kept` starts true and changes only if the journal was asked. Without a current device, or
// without a journal, the result is therefore true and `reason` stays untouched.
bool JournalKeeper::keep(const QByteArray &image, QString *reason)
{
    bool kept = true;
    withTerminal([&](Journal &journal, const TerminalIdentity &terminal) {
        kept = journal.ensureBackup(terminal, image);
        return kept;
    });
    if (!kept)
        *reason = failureText();
    return kept;
}

void JournalKeeper::holdRead(const QByteArray &image)
{
    Device *device = m_window.currentDevice();
    if (!device)
        return;
    // Keeps the device by guarded pointer and its identity as a copy, so the read can still be
    // assigned if the device disappears.
    m_heldReads.append({device, SettingsJournal::identityOf(*device), image});
    if (!device->imei().isEmpty()) {
        recordHeldReadsSoon();
        return;
    }
    // Several reads may come before the IMEI does; the unique connection keeps followIdentity()
    // from being attached twice. Qt supports this for member functions but not for lambdas.
    connect(device, &Device::identityChanged, this, &JournalKeeper::followIdentity,
            Qt::UniqueConnection);
    // A running wait is not restarted, so the first held read sets the limit: reads at 0 and 3000
    // ms are both stored at 5000 ms.
    if (!m_identityWait.isActive())
        m_identityWait.start();
}

void JournalKeeper::followIdentity()
{
    // The identity can change without an IMEI being told yet, and then the wait goes on. sender()
    // is valid because this slot is called through the signal connection alone.
    if (const auto *device = qobject_cast<const Device *>(sender()); !device->imei().isEmpty())
        recordHeldReadsSoon();
}

void JournalKeeper::recordHeldReadsSoon()
{
    QTimer::singleShot(0, this, &JournalKeeper::recordHeldReads);
}

void JournalKeeper::recordHeldReads()
{
    m_identityWait.stop();
    // With nothing held, the journal is not opened just for this call.
    Journal *journal = m_heldReads.isEmpty() ? nullptr : this->journal();
    // The list is emptied before the loop, so a slot that reacts to recorded() and leads back here
    // does not store the same reads twice.
    for (const HeldRead &read : std::exchange(m_heldReads, {})) {
        // A device still present is asked again, since its IMEI may have come since the read;
        // otherwise the copy taken at that time is used.
        if (journal && journal->recordRead(read.device ? SettingsJournal::identityOf(*read.device)
                                                       : read.terminal,
                                           read.image))
            Q_EMIT recorded();
    }
}

// `record` is called at most once, and not at all without a journal or a current device. A caller
// that needs a result must give its variable a value for that case beforehand.
void JournalKeeper::withTerminal(
    const std::function<bool(Journal &, const TerminalIdentity &)> &record)
{
    // What was read comes before what follows it.
    recordHeldReads();
    Journal *journal = this->journal();
    const Device *device = m_window.currentDevice();
    if (journal && device && record(*journal, SettingsJournal::identityOf(*device)))
        Q_EMIT recorded();
}

void JournalKeeper::recordWrite()
{
    const SettingsPage &page = *m_window.settingsPage();
    // Cleared first: if nothing is stored below, the coming answer must not be attached to an
    // earlier write.
    m_unanswered = 0;
    withTerminal([&](Journal &journal, const TerminalIdentity &terminal) {
        m_unanswered = journal.recordWrite(
            terminal, {page.heldImage(), SettingsJournal::pendingChanges(
                                             page.model(), m_window.context().language())});
        return m_unanswered > 0;
    });
}

void JournalKeeper::recordAnswer(qint64 writeId, WriteAnswer answer, const QString &text)
{
    // A number above 0 can only have come from a stored write, so m_journal is not null when it is
    // used here. The 0 of a write that was not stored ends the call.
    if (writeId > 0 && m_journal->recordAnswer(writeId, answer, text))
        Q_EMIT recorded();
}

void JournalKeeper::recordFile(EntryKind kind, const QString &path)
{
    withTerminal([&](Journal &journal, const TerminalIdentity &terminal) {
        return journal.recordFile(terminal, FileEvent::describe(kind, path));
    });
}

void JournalKeeper::recordOperation(int operation, const QString &state, const QString &path,
                                    const TerminalIdentity &terminal)
{
    Journal *journal = this->journal();
    if (!journal)
        return;
    // Every operation other than the firmware upload is filed as a memory download.
    const EntryKind kind =
        operation == Device::FirmwareUpload ? EntryKind::FirmwareUpload : EntryKind::MemoryDownload;
    // A download that did not end wrote nothing: a file at its path is an older one.
    const FileEvent event = kind == EntryKind::MemoryDownload && state != u"end"
                                ? FileEvent{kind, path, -1, {}, state}
                                : FileEvent::describe(kind, path, state);
    if (journal->recordFile(terminal, event))
        Q_EMIT recorded();
}
