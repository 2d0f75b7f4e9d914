// The value history and its plot: a day of 200 values once a second in the history's budget,
// the whole day of eight of them drawn, and the plot following eight values that each bring a
// new sample ten times a second.
#include "monitor/ValueHistory.h"
#include "monitor/ValuePlot.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 Day = 86'400;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString ident(int item)
{
    return QStringLiteral("_Item%1").arg(item);
}

// A day of `items` values once a second, ending at `end`, with the jitter of a serial line:
// levels and voltages in tenths that drift, whole counts that wander, a few that stay put.
void fillDay(ValueHistory &history, int items, qint64 end)
{
    QRandomGenerator random(42);
    QList<double> values(items, 50.0);
    QList<ValueHistory::Series *> series;
    for (int item = 0; item < items; ++item)
        series.append(&history.series(ident(item)));
    for (qint64 second = 0; second < Day; ++second) {
        const qint64 time = end - (Day - second) * 1000 + random.bounded(30);
        for (int item = 0; item < items; ++item) {
            double &value = values[item];
            switch (item % 4) {
            case 0: // a level in tenths
                value = std::round((value + random.bounded(-5, 6) / 10.0) * 10) / 10;
                break;
            case 1: // a speed
                value = std::clamp(value + random.bounded(-3, 4), 0.0, 130.0);
                break;
            case 2: // a counter
                value += random.bounded(3);
                break;
            default: // a state
                break;
            }
            history.append(*series[item], time, value);
        }
    }
}

void historyFigures()
{
    ValueHistory history;
    QElapsedTimer clock;
    clock.start();
    fillDay(history, 200, 1'700'000'000'000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 samples = history.sampleCount();
    std::printf("history of 200 items x 86,400 samples: %lld samples kept, %.1f MB of the %.0f MB "
                "budget, %.2f bytes a sample, %.0f ns to add one\n",
                qlonglong(samples), history.memoryUsed() / 1048576.0, history.budget() / 1048576.0,
                double(history.memoryUsed()) / double(samples), seconds * 1e9 / double(Day * 200));
}

void plotFigures()
{
    ValueHistory history;
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    fillDay(history, 8, end);
    ValuePlot plot(
        history,
        [](const QString &value) {
            return ValuePlot::Label{value, "u"};
        },
        1);
    plot.resize(1200, 600);
    plot.show();
    for (int item = 0; item < 8; ++item)
        plot.addValue(ident(item));
    QCoreApplication::processEvents();

    // The whole day drawn again and painted, as a zoom or a pan does.
    plot.showWhole();
    QList<double> times;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer clock;
        clock.start();
        plot.redraw();
        plot.grab();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("plot of 8 series x 86,400 samples, whole day: redraw and paint median %.1f ms "
                "(fastest %.1f, slowest %.1f)\n",
                times[times.size() / 2], times.first(), times.last());

    // Live: each value brings a sample ten times a second, and the plot follows.
    for (const qint64 span : {ValuePlot::LiveSpan, Day * 1000}) {
        plot.setLive(true);
        plot.zoomAt(plot.shownTo(), double(span) / double(plot.shownTo() - plot.shownFrom()));
        QTimer feed;
        qint64 sample = 0;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            const qint64 now = end + ++sample * 100;
            for (int item = 0; item < 8; ++item)
                history.append(ident(item), now, 50 + sample % 17);
        });
        feed.start(100);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
        loop.exec();
        const double share = (cpuSeconds() - cpuBefore) / (clock.elapsed() / 1000.0);
        std::printf("live plot of the last %s, 8 values at 10 Hz each: %.2f%% of a core\n",
                    span == ValuePlot::LiveSpan ? "quarter of an hour" : "day", share * 100);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    historyFigures();
    plotFigures();
    return 0;
}
