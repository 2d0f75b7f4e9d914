/*
 * Checks that ValueHistory returns exactly the doubles and times it was given while it packs them
 * into blocks and stays within a memory budget. Most tests append far more samples than a block
 * holds, so reads have to cross block borders. everything() reads a whole series back, and
 * plainEnvelope() is a slow, simple reference that envelope() must match sample for sample. The
 * random data comes from fixed seeds, so each run sees the same values.
 */
#include "monitor/ValueHistory.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using Samples = QList<ValueHistory::Sample>;
// Lets QtTest carry sample lists as data columns.
Q_DECLARE_METATYPE(Samples)

namespace {

const QString Speed = QStringLiteral("_Speed");

Samples everything(const ValueHistory &history, const QString &ident)
{
    // The widest range there is, so that negative times are returned too.
    return history.samples(ident, std::numeric_limits<qint64>::min(),
                           std::numeric_limits<qint64>::max());
}

// The envelope worked out the plain way: every sample of each bucket, then its first, lowest,
// highest and last, each once, in time order.
Samples plainEnvelope(const Samples &all, qint64 bucket)
{
    Samples result;
    // There is no step in the loop header: each pass handles one bucket and ends by moving start
    // to the first sample after it.
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = start;
        // Samples share a bucket when the whole quotients match: with a bucket of 1000, 1'000'950
        // gives 1000 and 1'001'020 gives 1001. The division rounds toward zero, so times just
        // below and just above zero would share a bucket; the tests using this have positive times
        // only.
        while (end < all.size() && all[end].time / bucket == all[start].time / bucket)
            ++end;
        qsizetype low = start, high = start;
        for (qsizetype i = start; i < end; ++i) {
            // The strict comparisons keep the earliest of equal values. For 5, 3, 3, 9, 9 the low
            // is the second sample and the high the fourth, so the samples picked are 5, 3, 9 and
            // the last 9.
            if (all[i].value < all[low].value)
                low = i;
            if (all[i].value > all[high].value)
                high = i;
        }
        // The four may coincide: a bucket with one sample gives the same index four times. Sorting
        // puts them in time order and brings equal ones together, which unique() needs in order to
        // drop them.
        QList<qsizetype> picked{start, low, high, end - 1};
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        for (qsizetype i : picked)
            result.append(all[i]);
        start = end;
    }
    return result;
}

} // namespace

class TestValueHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatItIsGiven_data();
    void keepsWhatItIsGiven();
    void rangesAreInclusiveAcrossBlocks();
    void budgetDropsTheOldestFirst();
    void aDayOfSlowValuesPacksSmall();
    void envelopeDrawsLikeEverySample();
    void clearKeepsTheSeries();
};

void TestValueHistory::keepsWhatItIsGiven_data()
{
    QTest::addColumn<Samples>("given");
    QTest::addColumn<Samples>("kept");

    Samples regular, tenths, jittered, mixed, thirds, huge;
    for (int i = 0; i < 3000; ++i) { // more than a block holds
        regular.append({1'700'000'000'000 + i * 1000, double(i % 90)});
        tenths.append({1'700'000'000'000 + i * 1000, (1200 - i % 37) / 10.0});
        // The jitter is 0 to 22 ms on steps of 1000, so the times still rise and no sample
        // replaces another.
        jittered.append({1'700'000'000'000 + i * 1000 + (i * 7919) % 23, -40.0 + i % 5});
        // Whole numbers, then tenths, then thousandths: each needs more decimals than the last.
        mixed.append({i * 100, i < 1000 ? double(i) : i < 2000 ? i / 10.0 : i / 1000.0});
        // Thirds have no short decimal form, so they can't be kept exactly by scaling to a whole
        // number.
        thirds.append({i * 100, i / 3.0});
        // Far above 2^53, where doubles no longer hold every integer. Near 1e17 they lie 16 apart,
        // so steps of 1024 are still exact and distinct.
        huge.append({i * 100, 1e17 + i * 1024.0});
    }
    QTest::newRow("whole numbers at a steady rate") << regular << regular;
    QTest::newRow("tenths") << tenths << tenths;
    QTest::newRow("times with jitter, negative values") << jittered << jittered;
    QTest::newRow("more decimals on the way") << mixed << mixed;
    QTest::newRow("values no decimal holds") << thirds << thirds;
    QTest::newRow("values past exact integers") << huge << huge;
    // The time 4000 comes after 7000 and is taken as 7000. It then falls in the same millisecond
    // as the sample there, and the later value 3 replaces 2.
    QTest::newRow("a time that goes back counts as the last")
        << Samples{{5000, 1}, {7000, 2}, {4000, 3}, {8000, 4}}
        << Samples{{5000, 1}, {7000, 3}, {8000, 4}};
    QTest::newRow("the later of two in one millisecond stands")
        << Samples{{1, 1}, {1, 2}, {2, 3}, {2, 4}} << Samples{{1, 2}, {2, 4}};
    QTest::newRow("values that are not finite are not kept")
        << Samples{{1, 1},
                   {2, std::numeric_limits<double>::quiet_NaN()},
                   {3, std::numeric_limits<double>::infinity()},
                   {4, 4}}
        << Samples{{1, 1}, {4, 4}};
}

void TestValueHistory::keepsWhatItIsGiven()
{
    QFETCH(Samples, given);
    QFETCH(Samples, kept);
    ValueHistory history;
    for (const ValueHistory::Sample &sample : given)
        history.append(Speed, sample.time, sample.value);
    const Samples read = everything(history, Speed);
    QCOMPARE(read.size(), kept.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        // Exactly the same double, not a close one.
        if (read[i] != kept[i])
            QFAIL(qPrintable(QStringLiteral("sample %1: %2 at %3, expected %4 at %5")
                                 .arg(i)
                                 .arg(read[i].value, 0, 'g', 17)
                                 .arg(read[i].time)
                                 .arg(kept[i].value, 0, 'g', 17)
                                 .arg(kept[i].time)));
    }
    // Replaced and refused samples don't count: four given with one replaced make three.
    QCOMPARE(history.sampleCount(), kept.size());
    // Each row keeps at least one sample, so span() has a value to read here.
    QCOMPARE(history.span(Speed)->first, kept.first().time);
    QCOMPARE(history.span(Speed)->second, kept.last().time);
}

void TestValueHistory::rangesAreInclusiveAcrossBlocks()
{
    ValueHistory history;
    for (int i = 0; i < 10'000; ++i)
        history.append(Speed, i * 10, i);
    // Times are ten times the index, so the range covers indexes 2500 to 6000 with both ends
    // included: 6000 - 2500 + 1 = 3501 samples.
    const Samples range = history.samples(Speed, 25'000, 60'000);
    QCOMPARE(range.size(), 3501);
    QCOMPARE(range.first(), (ValueHistory::Sample{25'000, 2500}));
    QCOMPARE(range.last(), (ValueHistory::Sample{60'000, 6000}));
    // The last sample is at 99'990, so this range lies wholly past the end. A name that was never
    // appended gives an empty list and no span.
    QVERIFY(history.samples(Speed, 100'001, 200'000).isEmpty());
    QVERIFY(history.samples(QStringLiteral("_Fuel"), 0, 100'000).isEmpty());
    QVERIFY(!history.span(QStringLiteral("_Fuel")));
}

void TestValueHistory::budgetDropsTheOldestFirst()
{
    const qsizetype budget = 40 * ValueHistory::BlockBytes;
    ValueHistory history(budget);
    const QStringList idents{Speed, QStringLiteral("_Fuel"), QStringLiteral("_Voltage")};
    const int rounds = 200'000;
    for (int i = 0; i < rounds; ++i) {
        for (const QString &ident : idents)
            history.append(ident, qint64(i) * 1000, (i * 31 + ident.size()) % 5000 / 10.0);
        // Checked after each round and not just at the end, because old blocks must go before the
        // budget is exceeded.
        QVERIFY2(history.memoryUsed() <= budget, qPrintable(QString::number(i)));
    }
    qint64 oldest = std::numeric_limits<qint64>::max();
    for (const QString &ident : idents) {
        const Samples kept = everything(history, ident);
        QVERIFY(!kept.isEmpty());
        // What is left is the newest, without a gap.
        QCOMPARE(kept.last().time, qint64(rounds - 1) * 1000);
        // There is one sample a second, so a run without gaps has (last - first) / 1000 + 1 of
        // them. A block dropped from the middle would make the size smaller.
        QCOMPARE(kept.size(), qsizetype((kept.last().time - kept.first().time) / 1000 + 1));
        oldest = qMin(oldest, kept.first().time);
    }
    // Each series lost its oldest samples, and about as many as the others: none reaches back
    // less far than a block beyond the oldest kept (a block holds fewer samples than bytes).
    for (const QString &ident : idents)
        QVERIFY(history.span(ident)->first - oldest <= qint64(ValueHistory::BlockBytes) * 1000);
    // The first samples were at time 0. If one were still there, that series would have dropped
    // nothing and the checks above would prove little.
    QVERIFY(oldest > 0);
}

void TestValueHistory::aDayOfSlowValuesPacksSmall()
{
    // A fuel level in tenths read once a second with the jitter of a serial line, and a speed:
    // each sample takes two bytes or so, which is what puts a day of 200 values under budget.
    ValueHistory history;
    QRandomGenerator random(7);
    double fuel = 600.0;
    int speed = 0;
    for (qint64 i = 0; i < 86'400; ++i) {
        // Up to 39 ms of jitter on steps of 1000, so times rise and all 86'400 samples stay apart.
        const qint64 time = 1'700'000'000'000 + i * 1000 + random.bounded(40);
        fuel = qMax(0.0, fuel - random.bounded(3) / 10.0);
        speed = qBound(0, speed + random.bounded(-3, 4), 130);
        // Repeated subtraction of tenths leaves small binary errors in the level; rounding gives
        // back the double nearest to a whole tenth.
        history.append(QStringLiteral("_Fuel"), time, std::round(fuel * 10) / 10);
        history.append(Speed, time, speed);
    }
    // An average over both series, 172'800 samples in all, counting the memory used and not just
    // the packed data.
    const double perSample = double(history.memoryUsed()) / history.sampleCount();
    QVERIFY2(perSample < 3.0, qPrintable(QString::number(perSample)));
    QCOMPARE(everything(history, Speed).size(), 86'400);
}

void TestValueHistory::envelopeDrawsLikeEverySample()
{
    ValueHistory history;
    QRandomGenerator random(11);
    // Steps of 100 with 0 to 99 added: times stay strictly rising and run from 1'000'000 to at
    // most 2'999'999.
    for (int i = 0; i < 20'000; ++i)
        history.append(Speed, 1'000'000 + i * 100 + random.bounded(100), random.bounded(1000));
    const Samples all = everything(history, Speed);
    // With 100, each bucket holds one sample and the envelope is the whole series. With 3'000'000,
    // all times fall in one bucket and at most four samples remain. 7'777 puts the bucket borders
    // at uneven places.
    for (const qint64 bucket : {100, 1000, 7'777, 3'000'000}) {
        const Samples envelope =
            history.envelope(Speed, 0, std::numeric_limits<qint64>::max(), bucket);
        QCOMPARE(envelope, plainEnvelope(all, bucket));
    }
    // A range draws only its own samples.
    const Samples part = history.envelope(Speed, 1'500'000, 1'600'000, 5000);
    QVERIFY(!part.isEmpty());
    QVERIFY(part.first().time >= 1'500'000 && part.last().time <= 1'600'000);
}

void TestValueHistory::clearKeepsTheSeries()
{
    ValueHistory history;
    // This reference is used again after clear(), so clearing must empty the series object and not
    // destroy it.
    ValueHistory::Series &speed = history.series(Speed);
    for (int i = 0; i < 5000; ++i)
        history.append(speed, i, i);
    const quint64 before = history.revision();
    history.clear();
    // Clearing must change the revision as well, so that anyone comparing revisions notices that
    // the samples are gone.
    QVERIFY(history.revision() != before);
    QVERIFY(everything(history, Speed).isEmpty());
    // The series object still exists, but names without samples are not listed.
    QVERIFY(history.idents().isEmpty());
    QVERIFY(history.memoryUsed() < ValueHistory::BlockBytes);
    // The series kept by reference takes samples again, from any time.
    history.append(speed, -5, 1.5);
    QCOMPARE(everything(history, Speed), (Samples{{-5, 1.5}}));
    QCOMPARE(history.idents(), QStringList{Speed});
}

// These tests need no window, so the variant that starts without a GUI is enough.
QTEST_GUILESS_MAIN(TestValueHistory)
#include "tst_valuehistory.moc"
