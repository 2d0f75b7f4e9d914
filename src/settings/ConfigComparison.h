#pragma once

#include <QString>

class QTextStream;

// Compares two .cfg files of one device type from the command line, without a window.
namespace ConfigComparison {

struct Request
{
    QString first;
    QString second;
    QString type;
    int language = 0; // 0 Russian, 1 English
    bool json = false;
};

// The exit status of a comparison: the files hold the same settings, they differ, or a file or
// the type could not be used.
enum Status
{
    Equal = 0,
    Different = 1,
    Failed = 2
};

// Prints the settings that differ, as a table (number, caption, first, second) or as JSON, to
// `out`, and what went wrong to `err`.
Status run(const Request &request, QTextStream &out, QTextStream &err);

} // namespace ConfigComparison
