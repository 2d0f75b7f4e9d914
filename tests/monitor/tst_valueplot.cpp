/*
 * Fills a ValueHistory with made-up samples at known times and checks what ValuePlot shows of
 * them, mostly by reading the chart's own series, axes and legend. Data goes one way: samples are
 * appended to the history, the plot is built on it with a labeller that supplies names and units,
 * values are added, and a range is shown or followed live. Samples appended later are checked
 * after a redraw. The expected numbers follow from the sample formula in each test, so a change to
 * a loop changes the expectations below it.
 */
#include "monitor/ValueHistory.h"
#include "monitor/ValuePlot.h"
#include "support/FullDisk.h"
#include "ui/Theme.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QtTest>
#include <QValueAxis>

namespace {

// Milliseconds since the epoch, the unit of the history and of the time axis. It is far below
// 2^53, so a time keeps its exact value as the double x of a QPointF and can be compared for
// equality.
constexpr qint64 Start = 1'700'000'000'000;

struct Named
{
    QString russian;
    QString english;
    QString units;
};
// Two values share km/h and one has rpm, so that sharing an axis and having an axis of one's own
// can both be tested. An ident that is not listed gets empty texts from the labeller.
const QHash<QString, Named> Names = {
    {QStringLiteral("_Speed"), {QStringLiteral("Скорость"), QStringLiteral("Speed"), "km/h"}},
    {QStringLiteral("_CanSpeed"),
     {QStringLiteral("Скорость CAN"), QStringLiteral("CAN speed"), "km/h"}},
    {QStringLiteral("_Rpm"), {QStringLiteral("Обороты"), QStringLiteral("Engine speed"), "rpm"}},
};

// The cast is unchecked and relies on the chart holding line series alone. The tests that index
// the result use histories without gaps, where a value has a single line; after a gap it has
// several, and runsOf is the way to get them.
QList<QLineSeries *> lines(const ValuePlot &plot)
{
    QList<QLineSeries *> result;
    for (QAbstractSeries *series : plot.chart()->series())
        result.append(static_cast<QLineSeries *>(series));
    return result;
}

} // namespace

class TestValuePlot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesShareTheTimeAxisAndTheirUnits();
    void drawsWhatEachPixelShows();
    void liveFollowsTheNewestSample();
    void liveFitsAShortHistory();
    void splitAtGaps_data();
    void splitAtGaps();
    void panAndZoomShowTheirRange();
    void survivesALanguageAndThemeSwitch();
    void savesTheImageAndTheSamples();

private:
    // The language is read at each call, not when the labeller is made, so a plot that asks again
    // after m_language changed gets the new name. The labeller keeps a pointer to this object.
    ValuePlot::Labeller labeller()
    {
        return [this](const QString &ident) {
            const Named named = Names.value(ident);
            return ValuePlot::Label{m_language == 0 ? named.russian : named.english, named.units};
        };
    }
    // 0 gives the Russian names, anything else the English ones. All tests run on the same object,
    // so a test that changes this must leave it at 1 for those after it that expect English names.
    int m_language = 1;
};

void TestValuePlot::valuesShareTheTimeAxisAndTheirUnits()
{
    ValueHistory history;
    for (int i = 0; i < 100; ++i) {
        history.append(QStringLiteral("_Speed"), Start + i * 1000, i);
        history.append(QStringLiteral("_CanSpeed"), Start + i * 1000, i + 1);
        history.append(QStringLiteral("_Rpm"), Start + i * 1000, 800 + i * 10);
    }
    ValuePlot plot(history, labeller(), 1);
    // The second _Speed must change nothing: three values are listed, in the order they were first
    // added.
    for (const char *ident : {"_Speed", "_CanSpeed", "_Rpm", "_Speed"})
        plot.addValue(QString::fromLatin1(ident));
    QCOMPARE(plot.values(), (QStringList{QStringLiteral("_Speed"), QStringLiteral("_CanSpeed"),
                                         QStringLiteral("_Rpm")}));
    QCOMPARE(plot.chart()->axes(Qt::Horizontal).size(), 1);
    const QList<QAbstractAxis *> valueAxes = plot.chart()->axes(Qt::Vertical);
    QCOMPARE(valueAxes.size(), 2); // km/h, rpm
    QCOMPARE(lines(plot)[0]->name(), QStringLiteral("Speed, km/h"));
    // The same axis object, not just an equal one. The test counts on the value axis being
    // attached after the time axis, which makes it the last of a line's axes.
    QCOMPARE(lines(plot)[0]->attachedAxes().last(), lines(plot)[1]->attachedAxes().last());
    const auto *rpm = static_cast<QValueAxis *>(lines(plot)[2]->attachedAxes().last());
    QCOMPARE(rpm->titleText(), QStringLiteral("rpm"));
    // The samples run from 800 to 800 + 99 * 10 = 1790, and the axis may round outwards but not
    // cut them off.
    QVERIFY(rpm->min() <= 800 && rpm->max() >= 1790);

    // The last value of a unit takes its axis with it.
    plot.removeValue(QStringLiteral("_Rpm"));
    QCOMPARE(plot.chart()->axes(Qt::Vertical).size(), 1);
    QVERIFY(!plot.plots(QStringLiteral("_Rpm")));
}

void TestValuePlot::drawsWhatEachPixelShows()
{
    // A day of eight values once a second: what is drawn is a few points per pixel, and still
    // every peak and trough.
    ValueHistory history;
    QStringList idents;
    for (int s = 0; s < 8; ++s)
        idents.append(QStringLiteral("_Value%1").arg(s));
    // Between 1 and 998, but for a single 0 at the start and a single spike of 5000.
    const auto value = [](qint64 i, int s) {
        // The remainder is taken before the 1 is added, so ordinary values stay within 1 to 998:
        // for i = 1 and s = 0 it is 1 + 7 = 8. Neither 0 nor 5000 can therefore come from another
        // sample.
        return i == 0 ? 0.0 : i == 50'000 ? 5000.0 : double(1 + i * (s + 7) % 998);
    };
    for (qint64 i = 0; i < 86'400; ++i) {
        for (int s = 0; s < 8; ++s)
            history.append(idents[s], Start + i * 1000, value(i, s));
    }
    ValuePlot plot(history, labeller(), 1);
    plot.resize(1000, 500);
    plot.show();
    for (const QString &ident : idents)
        plot.addValue(ident);
    plot.showWhole();
    QCOMPARE(plot.shownFrom(), Start);
    QCOMPARE(plot.shownTo(), Start + 86'399'000);
    // Axes and margins take part of the 1000 pixels, so the limits below are worked out from the
    // width actually left for the lines. At 900 pixels, a line may have 225 to 3612 points.
    const double pixels = plot.chart()->plotArea().width();
    QVERIFY(pixels > 500);
    for (QLineSeries *line : lines(plot)) {
        // A handful of points for every few pixels: enough to fill the width, far fewer than
        // the 86,400 samples.
        QVERIFY2(line->count() >= pixels / 4 && line->count() <= 4 * (pixels + 3),
                 qPrintable(QString::number(line->count())));
        // The spike and the zero are single samples among thousands a pixel: both are drawn.
        double highest = 0;
        // Starts at the least ordinary value. If thinning out dropped the single zero, this would
        // stay at 1 and the comparison with 0 would fail.
        double lowest = 1;
        for (const QPointF &point : line->points()) {
            highest = qMax(highest, point.y());
            lowest = qMin(lowest, point.y());
        }
        QCOMPARE(highest, 5000.0);
        QCOMPARE(lowest, 0.0);
    }
}

void TestValuePlot::liveFollowsTheNewestSample()
{
    ValueHistory history;
    for (int i = 0; i < 3600; ++i)
        history.append(QStringLiteral("_Speed"), Start + i * 1000, i % 60);
    ValuePlot plot(history, labeller(), 1);
    plot.addValue(QStringLiteral("_Speed"));
    QVERIFY(plot.isLive());
    // The last of the 3600 samples is 3599 seconds after the first, which is history enough for
    // the view to have its full LiveSpan.
    QCOMPARE(plot.shownTo(), Start + 3'599'000);
    QCOMPARE(plot.shownTo() - plot.shownFrom(), ValuePlot::LiveSpan);

    // 401 seconds after the sample before, far more than five of the usual one-second periods, so
    // the line must break here.
    history.append(QStringLiteral("_Speed"), Start + 4'000'000, 7);
    plot.redraw();
    QCOMPARE(plot.shownTo(), Start + 4'000'000);
    // After a pause of minutes the line starts again.
    const QList<QLineSeries *> runs = plot.runsOf(QStringLiteral("_Speed"));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.last()->points(), QList<QPointF>{QPointF(double(Start + 4'000'000), 7)});
    // The legend names the value once, whatever the theme.
    plot.show();
    // Qt Charts gives each series a legend marker, so a value drawn in two runs has two. Counting
    // the visible ones shows that the extra marker is hidden, and that it stays hidden after the
    // theme is applied and the plot redrawn.
    const auto legendEntries = [&plot] {
        int shown = 0;
        for (QLegendMarker *marker : plot.chart()->legend()->markers())
            shown += marker->isVisible();
        return shown;
    };
    QCOMPARE(legendEntries(), 1);
    plot.applyTheme();
    plot.redraw();
    QCOMPARE(legendEntries(), 1);

    // Zooming keeps following, at the new span.
    plot.zoomAt(plot.shownTo(), 0.5);
    QVERIFY(plot.isLive());
    QCOMPARE(plot.shownTo() - plot.shownFrom(), ValuePlot::LiveSpan / 2);
    // Panning stops.
    plot.panBy(-60'000);
    QVERIFY(!plot.isLive());
    // 4,000,000 - 60,000. Going live again then brings the right edge back to the newest sample.
    QCOMPARE(plot.shownTo(), Start + 3'940'000);
    plot.setLive(true);
    QCOMPARE(plot.shownTo(), Start + 4'000'000);
}

void TestValuePlot::liveFitsAShortHistory()
{
    // A fresh session: one sample, then a minute of them, fills the view.
    ValueHistory history;
    history.append(QStringLiteral("_Speed"), Start, 5);
    ValuePlot plot(history, labeller(), 1);
    plot.addValue(QStringLiteral("_Speed"));
    QCOMPARE(plot.shownTo(), Start);
    // A single sample spans no time at all, so the view reaches back by the minimum span instead
    // of collapsing to zero width.
    QCOMPARE(plot.shownFrom(), Start - ValuePlot::MinimumLiveSpan);
    for (int i = 1; i < 60; ++i)
        history.append(QStringLiteral("_Speed"), Start + i * 1000, i);
    plot.redraw();
    // The samples now span 59 seconds, and the view is exactly as long as they are, without empty
    // time before the first one.
    QCOMPARE(plot.shownFrom(), Start);
    QCOMPARE(plot.shownTo(), Start + 59'000);
}

void TestValuePlot::splitAtGaps_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<qint64>("bucket");
    QTest::addColumn<QList<int>>("runLengths");
    // Takes times in seconds and gives points in milliseconds, the unit of the bucket. The y is
    // the same throughout because only the times decide where a line breaks.
    const auto seconds = [](std::initializer_list<double> times) {
        QList<QPointF> points;
        for (const double time : times)
            points.append(QPointF(time * 1000, 1));
        return points;
    };
    // No points give no runs, not one empty run.
    QTest::newRow("none") << QList<QPointF>() << qint64(1) << QList<int>();
    QTest::newRow("once a second") << seconds({0, 1, 2, 3, 4}) << qint64(1) << QList<int>{5};
    // From 3 to 8 is exactly five one-second periods, which still joins; the next row's step from
    // 3 to 9 is six and splits.
    QTest::newRow("a pause of five periods is no gap")
        << seconds({0, 1, 2, 3, 8, 9}) << qint64(1) << QList<int>{6};
    QTest::newRow("a pause of more is")
        << seconds({0, 1, 2, 3, 9, 10}) << qint64(1) << QList<int>{4, 2};
    // The steps are 1, 1, 18, 1, 1 and 38 seconds, 10 on average. Five times that average would
    // hide both pauses, so the period has to be the usual step, not the mean.
    QTest::newRow("two gaps") << seconds({0, 1, 2, 20, 21, 22, 60}) << qint64(1)
                              << QList<int>{3, 3, 1};
    // The same times as two rows above, but two buckets of 4000 ms make 8 seconds, more than the
    // pause of 6, so the line stays whole.
    QTest::newRow("within two buckets of a zoomed-out view")
        << seconds({0, 1, 2, 3, 9, 10}) << qint64(4000) << QList<int>{6};
}

void TestValuePlot::splitAtGaps()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(qint64, bucket);
    QFETCH(QList<int>, runLengths);
    QList<int> lengths;
    // Run lengths alone would not show a point swapped or replaced at a break, so the runs are
    // also put together again and compared with the input.
    QList<QPointF> joined;
    for (const QList<QPointF> &run : ValuePlot::splitAtGaps(points, bucket)) {
        lengths.append(int(run.size()));
        joined += run;
    }
    QCOMPARE(lengths, runLengths);
    QCOMPARE(joined, points);
}

void TestValuePlot::panAndZoomShowTheirRange()
{
    ValueHistory history;
    for (int i = 0; i < 10'000; ++i)
        history.append(QStringLiteral("_Speed"), Start + i * 1000, i);
    ValuePlot plot(history, labeller(), 1);
    plot.addValue(QStringLiteral("_Speed"));
    plot.showRange(Start + 1'000'000, Start + 2'000'000);
    // The line runs on a little beyond each edge, and no further.
    const auto inRange = [&plot] {
        // A twentieth of the range shown at the time of the call: 50 seconds for a range of 1000.
        // The same check therefore holds after zooming too.
        const qint64 slack = (plot.shownTo() - plot.shownFrom()) / 20;
        const QList<QPointF> points = lines(plot)[0]->points();
        return !points.isEmpty() && points.first().x() >= double(plot.shownFrom() - slack) &&
               points.last().x() <= double(plot.shownTo() + slack);
    };
    const auto *time = static_cast<QDateTimeAxis *>(plot.chart()->axes(Qt::Horizontal).first());
    QCOMPARE(time->min().toMSecsSinceEpoch(), Start + 1'000'000);
    QVERIFY(inRange());
    // The value axis follows what shows, 1000 to 2000 here, not the whole 0 to 9999.
    const auto *values = static_cast<QValueAxis *>(plot.chart()->axes(Qt::Vertical).first());
    QVERIFY(values->min() <= 1000 && values->min() > 0 && values->max() >= 2000 &&
            values->max() < 5000);

    // The factor multiplies the span around the given time: 1,000,000 becomes 500,000, a quarter
    // million on each side. The later factor of 4 makes it 2,000,000, still well within the
    // history.
    plot.zoomAt(Start + 1'500'000, 0.5);
    QCOMPARE(plot.shownFrom(), Start + 1'250'000);
    QCOMPARE(plot.shownTo(), Start + 1'750'000);
    QVERIFY(inRange());
    plot.zoomAt(Start + 1'500'000, 4);
    QCOMPARE(plot.shownTo() - plot.shownFrom(), 2'000'000);
}

void TestValuePlot::survivesALanguageAndThemeSwitch()
{
    ValueHistory history;
    for (int i = 0; i < 600; ++i)
        history.append(QStringLiteral("_Speed"), Start + i * 1000, i % 90);
    // Set before the plot is built, because the labeller reads it when the plot asks for a name.
    m_language = 0;
    ValuePlot plot(history, labeller(), 0);
    plot.addValue(QStringLiteral("_Speed"));
    plot.showWhole();
    const qsizetype drawn = lines(plot)[0]->count();
    QCOMPARE(lines(plot)[0]->name(), QStringLiteral("Скорость, km/h"));
    QCOMPARE(plot.windowTitle(), QStringLiteral("Графики значений"));

    m_language = 1;
    // The labeller's language and the plot's own are separate: the line above changes the names of
    // values, this call the plot's own texts such as the window title, and the names must be
    // fetched anew with it.
    plot.setLanguage(1);
    Theme::setDark(!Theme::isDark());
    plot.applyTheme();
    QCOMPARE(lines(plot)[0]->name(), QStringLiteral("Speed, km/h"));
    QCOMPARE(plot.windowTitle(), QStringLiteral("Value plots"));
    QCOMPARE(plot.chart()->backgroundBrush().color(), Theme::current().panel);
    // Neither switch may change what is drawn: the same number of points, the same thin pen and
    // still one value axis.
    QCOMPARE(lines(plot)[0]->count(), drawn);
    QCOMPARE(lines(plot)[0]->pen().width(), 1);
    QCOMPARE(plot.chart()->axes(Qt::Vertical).size(), 1);
}

void TestValuePlot::savesTheImageAndTheSamples()
{
    ValueHistory history;
    for (int i = 0; i < 50; ++i) {
        history.append(QStringLiteral("_Speed"), Start + i * 1000, i);
        // Only even seconds have an _Rpm sample, so the table gets rows in which one value is
        // absent.
        if (i % 2 == 0)
            history.append(QStringLiteral("_Rpm"), Start + i * 1000, 900 + i);
    }
    ValuePlot plot(history, labeller(), 1);
    plot.resize(800, 400);
    plot.show();
    plot.addValue(QStringLiteral("_Speed"));
    plot.addValue(QStringLiteral("_Rpm"));
    // Both ends count: seconds 10 to 19 are ten samples of _Speed.
    plot.showRange(Start + 10'000, Start + 19'000);

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("plot.png"));
    QString error;
    QVERIFY(plot.saveImage(image, &error));
    QVERIFY(QImage(image).width() > 400);

    const QString table = dir.filePath(QStringLiteral("plot.csv"));
    QVERIFY(plot.saveSamples(table, &error));
    QFile file(table);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines end in CR LF, so each row keeps its CR and an empty piece follows the last one.
    const QList<QByteArray> rows = file.readAll().split('\n');
    QCOMPARE(rows.first(), QByteArray("time,\"Speed, km/h\",\"Engine speed, rpm\"\r"));
    QCOMPARE(rows.size(), 1 + 10 + 1); // the shown ten seconds and the end of the last line
    // Second 10 has 10 and 900 + 10 = 910. Second 11 has no _Rpm sample, and its cell stays empty
    // rather than repeating 910.
    QVERIFY(rows[1].endsWith(",10,910\r"));
    QVERIFY(rows[2].endsWith(",11,\r"));
    QVERIFY(!plot.saveSamples(dir.filePath(QStringLiteral("no/such/folder.csv")), &error));
    // A full disk leaves the file of before as it was.
    FullDisk disk;
    // Without the full disk this part is skipped and the test still passes.
    if (disk.mounted()) {
        const QString old = disk.holding(QStringLiteral("samples.csv"), "the trip of last week");
        QVERIFY(!plot.saveSamples(old, &error));
        QVERIFY(!plot.saveImage(old, &error));
        QCOMPARE(FullDisk::contents(old), QByteArray("the trip of last week"));
    }
}

// The plot is a widget, so the tests need the full application object.
QTEST_MAIN(TestValuePlot)
#include "tst_valueplot.moc"
