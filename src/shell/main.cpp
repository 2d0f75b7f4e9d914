/*
 * Starts the program in one of two ways. Options::needsNoDisplay() looks at the raw arguments
 * first, and jobs that need no window go to runWithoutWindow(), whose result becomes the exit
 * code. Otherwise main() opens the trace and reads a capture to replay, ending with 1 if either
 * fails, and then builds the window, wires the journal, history and automation to it and enters
 * the event loop.
 */
#include "core/Process.h"
#include "core/Trace.h"
#include "journal/JournalExport.h"
#include "protocol/Replay.h"
#include "settings/ConfigComparison.h"
#include "shell/Automation.h"
#include "shell/JournalHistory.h"
#include "shell/JournalKeeper.h"
#include "shell/MainWindow.h"
#include "shell/Options.h"
#include "shell/StationDesk.h"
#include "station/StationRun.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2023.08.09"));
}

// Prints the help or the version, exports the journal, compares two .cfg files or runs the
// station, without a window.
int runWithoutWindow(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    nameApplication();
    const Options options = Options::parse(QCoreApplication::arguments());
    Process::initDataFolder(options.dataDir);
    QTextStream err(stderr);
    // The order decides when several jobs are given: the export goes before the station, and the
    // comparison takes what is left. A new job needs its test ahead of that last return.
    if (!options.journalExportPath.isEmpty())
        return JournalExport::run(
            {options.journalPath, options.journalExportPath, options.journalImei}, err);
    QTextStream out(stdout);
    if (!options.stationRecipe.isEmpty()) {
        // On this path the trace is opened for the station alone; the export and the comparison
        // run without it.
        if (!options.tracePath.isEmpty() && !Trace::open(options.tracePath)) {
            err << "cannot open the trace file " << options.tracePath << Qt::endl;
            return 1;
        }
        return StationRun::run({options.stationRecipe, options.stationReport,
                                options.stationTimeout, options.ports, !options.noScan,
                                options.language, options.journalPath, !options.noJournal},
                               out, err);
    }
    return ConfigComparison::run({options.compareFiles[0], options.compareFiles[1],
                                  options.compareType, options.language, options.json},
                                 out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    // This has to come before QApplication, which may fail to start where there is no display.
    if (Options::needsNoDisplay(argc, argv))
        return runWithoutWindow(argc, argv);
    // The program lives on timers (a 10 ms poll per open port): Qt's own event dispatcher wakes
    // at a fraction of GLib's cost, which keeps an idle program below 1% of a core.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));

    const Options options = Options::parse(QApplication::arguments());
    Process::initDataFolder(options.dataDir);
    if (!options.tracePath.isEmpty() && !Trace::open(options.tracePath)) {
        std::fprintf(stderr, "cannot open the trace file %s\n", qPrintable(options.tracePath));
        return 1;
    }

    // The capture is read before the window is made, so an unreadable one ends the program with a
    // message and no window. Empty means that no replay was asked for.
    std::optional<Capture> capture;
    if (!options.replayPath.isEmpty()) {
        QString error;
        capture = Capture::read(options.replayPath, &error);
        if (!capture) {
            std::fprintf(stderr, "--replay: %s\n", qPrintable(error));
            return 1;
        }
    }

    MainWindow window(options);
    // Half the window is taken off the middle of the usable screen area: 1920 by 1080 has its
    // centre at (959, 539) and a window of 1000 by 700 at (499, 349), which puts it at (460, 190).
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    // Declared after the window, the replay is destroyed before it and so before the pipeline it
    // was given. The capture is moved into it and must not be read afterwards.
    std::unique_ptr<Replay> replay;
    if (capture) {
        replay =
            std::make_unique<Replay>(*window.pipeline(), std::move(*capture), options.replaySpeed);
        window.followReplay(*replay, QFileInfo(options.replayPath).fileName());
        replay->start();
    }
    // The journal is opened once the window is painted: it adds nothing to the start.
    auto *journal = new JournalKeeper(window, options.journalPath, !options.noJournal);
    QObject::connect(&window, &MainWindow::painted, journal, &JournalKeeper::open);
    auto *history = new JournalHistory(window, *journal);
    // The desk gets a function instead of a journal, because the journal is opened later; it asks
    // the keeper at the time of use.
    window.stationDesk()->setJournalSource([journal] { return journal->journal(); });
    Automation automation(window, *history, options.steps);
    automation.start();
    // Seconds become milliseconds, so 2 closes after 2000; zero or less sets no timer. Closing the
    // window, not quitting outright, lets its close handling run.
    if (options.quitAfterSeconds > 0)
        QTimer::singleShot(int(options.quitAfterSeconds * 1000), &window, &QWidget::close);
    return QApplication::exec();
}
