#pragma once

#include "journal/JournalTypes.h"
#include "journal/PasswordMask.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <optional>

// Every terminal's settings kept before they are changed, and what was done to them: an SQLite
// file (WAL, so that a second program can read while this one writes) of each settings read,
// each write with its changes and the terminal's answer, each .cfg opened or saved and each
// memory download and firmware upload. Nothing else depends on it: a journal that cannot be
// opened or written says so once (failed()) and every call then tells what it did by its result.
// An entry is one short transaction, cheap enough for the GUI thread: in the file when it
// returns, so that a crash of the program loses none; the backup before a write is on the disk
// too. Like every Qt SQL connection, a journal is used from the thread that opened it.
class Journal : public QObject
{
    Q_OBJECT

public:
    enum class Access
    {
        ReadWrite,
        ReadOnly, // for looking and exporting: the file is neither created nor changed
    };
    // Why the journal records nothing, or did not record the last entry.
    enum class Failure
    {
        None,
        CannotOpen, // no such file or folder, or no right to it
        ReadOnly,
        NotAJournal, // corrupt, or another kind of file
        NewerVersion,
        Busy, // another program held the file for longer than the busy time-out
        WriteFailed,
    };
    Q_ENUM(Failure)
    // How long a write waits for another program's write to end.
    static constexpr int DefaultBusyTimeoutMs = 2000;

    explicit Journal(QObject *parent = nullptr);
    ~Journal() override;

    // The journal's file in the data folder.
    static QString defaultPath();

    // Opens `path` (a ReadWrite journal creates it and brings its tables up to date). False when
    // it cannot; the journal then records nothing.
    bool open(const QString &path, Access access = Access::ReadWrite,
              int busyTimeoutMs = DefaultBusyTimeoutMs);
    bool isOpen() const { return m_database.isOpen(); }
    QString path() const { return m_path; }
    // The latest failure and what it means, naming the file.
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_errorText; }

    // --- Recording: each returns whether the entry is stored -----------------------------------
    // A settings read: the image (once per distinct content) and the entry.
    bool recordRead(const TerminalIdentity &terminal, const QByteArray &image);
    // Before a write: true when the terminal's latest read holds `image`, or it was recorded
    // as a read now, and it is on the disk. False means the settings as read are not in the
    // journal.
    bool ensureBackup(const TerminalIdentity &terminal, const QByteArray &image);
    // A write; the id of its entry, which its answer goes to, or 0 when it was not stored. The
    // image before is kept as the write's state before, stored now if it was not.
    qint64 recordWrite(const TerminalIdentity &terminal, const SettingsWrite &write);
    bool recordAnswer(qint64 writeId, WriteAnswer answer, const QString &text);
    bool recordFile(const TerminalIdentity &terminal, const FileEvent &event);

    // --- Looking back ------------------------------------------------------------------------
    QList<JournalTerminal> terminals() const;
    std::optional<JournalTerminal> terminal(const TerminalIdentity &identity) const;
    // The terminal's entries, newest first, each write with its changes.
    QList<JournalEntry> history(qint64 terminalId) const;
    // A state to restore; none when no state has that id.
    std::optional<StoredState> state(qint64 stateId) const;
    // Every state of a terminal, oldest first.
    QList<StoredState> states(qint64 terminalId) const;

Q_SIGNALS:
    // The first failure, to be told to the user once; errorText() follows later ones.
    void failed(Journal::Failure failure, const QString &text);

private:
    struct Statements;
    struct Problem
    {
        Failure failure;
        QSqlError error;
    };
    // Readies the open file: its tables, its salt and the statements of the entries.
    std::optional<Problem> prepare(Access access);
    void close();
    std::optional<QByteArray> readSalt() const;
    // How far a commit goes before it returns: into the file, which a crash of the program
    // does not undo, or onto the disk, which a power cut does not either.
    enum class Sync
    {
        Normal,
        ToDisk,
    };
    // Runs `work` in one write transaction; false when it did not commit, with the failure
    // noted when a statement failed.
    bool write(Sync sync, const std::function<bool()> &work);
    // Executes a statement of a write, keeping its error.
    bool run(QSqlQuery &query, const QString &statement = QString());
    bool fail(Failure failure, const QSqlError &error);
    std::optional<qint64> terminalId(const TerminalIdentity &terminal, qint64 now);
    // The id of the state with the masked image's content, stored now when it was not.
    std::optional<qint64> stateId(qint64 terminal, const QByteArray &maskedImage, qint64 now);
    std::optional<qint64> insertEntry(qint64 terminal, const TerminalIdentity &identity,
                                      const JournalEntry &entry);
    bool insertRead(qint64 terminal, const TerminalIdentity &identity,
                    const PasswordMask::MaskedImage &masked);
    bool latestReadHolds(qint64 terminal, const PasswordMask::MaskedImage &masked);

    QSqlDatabase m_database;
    QString m_path;
    std::unique_ptr<Statements> m_statements;
    PasswordMask m_mask;
    QString m_user;
    QString m_machine;
    Failure m_failure = Failure::None;
    QString m_errorText;
    bool m_failureTold = false;
    QSqlError m_statementError; // of the write running
};
