#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The samples (time, value) of every numeric value the page has shown, in a fixed memory budget:
// when it is full, the oldest samples of all go first. Samples are packed a few bytes each (the
// change of the time step and of the value in its own decimals, as variable-length integers), in
// blocks that are dropped whole. Times are milliseconds since the epoch; within a series they
// never go back.
class ValueHistory
{
public:
    // A day of 200 values once a second takes about two thirds of it.
    static constexpr qsizetype DefaultBudget = 64 * 1024 * 1024;
    // The packed bytes of one block.
    static constexpr int BlockBytes = 4096;
    // The time of no sample: before every other.
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();
    // The decimal places of a block whose values need more than four: each keeps its 8 bytes.
    static constexpr int RawScale = -1;

    struct Sample
    {
        qint64 time;
        double value;
        friend bool operator==(const Sample &, const Sample &) = default;
    };

    class Series;

    explicit ValueHistory(qsizetype budget = DefaultBudget);
    ~ValueHistory();
    ValueHistory(const ValueHistory &) = delete;
    ValueHistory &operator=(const ValueHistory &) = delete;

    // The series of `ident`, made on first use; it lives as long as the history, so callers may
    // keep it.
    Series &series(const QString &ident);
    const Series *find(const QString &ident) const;
    // Adds a sample. A time before the series' last counts as the last, and a sample in the
    // same millisecond as the last replaces it; a value that is not finite is not kept.
    // (Inline: the receive path adds every number it shows.)
    void append(Series &series, qint64 time, double value);
    void append(const QString &ident, qint64 time, double value)
    {
        append(series(ident), time, value);
    }

    // The samples of `ident` from `from` to `to`, both included, oldest first.
    QList<Sample> samples(const QString &ident, qint64 from, qint64 to) const;
    // What draws the samples from `from` to `to` at one bucket of `bucket` ms per pixel exactly
    // as all of them would: per bucket, its first, lowest, highest and last sample, in time order.
    QList<Sample> envelope(const QString &ident, qint64 from, qint64 to, qint64 bucket) const;
    // The first and last time held for `ident`, if it holds any.
    std::optional<std::pair<qint64, qint64>> span(const QString &ident) const;
    // The idents with samples, in the order they were first seen.
    QStringList idents() const;

    // Counts every change: a view compares it to see whether it is out of date.
    quint64 revision() const { return m_revision; }
    qsizetype memoryUsed() const { return m_used; }
    qsizetype budget() const { return m_budget; }
    qint64 sampleCount() const;
    // Forgets every sample; the series stay (empty), and so do the references to them.
    void clear();

private:
    // A run of samples packed after the first: dropped whole when the budget is full.
    struct Block
    {
        qint64 firstTime = 0;
        qint64 lastTime = 0;
        qint64 lastStep = 0; // between the last two samples, which the next step is told against
        double firstValue = 0;
        qint64 lastScaled = 0;
        int count = 0;
        int decimals = RawScale;
        std::vector<quint8> bytes; // every sample after the first

        qsizetype cost() const { return qsizetype(sizeof(Block) + bytes.capacity()); }
    };
    // Calls `visit(time, value)` for every sample of `series` from `from` to `to`.
    template <typename Visit>
    static void forEach(const Series &series, qint64 from, qint64 to, Visit visit);
    // Packs `sample` at the end of the series' blocks.
    void pack(Series &series, Sample sample);
    Block &openBlock(Series &series, double value);
    // False when there was none.
    bool dropOldestBlock();

    qsizetype m_budget;
    qsizetype m_used = 0;
    quint64 m_revision = 0;
    std::vector<std::unique_ptr<Series>> m_series; // in the order first seen
    QHash<QString, Series *> m_index;
};

class ValueHistory::Series
{
public:
    QString ident;
    std::deque<Block> blocks;
    // The newest sample waits here, unpacked: another in the same millisecond replaces it.
    Sample pending{NoTime, 0};

    bool holdsSamples() const { return pending.time != NoTime; }
    int decimals = 0; // the most this series has needed so far
};

inline void ValueHistory::append(Series &series, qint64 time, double value)
{
    if (!std::isfinite(value))
        return;
    ++m_revision;
    time = qMax(time, series.pending.time);
    if (time == series.pending.time) {
        series.pending.value = value;
        return;
    }
    if (series.holdsSamples())
        pack(series, series.pending);
    series.pending = {time, value};
}
