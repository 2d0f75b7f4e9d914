// Another program on a journal: for each of COUNT entries, the backup of a settings image of
// its own and a write of thirty changes, then a pause of PAUSE milliseconds (none by default);
// prints "TAG N" once entry N is stored, and exits with status 1 at the first entry the journal
// does not take.
//   journal_writer PATH TAG COUNT [PAUSE]
#include "journal/Journal.h"
#include "JournalSamples.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5) {
        std::fprintf(stderr, "usage: journal_writer PATH TAG COUNT [PAUSE]\n");
        return 2;
    }
    const QString &tag = arguments[2];
    const int count = arguments[3].toInt();
    const int pauseMs = arguments.value(4).toInt();
    Journal journal;
    if (!journal.open(arguments[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(journal.errorText()));
        return 1;
    }
    const TerminalIdentity terminal = JournalSamples::terminal(tag);
    for (int entry = 0; entry < count; ++entry) {
        const QByteArray image = JournalSamples::image(quint32(entry), "470913");
        const SettingsWrite write{
            image, JournalSamples::changes(QStringLiteral("%1 %2").arg(tag).arg(entry), 30)};
        if (!journal.ensureBackup(terminal, image) || journal.recordWrite(terminal, write) == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(journal.errorText()));
            return 1;
        }
        std::printf("%s %d\n", qPrintable(tag), entry);
        std::fflush(stdout);
        QThread::msleep(pauseMs);
    }
    return 0;
}
