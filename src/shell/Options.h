#pragma once

#include "monitor/ValueHistory.h"
#include "shell/Automation.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// What the command line asked for.
struct Options
{
    int language = 0; // 0 Russian, 1 English
    QString dataDir;
    QString tracePath;
    double quitAfterSeconds = 0;    // 0: run until closed
    QStringList ports;              // PATH[=HWID] given by hand
    bool noScan = false;            // no USB enumeration
    QString replayPath;             // a capture to play back instead of a device
    double replaySpeed = 1;         // times the recorded pace; 0: as fast as it goes
    QList<AutomationStep> steps;    // --do, in order
    bool asksBeforeClosing = false; // settings typed and not written are asked about
    qsizetype historyBudget = ValueHistory::DefaultBudget; // bytes of value history; 0: none
    // The update server and the configuration service; empty: not asked.
    QUrl updateUrl = QUrl(QStringLiteral(QUORVEL_UPDATE_URL));
    QUrl configUrl = QUrl(QStringLiteral(QUORVEL_CONFIG_URL));
    // --compare-cfg: the two files, the device type and whether to print JSON; no window.
    QStringList compareFiles;
    QString compareType;
    bool json = false;
    // The journal: its file (empty: the one in the data folder), or none at all.
    QString journalPath;
    bool noJournal = false;
    bool readBack = false; // a settings write is read back and compared
    // --journal-export: where the JSON goes and whose history (empty: every terminal's); no
    // window.
    QString journalExportPath;
    QString journalImei;
    // --station: the recipe, where the report goes (empty: the recipe's) and how long to run
    // (0: the recipe's); no window.
    QString stationRecipe;
    QString stationReport;
    int stationTimeout = 0;

    // Parses the arguments; prints help or version and exits the process when asked to, and
    // prints the error and exits with status 1 on a bad argument (2 for a comparison, whose 1
    // means "different").
    static Options parse(const QStringList &arguments);
    // The arguments ask for what is answered without a window (help, the version, a comparison
    // of files, a journal export, the station), so that it works with no display.
    static bool needsNoDisplay(int argc, char *argv[]);
};
