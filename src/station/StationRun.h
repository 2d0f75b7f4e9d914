#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// `quorvel --station RECIPE.json`: the station without a window. It configures every terminal
// plugged in until all are through (or the time-out), writes the report and tells how it went.
namespace StationRun {

struct Request
{
    QString recipePath;
    QString reportPath;     // empty: the recipe's, else station-report.csv here
    int timeoutSeconds = 0; // 0: the recipe's
    QStringList ports;      // PATH[=HWID] given by hand
    bool scan = true;       // the platform's ports too
    int language = 0;
    QString journalPath; // empty: the one in the data folder
    bool journal = true;
};

// 0 when every terminal was verified (or written, where the recipe does not read back); 1 when
// one was not, the time ran out, or the recipe or the report could not be used.
int run(const Request &request, QTextStream &out, QTextStream &err);

} // namespace StationRun
