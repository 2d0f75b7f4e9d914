// The journal at a fleet's size: 100,000 entries over 1,000 terminals, written through the
// journal as the program writes them (one transaction an entry, each on the disk before it
// returns). Then: what an entry costs to write into the full journal, and how long a terminal's
// history takes to open.
#include "journal/Journal.h"
#include "journal/JournalExport.h"
#include "journal/JournalSamples.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

using namespace JournalSamples;

namespace {

constexpr int Terminals = 1000;
constexpr int Entries = 100000;

QString imeiOf(int terminal)
{
    return QString::number(861536030000000LL + terminal);
}

// An entry of the mix a terminal's history holds: reads of a few distinct settings, writes of
// five changes with their answers, .cfg files, downloads and uploads.
bool writeEntry(Journal &journal, int entry)
{
    const int terminalNumber = entry % Terminals;
    const TerminalIdentity identity = terminal(imeiOf(terminalNumber));
    const int turn = entry / Terminals;
    const QByteArray settings = image(quint32(terminalNumber * 10 + turn % 5), "470913");
    switch (turn % 10) {
    case 0:
    case 3:
    case 6:
        return journal.recordRead(identity, settings);
    case 1:
    case 4:
    case 7:
    case 8: {
        const qint64 write =
            journal.recordWrite(identity, {settings, changes(QStringLiteral("apply"), 5)});
        return write > 0 && journal.recordAnswer(write, WriteAnswer::Saved, QStringLiteral("ok"));
    }
    case 2:
    case 5:
        return journal.recordFile(identity, {EntryKind::ConfigSaved, QStringLiteral("a.cfg"), 560,
                                             QByteArray(32, 'c'), QString()});
    default:
        return journal.recordFile(identity, {EntryKind::MemoryDownload, QStringLiteral("a.dump"),
                                             1 << 20, QByteArray(32, 'd'), QStringLiteral("end")});
    }
}

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

void report(const char *what, QList<double> times, double target)
{
    std::sort(times.begin(), times.end());
    const auto at = [&times](double fraction) {
        return times[std::min(qsizetype(fraction * times.size()), times.size() - 1)];
    };
    std::printf("%s: median %.2f ms, p99 %.2f ms, max %.2f ms over %lld (target under %.0f ms)\n",
                what, at(0.5), at(0.99), times.back(), qlonglong(times.size()), target);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("journal.sqlite"));
    Journal journal;
    if (!journal.open(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(journal.errorText()));
        return 1;
    }

    QList<double> filling;
    for (int entry = 0; entry < Entries; ++entry) {
        bool stored = false;
        filling.append(elapsedMs([&] { stored = writeEntry(journal, entry); }));
        if (!stored) {
            std::fprintf(stderr, "entry %d: %s\n", entry, qPrintable(journal.errorText()));
            return 1;
        }
    }
    std::printf("%d entries over %d terminals written in %.1f s, %.1f MB\n", Entries, Terminals,
                std::accumulate(filling.cbegin(), filling.cend(), 0.0) / 1000,
                QFileInfo(path).size() / 1048576.0);
    report("an entry written while the journal filled", filling, 5);

    // Into the full journal, what an Apply adds: the backup (already the latest read), the
    // write with its changes, its answer; and a read of new settings.
    QRandomGenerator random(34);
    QList<double> backups, writes, answers, reads;
    for (int run = 0; run < 500; ++run) {
        const TerminalIdentity identity = terminal(imeiOf(random.bounded(Terminals)));
        const QByteArray settings = image(quint32(Entries + run), "470913");
        bool stored = true;
        reads.append(elapsedMs([&] { stored &= journal.recordRead(identity, settings); }));
        backups.append(elapsedMs([&] { stored &= journal.ensureBackup(identity, settings); }));
        qint64 write = 0;
        writes.append(elapsedMs([&] {
            write = journal.recordWrite(identity, {settings, changes(QStringLiteral("apply"), 5)});
        }));
        answers.append(elapsedMs([&] {
            stored &= journal.recordAnswer(write, WriteAnswer::Saved, QStringLiteral("ok"));
        }));
        if (!stored || write == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(journal.errorText()));
            return 1;
        }
    }
    report("a read of new settings", reads, 5);
    report("the backup before a write", backups, 5);
    report("a write of five changes", writes, 5);
    report("its answer", answers, 5);

    // A terminal's history: on the program's open journal, and as the first thing after opening
    // the file anew.
    QList<double> histories, firstHistories, exports;
    qsizetype entriesShown = 0;
    for (int run = 0; run < 200; ++run) {
        const JournalTerminal known =
            *journal.terminal(terminal(imeiOf(random.bounded(Terminals))));
        histories.append(elapsedMs([&] { entriesShown += journal.history(known.id).size(); }));
        exports.append(elapsedMs([&] { JournalExport::toJson(journal, {known}); }));
        Journal reopened;
        firstHistories.append(elapsedMs([&] {
            reopened.open(path);
            entriesShown += reopened.history(known.id).size();
        }));
    }
    std::printf("a history holds %.0f entries on average\n", entriesShown / 400.0);
    report("a terminal's history", histories, 50);
    report("the journal opened and a history read", firstHistories, 50);
    report("a terminal's JSON export", exports, 50);
    return 0;
}
