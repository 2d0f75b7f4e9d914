#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ValueHistory;

// One value of a sample table: its identifier in the history and the heading it is shown under.
struct SampleColumn
{
    QString ident;
    QString heading;
};

// The samples of `columns` from `from` to `to` (milliseconds since the epoch) as CSV for a
// spreadsheet: a row per time at which any of them has a sample, the local time to the
// millisecond first, then a column per value, empty where that value has no sample then.
QByteArray samplesAsCsv(const ValueHistory &history, const QList<SampleColumn> &columns,
                        qint64 from, qint64 to);
