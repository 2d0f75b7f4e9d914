#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The plain data the journal keeps: what the program hands it, and what it gives back. The
// journal knows nothing of the settings page or the devices; the shell fills these in.

// The terminal an entry is about: known by its IMEI, or, while it has told none, by its name and
// the port it is on.
struct TerminalIdentity
{
    QString imei;
    QString name;
    QString port;
    QString deviceType;
    QString softwareVersion;

    // What the journal tells terminals apart by.
    QString key() const;
};

// What an entry records. The numbers are stored: never reuse one.
enum class EntryKind
{
    Read = 1,     // the settings the terminal reported
    Write = 2,    // settings written to it
    ConfigOpened, // a .cfg file loaded into its page
    ConfigSaved,  // its page saved to a .cfg file
    MemoryDownload,
    FirmwareUpload,
};

// One setting an Apply changes, as the page shows it. The journal masks the device password's
// texts and keeps their keyed hashes instead, which tell whether two passwords are the same.
struct SettingChange
{
    int number = 0;
    QString alias;
    QString caption;
    QString before;
    QString after;
    QByteArray beforeHash; // set by the journal for the password, empty otherwise
    QByteArray afterHash;
};

// The terminal's answer to a write. The numbers are stored.
enum class WriteAnswer
{
    None = 0, // no answer (yet)
    Saved = 1,
    Refused = 2,
};

// A write of settings to a terminal: the image it had before (the one the backup stored; empty
// when the device family sends no image) and what changed.
struct SettingsWrite
{
    QByteArray imageBefore;
    QList<SettingChange> changes;
};

// A file that went to or came from a terminal: a .cfg opened or saved, a memory download, a
// firmware upload.
struct FileEvent
{
    EntryKind kind = EntryKind::ConfigSaved;
    QString path;
    qint64 size = -1; // -1: no file there
    QByteArray sha256;
    QString result; // how a download or an upload ended: "end", "failed", "cancelled"

    // The event with the size and SHA-256 of the file at `path` as it is now.
    static FileEvent describe(EntryKind kind, const QString &path,
                              const QString &result = QString());
};

// --- What the journal gives back -----------------------------------------------------------

struct JournalTerminal
{
    qint64 id = 0;
    TerminalIdentity identity; // as last seen
    QDateTime firstSeen;
    QDateTime lastSeen;
};

struct JournalEntry
{
    qint64 id = 0;
    EntryKind kind = EntryKind::Read;
    QDateTime time; // UTC
    QString user;
    QString machine;
    QString softwareVersion; // the terminal's at that time
    // Read: the state read. Write: the state before it (0 when it was not stored).
    qint64 stateId = 0;
    QByteArray passwordHash; // read: the keyed hash of the password record; empty for none
    WriteAnswer answer = WriteAnswer::None;
    QString answerText;
    QList<SettingChange> changes;
    FileEvent file; // the file kinds
};

// Settings as a terminal reported them, stored once per distinct content: the image without its
// password record, which restoring it therefore leaves as it is.
struct StoredState
{
    qint64 id = 0;
    qint64 terminalId = 0;
    QByteArray image;
    QByteArray sha256;
    QDateTime firstStored;
};
