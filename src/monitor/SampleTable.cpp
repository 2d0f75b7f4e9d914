/*
 * Turns several value histories into one CSV table. The samples of each column are fetched once,
 * already in time order, and merged row by row with one read position per column.
 */
#include "monitor/SampleTable.h"

#include "monitor/ValueHistory.h"

#include <QDateTime>

#include <limits>

namespace {

// Quotes a field only when it holds a comma, quote or line feed, doubling inner quotes: a"b
// becomes "a""b".
QByteArray csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

} // namespace

QByteArray samplesAsCsv(const ValueHistory &history, const QList<SampleColumn> &columns,
                        qint64 from, qint64 to)
{
    QByteArray csv = "time";
    QList<QList<ValueHistory::Sample>> samples;
    for (const SampleColumn &column : columns) {
        csv += ',' + csvField(column.heading);
        samples.append(history.samples(column.ident, from, to));
    }
    csv += "\r\n";

    // The columns' samples merged by time: each row takes the next sample of every column
    // whose next sample is the earliest.
    QList<qsizetype> next(columns.size(), 0);
    for (;;) {
        qint64 time = std::numeric_limits<qint64>::max();
        for (qsizetype c = 0; c < samples.size(); ++c) {
            if (next[c] < samples[c].size())
                time = qMin(time, samples[c][next[c]].time);
        }
        if (time == std::numeric_limits<qint64>::max())
            return csv;
        csv += QDateTime::fromMSecsSinceEpoch(time)
                   .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                   .toLatin1();
        for (qsizetype c = 0; c < samples.size(); ++c) {
            csv += ',';
            // Only columns with a sample at this time move on. Times 10, 30 and 20, 30 give rows
            // 10, 20 and 30, the first two with one empty field each.
            if (next[c] < samples[c].size() && samples[c][next[c]].time == time)
                csv += QByteArray::number(samples[c][next[c]++].value, 'g', 15);
        }
        csv += "\r\n";
    }
}
