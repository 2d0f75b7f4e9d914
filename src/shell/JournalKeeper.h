#pragma once

#include "journal/Journal.h"
#include "settings/SettingsBackup.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class Device;
class MainWindow;

// Keeps the program's journal: opened once the window is painted (or when first needed), it
// takes each settings read of the current terminal, the backup before every Apply, the write
// with its changes and the terminal's answer, each .cfg opened or saved and each memory download
// and firmware upload. What the terminal's answers bring is written once the received chunk is
// through, never in its time. A journal that cannot be opened or written is told once, as a
// hint, and the program goes on without it; Apply then asks before it writes.
class JournalKeeper : public QObject, public SettingsBackup
{
    Q_OBJECT

public:
    // `path`: the journal's file, empty for the one in the data folder; `kept` false keeps none.
    JournalKeeper(MainWindow &window, const QString &path, bool kept);
    ~JournalKeeper() override;

    // Opens the journal unless it was tried already.
    void open();
    // The journal, opened if it was not yet; nullptr when none is kept.
    Journal *journal();
    // Why the journal took nothing, in the window's language.
    QString failureText() const;

    bool keep(const QByteArray &image, QString *reason) override;

Q_SIGNALS:
    // An entry was stored.
    void recorded();

private:
    // A read waits a moment for the terminal's IMEI, which may come just after its settings, so
    // that the read and what follows it are one terminal of the journal.
    void holdRead(const QByteArray &image);
    void followIdentity();
    void recordHeldReadsSoon();
    void recordHeldReads();
    // Hands the current terminal to `record`, which says whether the entry was stored.
    void withTerminal(const std::function<bool(Journal &, const TerminalIdentity &)> &record);
    void recordWrite();
    void recordAnswer(qint64 writeId, WriteAnswer answer, const QString &text);
    void recordFile(EntryKind kind, const QString &path);
    void recordOperation(int operation, const QString &state, const QString &path,
                         const TerminalIdentity &terminal);
    QString translated(const QString &key) const;

    MainWindow &m_window;
    Journal *m_journal = nullptr;
    QString m_path;
    bool m_openTried = false;
    struct HeldRead
    {
        QPointer<Device> device;
        TerminalIdentity terminal; // as it was, should the device go meanwhile
        QByteArray image;
    };
    QList<HeldRead> m_heldReads;
    QTimer m_identityWait;
    // The entry of the write whose answer is still to come, and of the last one taken (whose
    // read-back may still come); 0 for none.
    qint64 m_unanswered = 0;
    qint64 m_taken = 0;
};
