// The settings of the largest description (type 224) without a page: loading the description,
// reading a block of every setting, and composing the image an Apply or a Save writes. No
// widget is made: the program links none.
#include "settings/SettingsDescription.h"
#include "settings/SettingsModel.h"
#include "support/EverySetting.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Median and range of the time of `runs` runs of `work`, in microseconds.
void measure(const char *what, int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.append(clock.nsecsElapsed() / 1e3);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.0f us over %d runs (min %.0f, max %.0f)\n", what,
                times[times.size() / 2], runs, times.front(), times.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::optional<QJsonObject> description =
        SettingsDescription::choose(QStringLiteral("224"), QString(), QDate(2023, 8, 9));
    if (!description) {
        std::fprintf(stderr, "the description of type 224 is missing\n");
        return 1;
    }
    SettingsModel model;
    measure("description of type 224 loaded", 51, [&] { model.load(*description); });
    const QByteArray image = everySetting(model.table());
    measure("a block of every setting read", 51,
            [&] { model.readImage(image, SettingsModel::Source::Device); });
    QByteArray composed;
    measure("the image composed", 51, [&] { composed = model.compose(); });
    std::printf("%d rows, image of %lld bytes\n", model.rowCount(), qlonglong(composed.size()));
    return 0;
}
