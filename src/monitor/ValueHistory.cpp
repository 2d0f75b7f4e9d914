/*
 * Stores each series as a chain of packed blocks plus one unpacked pending sample. When a newer
 * sample arrives, append() hands the old pending one to pack(), which extends the last block or
 * has openBlock() start another, dropping the oldest blocks of any series to stay within the
 * budget. Readers go through forEach(), which undoes the packing from the start of a block and
 * visits the pending sample last. pack() and forEach() must therefore agree on the byte layout and
 * on the starting step of 0. m_used follows every change in block capacity.
 */
#include "monitor/ValueHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double PowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4};
constexpr int MaxDecimals = int(std::size(PowersOfTen)) - 1;
// Integers up to this are exact in a double.
constexpr double ExactLimit = 9007199254740992.0;
// The most one sample takes: two 10-byte variable-length integers.
constexpr int MaxSampleBytes = 20;

// Moves the sign to the lowest bit so that small changes of either sign stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
quint64 zigzag(qint64 value)
{
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

qint64 unzigzag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::vector<quint8> &bytes, quint64 value)
{
    while (value >= 0x80) {
        bytes.push_back(quint8(value) | 0x80);
        value >>= 7;
    }
    bytes.push_back(quint8(value));
}

// Moves `at` past the number. There is no end check: the caller must know from the block's count
// that a number follows.
quint64 takeVarint(const quint8 *&at)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 byte = *at++;
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

// `value` in `decimals` places as an integer, when that gives it back exactly.
std::optional<qint64> scaledValue(double value, int decimals)
{
    if (decimals == ValueHistory::RawScale)
        return std::nullopt;
    // 21.5 with no decimals rounds to 22, which does not give 21.5 back, so it is refused; with
    // one decimal it becomes 215 and is accepted.
    const double scaled = std::nearbyint(value * PowersOfTen[decimals]);
    if (std::abs(scaled) >= ExactLimit || scaled / PowersOfTen[decimals] != value)
        return std::nullopt;
    return qint64(scaled);
}

// The fewest decimals that hold the value exactly, or RawScale when even four are not enough.
int decimalsOf(double value)
{
    for (int decimals = 0; decimals <= MaxDecimals; ++decimals) {
        if (scaledValue(value, decimals))
            return decimals;
    }
    return ValueHistory::RawScale;
}

} // namespace

ValueHistory::ValueHistory(qsizetype budget)
    : m_budget(budget)
{
}

ValueHistory::~ValueHistory() = default;

ValueHistory::Series &ValueHistory::series(const QString &ident)
{
    if (Series *known = m_index.value(ident))
        return *known;
    // Each series is allocated on its own, so references to it survive growth of the vector. Its
    // cost stays in m_used for good, as series are never removed.
    Series *added = m_series.emplace_back(std::make_unique<Series>()).get();
    added->ident = ident;
    m_index.insert(ident, added);
    m_used += qsizetype(sizeof(Series)) + ident.size() * qsizetype(sizeof(QChar));
    return *added;
}

const ValueHistory::Series *ValueHistory::find(const QString &ident) const
{
    return m_index.value(ident);
}

void ValueHistory::pack(Series &series, Sample sample)
{
    Block *block = series.blocks.empty() ? nullptr : &series.blocks.back();
    std::optional<qint64> scaled;
    // Room for the largest sample is required beforehand, so the bytes never outgrow their
    // reservation and cost() stays constant while the block is open. At 4076 bytes one more fits;
    // at 4077 the block counts as full.
    const bool full = !block || block->bytes.size() + MaxSampleBytes > size_t(BlockBytes);
    if (!full)
        scaled = scaledValue(sample.value, block->decimals);
    // A raw block takes any value until it is full; a scaled one is closed early by a value its
    // decimals cannot hold.
    if (full || (!scaled && block->decimals != RawScale)) {
        // Making room may drop the block that `block` points to, so only `opened` is used from
        // here.
        Block &opened = openBlock(series, sample.value);
        opened.firstTime = opened.lastTime = sample.time;
        opened.firstValue = sample.value;
        opened.lastScaled = scaledValue(sample.value, opened.decimals).value_or(0);
        opened.count = 1;
        return;
    }

    const qint64 step = sample.time - block->lastTime;
    // Stores the change of the step, which is 0 at a steady rate: times 1000, 2000, 3000, 4005
    // store 1000, 0, 5.
    putVarint(block->bytes, zigzag(step - block->lastStep));
    if (scaled) {
        putVarint(block->bytes, zigzag(*scaled - block->lastScaled));
        block->lastScaled = *scaled;
    } else {
        const size_t at = block->bytes.size();
        block->bytes.resize(at + sizeof sample.value);
        std::memcpy(block->bytes.data() + at, &sample.value, sizeof sample.value);
    }
    block->lastStep = step;
    block->lastTime = sample.time;
    ++block->count;
}

ValueHistory::Block &ValueHistory::openBlock(Series &series, double value)
{
    if (!series.blocks.empty()) {
        // The block is full, or the new value needs more decimals: it keeps only what it holds.
        Block &closed = series.blocks.back();
        // The cost is taken off and added again around the shrink because it depends on the
        // capacity.
        m_used -= closed.cost();
        closed.bytes.shrink_to_fit();
        m_used += closed.cost();
    }
    const qsizetype cost = qsizetype(sizeof(Block)) + BlockBytes;
    // This can drop blocks of the same series, even the one just closed. With nothing left to drop
    // the new block is opened anyway, over the budget.
    while (m_used + cost > m_budget && dropOldestBlock()) {
    }

    const int decimals = decimalsOf(value);
    if (decimals != RawScale)
        series.decimals = qMax(series.decimals, decimals);
    Block &block = series.blocks.emplace_back();
    // Later values in the block may need as many decimals as the series has ever had.
    block.decimals = scaledValue(value, series.decimals) ? series.decimals : decimals;
    block.bytes.reserve(BlockBytes);
    m_used += block.cost();
    return block;
}

// Comparing the front blocks is enough, since each series is in time order. Pending samples are
// never dropped.
bool ValueHistory::dropOldestBlock()
{
    Series *oldest = nullptr;
    for (const auto &series : m_series) {
        if (!series->blocks.empty() &&
            (!oldest || series->blocks.front().firstTime < oldest->blocks.front().firstTime))
            oldest = series.get();
    }
    if (!oldest)
        return false;
    m_used -= oldest->blocks.front().cost();
    oldest->blocks.pop_front();
    return true;
}

template <typename Visit>
void ValueHistory::forEach(const Series &series, qint64 from, qint64 to, Visit visit)
{
    // Blocks that end before `from` are skipped without unpacking. Inside a block decoding has to
    // start at its first sample, because the rest are differences.
    const auto first = std::partition_point(series.blocks.begin(), series.blocks.end(),
                                            [from](const Block &b) { return b.lastTime < from; });
    for (auto block = first; block != series.blocks.end() && block->firstTime <= to; ++block) {
        qint64 time = block->firstTime;
        qint64 step = 0;
        qint64 scaled =
            block->count > 0 ? scaledValue(block->firstValue, block->decimals).value_or(0) : 0;
        double value = block->firstValue;
        const quint8 *at = block->bytes.data();
        for (int i = 0; i < block->count; ++i) {
            if (i > 0) {
                step += unzigzag(takeVarint(at));
                time += step;
                if (block->decimals == RawScale) {
                    // Copied bytewise, as the eight bytes may lie at an unaligned address.
                    std::memcpy(&value, at, sizeof value);
                    at += sizeof value;
                } else {
                    scaled += unzigzag(takeVarint(at));
                    value = double(scaled) / PowersOfTen[block->decimals];
                }
            }
            // Leaving here also passes over the pending sample, which is later than every packed
            // one.
            if (time > to)
                return;
            if (time >= from)
                visit(time, value);
        }
    }
    if (series.holdsSamples() && series.pending.time >= from && series.pending.time <= to)
        visit(series.pending.time, series.pending.value);
}

QList<ValueHistory::Sample> ValueHistory::samples(const QString &ident, qint64 from,
                                                  qint64 to) const
{
    QList<Sample> result;
    if (const Series *series = find(ident))
        forEach(*series, from, to, [&result](qint64 time, double value) {
            result.append({time, value});
        });
    return result;
}

QList<ValueHistory::Sample> ValueHistory::envelope(const QString &ident, qint64 from, qint64 to,
                                                   qint64 bucket) const
{
    QList<Sample> result;
    const Series *series = find(ident);
    if (!series || bucket <= 0)
        return result;

    // The four samples that stand for a bucket, each with its place in the series.
    struct Picked
    {
        qint64 order = -1;
        Sample sample{};
    };
    std::array<Picked, 4> picked; // first, lowest, highest, last
    qint64 current = std::numeric_limits<qint64>::min();
    qint64 order = 0;
    const auto flush = [&result, &picked] {
        if (picked[0].order < 0)
            return;
        // Back into series order, where one sample picked for several roles has equal order
        // numbers side by side and is added once. Values 5, 9, 7 give three samples, as 5 is both
        // first and lowest.
        std::sort(picked.begin(), picked.end(),
                  [](const Picked &a, const Picked &b) { return a.order < b.order; });
        qint64 previous = -1;
        for (const Picked &p : picked) {
            if (p.order != previous)
                result.append(p.sample);
            previous = p.order;
        }
        picked = {};
    };
    forEach(*series, from, to, [&](qint64 time, double value) {
        // Rounds down for negative times too: with a bucket of 1000, -1 and -1000 fall in bucket
        // -1 and -1001 in -2. Plain division would merge the buckets on both sides of zero.
        const qint64 index = time >= 0 ? time / bucket : (time - bucket + 1) / bucket;
        if (index != current) {
            flush();
            current = index;
            picked.fill({order, {time, value}});
        } else {
            // Strict comparisons keep the earliest of equal extremes.
            if (value < picked[1].sample.value)
                picked[1] = {order, {time, value}};
            if (value > picked[2].sample.value)
                picked[2] = {order, {time, value}};
            picked[3] = {order, {time, value}};
        }
        ++order;
    });
    flush();
    return result;
}

// The pending sample is the newest, so it gives the end. The start moves forward as old blocks are
// dropped.
std::optional<std::pair<qint64, qint64>> ValueHistory::span(const QString &ident) const
{
    const Series *series = find(ident);
    if (!series || !series->holdsSamples())
        return std::nullopt;
    const qint64 first =
        series->blocks.empty() ? series->pending.time : series->blocks.front().firstTime;
    return std::pair(first, series->pending.time);
}

QStringList ValueHistory::idents() const
{
    QStringList result;
    for (const auto &series : m_series) {
        if (series->holdsSamples())
            result.append(series->ident);
    }
    return result;
}

qint64 ValueHistory::sampleCount() const
{
    qint64 count = 0;
    for (const auto &series : m_series) {
        for (const Block &block : series->blocks)
            count += block.count;
        count += series->holdsSamples() ? 1 : 0;
    }
    return count;
}

// Only the blocks' cost is returned; the series remain counted. With the pending time back at
// NoTime, a series accepts times earlier than those it held before.
void ValueHistory::clear()
{
    for (const auto &series : m_series) {
        for (const Block &block : series->blocks)
            m_used -= block.cost();
        series->blocks.clear();
        series->pending = {NoTime, 0};
        series->decimals = 0;
    }
    ++m_revision;
}
