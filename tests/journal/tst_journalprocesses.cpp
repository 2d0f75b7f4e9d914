// The journal shared with other programs: one killed in the middle of its writes loses none of
// the entries it finished, and a second program reads and writes while the first writes.
#include "journal/Journal.h"
#include "JournalSamples.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace JournalSamples;

namespace {

constexpr int ChangesPerWrite = 30; // as journal_writer writes them

// "ok" when the file is whole and every reference leads somewhere, else what is wrong.
QString integrityOf(const QString &path)
{
    QString result;
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result = query.value(0).toString();
            if (query.exec(QStringLiteral("PRAGMA foreign_key_check")) && query.next())
                result += QStringLiteral(", a dangling reference in ") + query.value(0).toString();
        } else {
            result = database.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

// The entries journal_writer reported: "TAG N" per line, the last line only when whole.
QList<int> reportedEntries(QByteArray output)
{
    QList<int> entries;
    QList<QByteArray> lines = output.split('\n');
    lines.removeLast();
    for (const QByteArray &line : std::as_const(lines))
        entries.append(line.split(' ').last().toInt());
    return entries;
}

// The writes of a terminal's history: the whole ones by their entry number (all their changes,
// after a backup of their own settings) and how many are not whole.
struct Writes
{
    QHash<int, JournalEntry> whole;
    int broken = 0;
};

Writes writesOf(const Journal &journal, const QString &tag)
{
    Writes writes;
    const std::optional<JournalTerminal> known = journal.terminal(terminal(tag));
    if (!known)
        return writes;
    QSet<qint64> statesRead;
    const QList<JournalEntry> history = journal.history(known->id);
    for (auto entry = history.crbegin(); entry != history.crend(); ++entry) {
        if (entry->kind == EntryKind::Read) {
            statesRead.insert(entry->stateId);
            continue;
        }
        const std::optional<StoredState> before = journal.state(entry->stateId);
        const int number =
            entry->changes.isEmpty() ? -1 : entry->changes.first().caption.split(u' ')[1].toInt();
        if (entry->changes.size() == ChangesPerWrite && statesRead.contains(entry->stateId) &&
            before && counterOf(before->image) == quint32(number))
            writes.whole.insert(number, *entry);
        else
            ++writes.broken;
    }
    return writes;
}

} // namespace

class TestJournalProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void killedWriterLosesNoFinishedEntry();
    void secondProgramReadsAndWritesMeanwhile();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("journal.sqlite")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJournalProcesses::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestJournalProcesses::killedWriterLosesNoFinishedEntry()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);
    QHash<QString, QList<int>> reported;
    for (int round = 0; round < 8; ++round) {
        const QString tag = QStringLiteral("round%1").arg(round);
        QProcess writer;
        writer.start(QStringLiteral(JOURNAL_WRITER_PATH), {path(), tag, QStringLiteral("1000000")});
        QVERIFY(writer.waitForStarted());
        QVERIFY2(writer.waitForReadyRead(10000), writer.readAllStandardError().constData());
        QThread::msleep(random.bounded(5, 300));
        writer.kill();
        QVERIFY(writer.waitForFinished());
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit,
                 writer.readAllStandardError().constData());
        reported.insert(tag, reportedEntries(writer.readAllStandardOutput()));
        QVERIFY(!reported[tag].isEmpty());
    }

    QCOMPARE(integrityOf(path()), QStringLiteral("ok"));
    Journal journal;
    QVERIFY2(journal.open(path()), qPrintable(journal.errorText()));
    for (auto round = reported.cbegin(); round != reported.cend(); ++round) {
        const Writes writes = writesOf(journal, round.key());
        QCOMPARE(writes.broken, 0);
        for (const int entry : round.value())
            QVERIFY2(writes.whole.contains(entry),
                     qPrintable(round.key() + u' ' + QString::number(entry)));
    }
}

void TestJournalProcesses::secondProgramReadsAndWritesMeanwhile()
{
    // The first writes an entry every few milliseconds, far faster than a person applies
    // settings. (One that never paused would keep the other's busy handler, which looks at the
    // lock now and then, from ever finding it free.)
    constexpr int Entries = 300;
    QProcess writer;
    writer.start(QStringLiteral(JOURNAL_WRITER_PATH),
                 {path(), QStringLiteral("first"), QString::number(Entries), QStringLiteral("3")});
    QVERIFY(writer.waitForStarted());
    QVERIFY2(writer.waitForReadyRead(10000), writer.readAllStandardError().constData());

    Journal journal;
    QVERIFY2(journal.open(path()), qPrintable(journal.errorText()));
    const TerminalIdentity first = terminal(QStringLiteral("first"));
    const TerminalIdentity second = terminal(QStringLiteral("second"));
    int written = 0;
    do {
        // What the first program finished is whole to the second.
        const std::optional<JournalTerminal> known = journal.terminal(first);
        QVERIFY(known);
        for (const JournalEntry &entry : journal.history(known->id)) {
            if (entry.kind == EntryKind::Write)
                QCOMPARE(entry.changes.size(), ChangesPerWrite);
        }
        const FileEvent saved{EntryKind::ConfigSaved, QStringLiteral("%1.cfg").arg(written), 8,
                              QByteArray(), QString()};
        QVERIFY2(journal.recordFile(second, saved), qPrintable(journal.errorText()));
        ++written;
    } while (!writer.waitForFinished(5));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
             writer.readAllStandardError().constData());
    QCOMPARE(reportedEntries(writer.readAllStandardOutput()).size(), Entries);

    const Writes writes = writesOf(journal, QStringLiteral("first"));
    QCOMPARE(writes.whole.size(), Entries);
    QCOMPARE(writes.broken, 0);
    const QList<JournalEntry> ours = journal.history(journal.terminal(second)->id);
    QCOMPARE(ours.size(), written);
    // The two wrote in turns: an entry of the second lies among those of the first.
    QVERIFY(ours.last().id < journal.history(journal.terminal(first)->id).first().id);
    QCOMPARE(integrityOf(path()), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestJournalProcesses)
#include "tst_journalprocesses.moc"
