/*
 * Checks how a journal file is brought from one schema version to the next, looking at the file
 * through a plain SQLite connection beside the Journal class. One test lets Journal open a file
 * that lacks the tables, and the other two call JournalSchema::migrate with further steps added to
 * the current ones. The version kept in the file is the number of steps applied to it. Each test
 * starts in a new folder, and the Connection objects share one connection name, so only one of
 * them may exist at a time.
 */
#include "journal/Journal.h"
#include "journal/JournalSchema.h"
#include "JournalSamples.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace JournalSamples;

namespace {

// A plain connection to a journal file, as another version of the program would open it.
class Connection
{
public:
    explicit Connection(const QString &path)
        : m_database(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain")))
    {
        // SQLite creates the file when it is missing, which the test of version 0 relies on.
        m_database.setDatabaseName(path);
        m_database.open();
    }
    ~Connection()
    {
        m_database.close();
        // The member must let go of the connection before removeDatabase, since Qt warns and
        // leaves queries unusable when a connection is removed while still in use.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }
    QSqlDatabase &database() { return m_database; }

    // Gives the first column of the first row, or an invalid QVariant when the statement fails or
    // finds no row. The query is local, so it is finished before the connection closes.
    QVariant value(const QString &statement)
    {
        QSqlQuery query(m_database);
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    int version() { return value(QStringLiteral("PRAGMA user_version")).toInt(); }
    bool hasTable(const QString &name) { return m_database.tables().contains(name); }

private:
    QSqlDatabase m_database;
};

// What a next version might add: the entries get a note.
const JournalSchema::Step addNote = {QStringLiteral("ALTER TABLE entries ADD COLUMN note TEXT"),
                                     QStringLiteral("UPDATE entries SET note = 'migrated'")};

// The steps of this version and then `next`.
QList<JournalSchema::Step> followedBy(std::initializer_list<JournalSchema::Step> next)
{
    // With the one step of the current version, adding one step makes version 2 the target and
    // adding two makes it version 3.
    return JournalSchema::steps() + QList<JournalSchema::Step>(next);
}

} // namespace

class TestJournalSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fileOfVersionZeroIsMigrated();
    void nextVersionIsOneMoreStep();
    void failedStepLeavesTheFileAsItWas();

private:
    // A journal with one read of one terminal, of the current version.
    void makeJournal();
    QString path() const { return m_dir->filePath(QStringLiteral("journal.sqlite")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJournalSchema::init()
{
    // Runs before each test function, and replacing the pointer deletes the folder of the test
    // before.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestJournalSchema::makeJournal()
{
    // Local, so the journal is gone before the caller opens its own connection to the file.
    Journal journal;
    QVERIFY(journal.open(path()));
    QVERIFY(journal.recordRead(terminal(QStringLiteral("861536030196437")), image(1)));
}

void TestJournalSchema::fileOfVersionZeroIsMigrated()
{
    {
        // Version 0: a database the journal's tables were never made in.
        Connection plain(path());
        QVERIFY(QSqlQuery(plain.database()).exec(QStringLiteral("CREATE TABLE notes (text)")));
        QCOMPARE(plain.version(), 0);
    }
    Journal journal;
    QVERIFY2(journal.open(path()), qPrintable(journal.errorText()));
    const TerminalIdentity tracker = terminal(QStringLiteral("861536030196437"));
    QVERIFY(journal.recordRead(tracker, image(1)));
    QCOMPARE(journal.history(journal.terminal(tracker)->id).size(), 1);

    Connection plain(path());
    // The file went from 0 to the full number of steps just by being opened as a journal.
    QCOMPARE(plain.version(), int(JournalSchema::steps().size()));
    // The table "notes" was there before, so the migration must add its tables without dropping
    // foreign ones.
    for (const char *table : {"terminals", "states", "entries", "changes", "meta", "notes"})
        QVERIFY2(plain.hasTable(QString::fromLatin1(table)), table);
    QCOMPARE(plain.value(QStringLiteral("SELECT length(value) FROM meta")).toInt(), 32);
    // SQLite keeps WAL mode in the file itself, so this separate connection sees what the journal
    // chose.
    QCOMPARE(plain.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

void TestJournalSchema::nextVersionIsOneMoreStep()
{
    makeJournal();
    Connection plain(path());
    const JournalSchema::Outcome outcome =
        JournalSchema::migrate(plain.database(), followedBy({addNote}));
    QCOMPARE(outcome.status, JournalSchema::Outcome::Migrated);
    // The outcome tells the version found before the migration, 1, while the file itself is now at
    // 2.
    QCOMPARE(outcome.version, 1);
    QCOMPARE(plain.version(), 2);
    QCOMPARE(
        plain.value(QStringLiteral("SELECT count(*) FROM entries WHERE note = 'migrated'")).toInt(),
        1);
}

void TestJournalSchema::failedStepLeavesTheFileAsItWas()
{
    makeJournal();
    // The first statement succeeds and the second fails for want of a table, so there is something
    // to undo within the step itself.
    const JournalSchema::Step broken = {QStringLiteral("CREATE TABLE notes (text)"),
                                        QStringLiteral("INSERT INTO nowhere VALUES (1)")};
    Connection plain(path());
    const JournalSchema::Outcome outcome =
        JournalSchema::migrate(plain.database(), followedBy({addNote, broken}));
    QCOMPARE(outcome.status, JournalSchema::Outcome::Failed);
    QVERIFY(outcome.error.text().contains(u"nowhere"));
    // The step addNote was sound, yet it is undone along with the broken one: the version stays 1,
    // not 2.
    QCOMPARE(plain.version(), 1);
    QVERIFY(!plain.hasTable(QStringLiteral("notes")));
    // Without the column the SELECT itself fails, and value() turns that into an invalid QVariant.
    QVERIFY(!plain.value(QStringLiteral("SELECT note FROM entries")).isValid());
}

QTEST_GUILESS_MAIN(TestJournalSchema)
#include "tst_journalschema.moc"
