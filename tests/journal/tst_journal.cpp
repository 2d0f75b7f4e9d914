/*
 * Runs a Journal against a real SQLite file in a temporary folder and checks what comes back
 * through its reading calls, its export and the raw bytes on disk. Each test gets a fresh folder
 * and an open journal from init(), records reads, writes, backups or file events built with
 * JournalSamples, then looks the terminal up again and compares its history and stored states.
 * History comes newest first and states oldest first, and the index checks in the tests rest on
 * both orders. The last two tests open journals of their own, to see how a damaged or locked file
 * is reported.
 */
#include "core/Common.h"
#include "journal/Journal.h"
#include "journal/JournalExport.h"
#include "JournalSamples.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

#include <unistd.h>

using namespace JournalSamples;

// Test data columns are handled by metatype, so the declaration stands ahead of the first
// addColumn and QFETCH that name this enum.
Q_DECLARE_METATYPE(EntryKind)

class TestJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every test function, and around every row of a
    // data-driven one, so no entry carries over from one row to the next.
    void init();
    void cleanup();
    void readsKeepEachContentOnce();
    void historyIsNewestFirstWithChanges();
    void answerOfAWrite();
    void backupBeforeAWrite();
    void passwordNeverStoredInClear();
    void fileEvents_data();
    void fileEvents();
    void terminalsByImeiElseNameAndPort();
    void exportHoldsHistoryAndStates();
    void openFailures_data();
    void openFailures();
    void busyJournalSaysSoAndRecovers();

private:
    // Valid only between init() and cleanup(), while m_dir holds a folder.
    QString journalPath() const { return m_dir->filePath(QStringLiteral("journal.sqlite")); }
    // Gives 0 for a terminal the journal does not know, so a failed lookup shows up in a later
    // comparison instead of dereferencing an empty optional.
    qint64 terminalId(const TerminalIdentity &identity) const;

    // Declared before m_journal on purpose: members are destroyed in reverse order, so the journal
    // closes its file before the folder is deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Journal> m_journal;
};

void TestJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_journal = std::make_unique<Journal>();
    // The folder has to exist by now, because journalPath() goes through m_dir. If the open fails,
    // Qt Test does not run the test function itself.
    QVERIFY2(m_journal->open(journalPath()), qPrintable(m_journal->errorText()));
}

void TestJournal::cleanup()
{
    // Close the journal first; the other way round, the folder would be removed under an open
    // database.
    m_journal.reset();
    m_dir.reset();
}

qint64 TestJournal::terminalId(const TerminalIdentity &identity) const
{
    const std::optional<JournalTerminal> known = m_journal->terminal(identity);
    return known ? known->id : 0;
}

void TestJournal::readsKeepEachContentOnce()
{
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    const TerminalIdentity other = terminal(QStringLiteral("861536030196438"));
    // Four reads follow: images 1, 1, 2 for one terminal and image 1 for another. The first
    // terminal should end with three history entries but two states, as its repeated image shares
    // one.
    QVERIFY2(m_journal->recordRead(tracker, image(1)), qPrintable(m_journal->errorText()));
    QVERIFY(m_journal->recordRead(tracker, image(1)));
    QVERIFY(m_journal->recordRead(tracker, image(2)));
    QVERIFY(m_journal->recordRead(other, image(1)));

    const QList<JournalEntry> history = m_journal->history(terminalId(tracker));
    QCOMPARE(history.size(), 3);
    const QList<StoredState> states = m_journal->states(terminalId(tracker));
    QCOMPARE(states.size(), 2);
    // history[2] and history[1] are the two reads of image 1, history[0] is the read of image 2;
    // states[0] and states[1] are those images in the order they were first stored.
    QCOMPARE(history[2].stateId, states[0].id);
    QCOMPARE(history[1].stateId, states[0].id);
    QCOMPARE(history[0].stateId, states[1].id);
    QCOMPARE(states[0].image, image(1));
    QCOMPARE(states[0].sha256, QCryptographicHash::hash(image(1), QCryptographicHash::Sha256));
    QCOMPARE(m_journal->state(states[1].id)->image, image(2));

    // The same settings on another terminal are a state of that terminal.
    const QList<StoredState> othersStates = m_journal->states(terminalId(other));
    QCOMPARE(othersStates.size(), 1);
    QVERIFY(othersStates[0].id != states[0].id);
    QCOMPARE(m_journal->state(othersStates[0].id)->terminalId, terminalId(other));
    // An id well past the few states stored here gives an empty optional.
    QVERIFY(!m_journal->state(othersStates[0].id + 100));
}

void TestJournal::historyIsNewestFirstWithChanges()
{
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    // Taken before the first record, as the lower bound for the entry times checked at the end,
    // which may lie up to one millisecond before it.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QVERIFY(m_journal->recordRead(tracker, image(1)));
    // The qualified call is needed: the new variable already hides the function of the same name
    // inside its own initializer.
    const QList<SettingChange> changes = JournalSamples::changes(QStringLiteral("apply"), 3);
    // recordWrite() returns the id of the new entry, and 0 when nothing was stored, hence the
    // comparison with zero. The image handed over is that of the settings before the write.
    QVERIFY(m_journal->recordWrite(tracker, {image(1), changes}) > 0);
    // The event is filled in by hand, with an invented size and hash. This test creates no such
    // file, so the journal has to take the description as given.
    QVERIFY(m_journal->recordFile(tracker, {EntryKind::ConfigSaved, QStringLiteral("/tmp/a.cfg"), 8,
                                            QByteArray(32, 'h'), QString()}));

    const QList<JournalEntry> history = m_journal->history(terminalId(tracker));
    QCOMPARE(history.size(), 3);
    QCOMPARE(history[0].kind, EntryKind::ConfigSaved);
    QCOMPARE(history[1].kind, EntryKind::Write);
    QCOMPARE(history[2].kind, EntryKind::Read);
    const JournalEntry &write = history[1];
    // Both entries carry image 1, so the write points at the state the read already stored.
    QCOMPARE(write.stateId, history[2].stateId);
    QCOMPARE(write.changes.size(), changes.size());
    for (int i = 0; i < changes.size(); ++i) {
        QCOMPARE(write.changes[i].number, changes[i].number);
        QCOMPARE(write.changes[i].alias, changes[i].alias);
        QCOMPARE(write.changes[i].caption, changes[i].caption);
        QCOMPARE(write.changes[i].before, changes[i].before);
        QCOMPARE(write.changes[i].after, changes[i].after);
    }
    for (const JournalEntry &entry : history) {
        QVERIFY(entry.time >= start.addMSecs(-1) && entry.time <= QDateTime::currentDateTimeUtc());
        QCOMPARE(entry.softwareVersion, tracker.softwareVersion);
        QCOMPARE(entry.machine, QSysInfo::machineHostName());
        // The user depends on the environment the test runs in, so only its presence is checked.
        QVERIFY(!entry.user.isEmpty());
    }
}

void TestJournal::answerOfAWrite()
{
    // Watches from the start, so that the refused answers at the end can be shown to raise no
    // signal.
    QSignalSpy failures(m_journal.get(), &Journal::failed);
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    QVERIFY(m_journal->recordRead(tracker, image(1)));
    const qint64 write =
        m_journal->recordWrite(tracker, {image(1), changes(QStringLiteral("apply"), 1)});
    QVERIFY(write > 0);
    // A write counts as unanswered until recordAnswer() is called with its id.
    QCOMPARE(m_journal->history(terminalId(tracker))[0].answer, WriteAnswer::None);

    QVERIFY(m_journal->recordAnswer(write, WriteAnswer::Refused, QStringLiteral("wrong password")));
    const JournalEntry answered = m_journal->history(terminalId(tracker))[0];
    QCOMPARE(answered.answer, WriteAnswer::Refused);
    QCOMPARE(answered.answerText, QStringLiteral("wrong password"));

    // No such write, or a read: nothing to answer, and nothing wrong with the journal.
    const qint64 read = m_journal->history(terminalId(tracker))[1].id;
    // False alone does not tell a wrong id from a broken journal; the checks of failure() and of
    // the signal count below make that distinction.
    QVERIFY(!m_journal->recordAnswer(write + 100, WriteAnswer::Saved, QString()));
    QVERIFY(!m_journal->recordAnswer(read, WriteAnswer::Saved, QString()));
    QCOMPARE(m_journal->failure(), Journal::Failure::None);
    QCOMPARE(failures.size(), 0);
}

void TestJournal::backupBeforeAWrite()
{
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    // The terminal is still unknown here, so this call has to store the image as a read entry of
    // its own.
    QVERIFY(m_journal->ensureBackup(tracker, image(1, "470913")));
    QCOMPARE(m_journal->history(terminalId(tracker)).size(), 1);
    // Already the latest read: nothing more is written.
    QVERIFY(m_journal->ensureBackup(tracker, image(1, "470913")));
    QCOMPARE(m_journal->history(terminalId(tracker)).size(), 1);

    // Read since: the backup is the latest read again, of the state stored before.
    QVERIFY(m_journal->recordRead(tracker, image(2, "470913")));
    QVERIFY(m_journal->ensureBackup(tracker, image(1, "470913")));
    QList<JournalEntry> history = m_journal->history(terminalId(tracker));
    // The entries are now image 1, image 2 and image 1 again. The third is a new entry, but its
    // state is the one the first created, so history[0] and history[2] agree.
    QCOMPARE(history.size(), 3);
    QCOMPARE(history[0].kind, EntryKind::Read);
    QCOMPARE(history[0].stateId, history[2].stateId);

    // Only the password differs: that is another backup too.
    QVERIFY(m_journal->ensureBackup(tracker, image(1, "112233")));
    history = m_journal->history(terminalId(tracker));
    QCOMPARE(history.size(), 4);
    // The password is not part of the stored state, so both backups share one. Only the hash kept
    // with the entry tells them apart, and ensureBackup() has to compare it as well.
    QCOMPARE(history[0].stateId, history[1].stateId);
    QVERIFY(history[0].passwordHash != history[1].passwordHash);
}

void TestJournal::passwordNeverStoredInClear()
{
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    // After the write below, history[3] and history[2] are the reads with 470913, history[1] is
    // the read with 112233 and history[0] is the write.
    QVERIFY(m_journal->recordRead(tracker, image(1, "470913")));
    QVERIFY(m_journal->recordRead(tracker, image(1, "470913")));
    QVERIFY(m_journal->recordRead(tracker, image(1, "112233")));
    SettingChange password;
    // The same number under which image() stores the password record.
    password.number = 5;
    password.alias = QStringLiteral("password");
    password.caption = QStringLiteral("Password");
    password.before = QStringLiteral("112233");
    password.after = QStringLiteral("654321");
    QVERIFY(m_journal->recordWrite(tracker, {image(1, "112233"), {password}}) > 0);

    const QList<StoredState> states = m_journal->states(terminalId(tracker));
    // Three reads with two different passwords leave a single state, equal to an image composed
    // without a password: the record is left out of it, not masked.
    QCOMPARE(states.size(), 1);
    QCOMPARE(states[0].image, image(1));

    const QList<JournalEntry> history = m_journal->history(terminalId(tracker));
    const SettingChange &stored = history[0].changes.first();
    QCOMPARE(stored.before, PasswordMask::maskText());
    QCOMPARE(stored.after, PasswordMask::maskText());
    QCOMPARE(history[1].passwordHash.size(), 32);
    QCOMPARE(history[2].passwordHash, history[3].passwordHash);
    QVERIFY(history[1].passwordHash != history[2].passwordHash);
    // A change's hash and a read's compare: the write set what the read before it held.
    QCOMPARE(stored.beforeHash, history[1].passwordHash);
    QVERIFY(stored.afterHash != stored.beforeHash);

    // Each journal salts its hashes.
    Journal another;
    QVERIFY(another.open(m_dir->filePath(QStringLiteral("another.sqlite"))));
    // Same terminal, same image and same password as the oldest read above, so a different hash
    // can only come from the journal itself.
    QVERIFY(another.recordRead(tracker, image(1, "470913")));
    QVERIFY(another.history(another.terminal(tracker)->id)[0].passwordHash !=
            history[3].passwordHash);

    const QByteArray json =
        QJsonDocument(JournalExport::toJson(*m_journal, m_journal->terminals())).toJson();
    QDir folder(m_dir->path());
    QStringList files = folder.entryList(QDir::Files);
    // The journal is still open, so recent commits may exist only in the write-ahead log.
    // Requiring that file here makes sure the search below covers it; SQLite normally deletes it
    // when the last connection closes.
    QVERIFY(files.contains(QStringLiteral("journal.sqlite-wal")));
    // The first two passwords came in through images, the third only as the new value of a change,
    // so both ways into the journal are covered.
    for (const QByteArray secret : {"470913", "112233", "654321"}) {
        QVERIFY2(!json.contains(secret), secret.constData());
        for (const QString &name : std::as_const(files)) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret), qPrintable(name));
        }
    }
}

void TestJournal::fileEvents_data()
{
    QTest::addColumn<EntryKind>("kind");
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("result");
    QTest::newRow(".cfg opened") << EntryKind::ConfigOpened << QByteArray("AAD//w==") << QString();
    QTest::newRow(".cfg saved") << EntryKind::ConfigSaved << QByteArray("AAD//w==") << QString();
    QTest::newRow("memory downloaded")
        << EntryKind::MemoryDownload << QByteArray(100000, 'm') << QStringLiteral("end");
    QTest::newRow("firmware refused")
        << EntryKind::FirmwareUpload << QByteArray(3000, 'f') << QStringLiteral("failed");
    // A default-constructed QByteArray is null, which fileEvents() takes as "create no file"; an
    // empty but non-null array would create an empty one.
    QTest::newRow("download cancelled before its file")
        << EntryKind::MemoryDownload << QByteArray() << QStringLiteral("cancelled");
}

void TestJournal::fileEvents()
{
    QFETCH(EntryKind, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, result);
    const QString path = m_dir->filePath(QStringLiteral("file"));
    if (!content.isNull()) {
        // The inner scope closes the file before it is described. Small contents could otherwise
        // still sit in the write buffer, and the size and hash would be taken from a shorter file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const FileEvent event = FileEvent::describe(kind, path, result);
    // With no file at the path, the size is -1 and the hash is empty, which keeps a missing file
    // distinct from one of zero bytes.
    QCOMPARE(event.size, content.isNull() ? -1 : content.size());
    QCOMPARE(event.sha256, content.isNull()
                               ? QByteArray()
                               : QCryptographicHash::hash(content, QCryptographicHash::Sha256));

    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    QVERIFY(m_journal->recordFile(tracker, event));
    const JournalEntry entry = m_journal->history(terminalId(tracker)).first();
    QCOMPARE(entry.kind, kind);
    QCOMPARE(entry.file.kind, kind);
    QCOMPARE(entry.file.path, path);
    QCOMPARE(entry.file.size, event.size);
    QCOMPARE(entry.file.sha256, event.sha256);
    // Rows without a result pass a null QString; Qt compares null and empty strings as equal, so
    // either may come back.
    QCOMPARE(entry.file.result, result);
}

void TestJournal::terminalsByImeiElseNameAndPort()
{
    TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    QVERIFY(m_journal->recordRead(tracker, image(1)));
    const qint64 trackerId = terminalId(tracker);
    // Another port and a new firmware: the same terminal, as it is now.
    tracker.port = QStringLiteral("/dev/ttyACM1");
    tracker.softwareVersion = QStringLiteral("2.6.0");
    QVERIFY(m_journal->recordRead(tracker, image(1)));
    // The IMEI alone decides here: the changed port and version update the terminal's row instead
    // of adding another.
    QCOMPARE(terminalId(tracker), trackerId);
    QCOMPARE(m_journal->terminal(tracker)->identity.port, tracker.port);
    // Each entry keeps the version the terminal had when it was recorded, so the older one still
    // says 2.5.1 after the terminal itself has moved on to 2.6.0.
    QCOMPARE(m_journal->history(trackerId)[0].softwareVersion, QStringLiteral("2.6.0"));
    QCOMPARE(m_journal->history(trackerId)[1].softwareVersion, QStringLiteral("2.5.1"));
    // Known by its IMEI alone for a moment: what it told before stays.
    TerminalIdentity imeiOnly;
    imeiOnly.imei = tracker.imei;
    // The name and version are empty in this identity, and empty fields must not overwrite what is
    // stored.
    QVERIFY(m_journal->recordRead(imeiOnly, image(1)));
    QCOMPARE(m_journal->terminal(imeiOnly)->identity.name, tracker.name);
    QCOMPARE(m_journal->terminal(imeiOnly)->identity.softwareVersion, tracker.softwareVersion);

    // Without an IMEI, a name on a port.
    TerminalIdentity unnamed;
    unnamed.name = QStringLiteral("Tracker");
    unnamed.port = QStringLiteral("/dev/ttyACM0");
    TerminalIdentity onAnotherPort = unnamed;
    onAnotherPort.port = QStringLiteral("/dev/ttyACM1");
    TerminalIdentity anotherName = unnamed;
    anotherName.name = QStringLiteral("Tracker 2");
    for (const TerminalIdentity &identity : {unnamed, onAnotherPort, anotherName})
        QVERIFY(m_journal->recordRead(identity, image(2)));
    // Starts with the terminal that has an IMEI. Three more distinct ids make four; a name and
    // port pair taken for another, or not found, would leave the set smaller.
    QSet<qint64> ids{trackerId};
    for (const TerminalIdentity &identity : {unnamed, onAnotherPort, anotherName})
        ids.insert(terminalId(identity));
    QCOMPARE(ids.size(), 4);
    const QList<JournalTerminal> terminals = m_journal->terminals();
    QCOMPARE(terminals.size(), 4);
    // The terminal recorded last comes first in the list.
    QCOMPARE(terminals.first().identity.name, anotherName.name);
}

void TestJournal::exportHoldsHistoryAndStates()
{
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    QVERIFY(m_journal->recordRead(tracker, image(1, "470913")));
    const qint64 write =
        m_journal->recordWrite(tracker, {image(1, "470913"), changes(QStringLiteral("apply"), 2)});
    QVERIFY(m_journal->recordAnswer(write, WriteAnswer::Saved, QStringLiteral("saved")));
    // Size -1 with an empty hash is how a file event describes a file that could not be read.
    QVERIFY(m_journal->recordFile(tracker, {EntryKind::FirmwareUpload, QStringLiteral("a.fwr"), -1,
                                            QByteArray(), QStringLiteral("failed")}));
    // A second terminal, not passed to the export below, so its entry and state must not show up
    // there.
    QVERIFY(m_journal->recordRead(terminal(QStringLiteral("1")), image(9)));

    const QJsonObject json = JournalExport::toJson(*m_journal, {*m_journal->terminal(tracker)});
    QCOMPARE(json[u"journal"].toString(), journalPath());
    const QJsonArray terminals = json[u"terminals"].toArray();
    QCOMPARE(terminals.size(), 1);
    const QJsonObject exported = terminals[0].toObject();
    QCOMPARE(exported[u"imei"].toString(), tracker.imei);
    QCOMPARE(exported[u"type"].toString(), tracker.deviceType);

    const QJsonArray entries = exported[u"entries"].toArray();
    QCOMPARE(entries.size(), 3);
    const QJsonObject upload = entries[0].toObject();
    QCOMPARE(upload[u"kind"].toString(), QStringLiteral("firmwareUpload"));
    QCOMPARE(upload[u"result"].toString(), QStringLiteral("failed"));
    // The size of -1 becomes a JSON null rather than a number.
    QVERIFY(upload[u"size"].isNull());
    const QJsonObject written = entries[1].toObject();
    QCOMPARE(written[u"kind"].toString(), QStringLiteral("write"));
    QCOMPARE(written[u"answer"].toString(), QStringLiteral("saved"));
    QCOMPARE(written[u"changes"].toArray().size(), 2);
    // changes() sets the new value of change i to i + 1, so the second change, with i = 1, ends in
    // "2".
    QCOMPARE(written[u"changes"][1][u"after"].toString(), QStringLiteral("2"));
    const QJsonObject read = entries[2].toObject();
    QCOMPARE(read[u"kind"].toString(), QStringLiteral("read"));
    // The 32 bytes of the hash take two characters each in the export.
    QCOMPARE(read[u"passwordHash"].toString().size(), 64);
    // Entries refer to states by id, and the image itself appears once in the states list. The
    // write names the state it started from, here the one just read.
    QCOMPARE(written[u"beforeStateId"], read[u"stateId"]);

    const QJsonArray states = exported[u"states"].toArray();
    QCOMPARE(states.size(), 1);
    QCOMPARE(states[0][u"id"], read[u"stateId"]);
    // The image was recorded with a password, but the exported one equals an image composed
    // without it.
    QCOMPARE(states[0][u"image"].toString(), toBase64(image(1)));
}

namespace {

// The ways openFailures() spoils a journal, each paired in the data table with the failure that
// Journal has to report for it.
enum class Damage
{
    ReadOnlyFile,
    NotADatabase,
    MissingFolder,
    NewerVersion,
};

// Makes the file unwritable even for root, whom permissions do not stop; false when the file
// system cannot.
bool makeReadOnly(const QString &path)
{
    // Dropping the write permissions is enough for an ordinary user. Root also needs the immutable
    // attribute, and a non-zero result from chattr, which includes failing to start it, counts as
    // not possible.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (geteuid() == 0 &&
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
        return false;
    // Proves the outcome by trying: the file counts as read-only only if opening it for writing
    // really fails.
    QFile probe(path);
    return !probe.open(QIODevice::ReadWrite);
}

} // namespace

// Has to stand outside the unnamed namespace, because the macro specializes a Qt template from
// global scope.
Q_DECLARE_METATYPE(Damage)

void TestJournal::openFailures_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<Journal::Failure>("failure");
    QTest::newRow("read-only file") << Damage::ReadOnlyFile << Journal::Failure::ReadOnly;
    QTest::newRow("not a database") << Damage::NotADatabase << Journal::Failure::NotAJournal;
    QTest::newRow("missing folder") << Damage::MissingFolder << Journal::Failure::CannotOpen;
    QTest::newRow("newer version") << Damage::NewerVersion << Journal::Failure::NewerVersion;
}

void TestJournal::openFailures()
{
    QFETCH(Damage, damage);
    QFETCH(Journal::Failure, failure);
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    // Gives the file real journal content before it is spoiled. The journal is then closed, so
    // that no open connection gets in the way of the damage; cleanup() can reset the empty pointer
    // again without effect.
    QVERIFY(m_journal->recordRead(tracker, image(1)));
    m_journal.reset();
    QString path = journalPath();
    // Runs on every way out, including the early returns of QVERIFY and QSKIP. An immutable file
    // left behind could not be deleted by root either, and the temporary folder would stay.
    const auto unlock = qScopeGuard([&] {
        if (damage == Damage::ReadOnlyFile && geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    });
    switch (damage) {
    case Damage::ReadOnlyFile:
        if (!makeReadOnly(path))
            QSKIP("this file system cannot make a file read-only for root");
        break;
    case Damage::NotADatabase: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
        break;
    }
    case Damage::MissingFolder:
        // The folder "gone" is never created, and SQLite creates a database file but not the
        // folders above it.
        path = m_dir->filePath(QStringLiteral("gone/journal.sqlite"));
        break;
    case Damage::NewerVersion: {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        database.setDatabaseName(path);
        QVERIFY(database.open());
        // SQLite keeps user_version in the database header for the application's own use. The
        // query is a temporary, so it is gone before the connection is closed.
        QVERIFY(QSqlQuery(database).exec(QStringLiteral("PRAGMA user_version = 99")));
        database.close();
        // removeDatabase() expects no QSqlDatabase object to refer to the connection any more, so
        // the local handle is emptied first.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        break;
    }
    }

    Journal journal;
    // Attached before open(), since the failure is signalled from within that call.
    QSignalSpy failed(&journal, &Journal::failed);
    QVERIFY(!journal.open(path));
    QCOMPARE(journal.failure(), failure);
    QVERIFY2(journal.errorText().contains(path), qPrintable(journal.errorText()));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].value<Journal::Failure>(), failure);

    // It then does nothing, and says no more.
    QVERIFY(!journal.isOpen());
    QVERIFY(!journal.recordRead(tracker, image(2)));
    QVERIFY(!journal.ensureBackup(tracker, image(2)));
    // Zero is the "not stored" result of recordWrite(), the counterpart of false from the other
    // calls.
    QCOMPARE(journal.recordWrite(tracker, {image(2), changes(QStringLiteral("x"), 1)}), 0);
    QVERIFY(!journal.recordFile(tracker, FileEvent::describe(EntryKind::ConfigSaved, path)));
    QVERIFY(journal.terminals().isEmpty());
    QCOMPARE(failed.size(), 1);
}

void TestJournal::busyJournalSaysSoAndRecovers()
{
    Journal journal;
    QVERIFY(journal.open(journalPath(), Journal::Access::ReadWrite, 100));
    QSignalSpy failed(&journal, &Journal::failed);
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    // Recorded before the lock is taken, so there is one terminal with one entry to look back at
    // while writing is blocked.
    QVERIFY(journal.recordRead(tracker, image(1)));

    // Another program in the middle of a long write.
    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    // The query and the second journal are declared after this guard and so are destroyed before
    // it runs, which leaves no query on the connection when it is removed.
    const auto closeOther = qScopeGuard([&] {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    });
    other.setDatabaseName(journalPath());
    QVERIFY(other.open());
    QSqlQuery holder(other);
    // Takes SQLite's write lock at once without changing any data. Other connections cannot write
    // until it ends, but with a write-ahead log they can still read.
    QVERIFY(holder.exec(QStringLiteral("BEGIN IMMEDIATE")));

    QVERIFY(!journal.recordRead(tracker, image(2)));
    QCOMPARE(journal.failure(), Journal::Failure::Busy);
    QVERIFY2(journal.errorText().contains(u"another program"), qPrintable(journal.errorText()));
    QVERIFY(!journal.ensureBackup(tracker, image(2)));
    // Two calls were refused, but the lasting condition is signalled once.
    QCOMPARE(failed.size(), 1);
    // Looking back still works meanwhile.
    QCOMPARE(journal.history(journal.terminal(tracker)->id).size(), 1);

    Journal second;
    // Opening for writing fails as well while the lock is held, and is reported as busy rather
    // than as a damaged file.
    QVERIFY(!second.open(journalPath(), Journal::Access::ReadWrite, 100));
    QCOMPARE(second.failure(), Journal::Failure::Busy);

    QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
    // The same Journal object works again without being reopened. Image 2 was refused twice above,
    // so this stores it for the first time and the history grows from one entry to two.
    QVERIFY(journal.ensureBackup(tracker, image(2)));
    QCOMPARE(journal.history(journal.terminal(tracker)->id).size(), 2);
    QCOMPARE(failed.size(), 1);
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
