// The settings page of the largest description (type 224, 236 editors): building it, switching
// its language, applying a settings block that reports every setting, and searching it.
#include "core/Process.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsFinder.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"
#include "support/EverySetting.h"
#include "support/FakePorts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Median and range of `runs` timings of `work`, in milliseconds, each with the events it posts.
void measure(const char *what, int runs, const std::function<void(int)> &work, double target)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work(run);
        QCoreApplication::processEvents();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.1f ms over %d runs (min %.1f, max %.1f; target %.0f ms)\n", what,
                times[times.size() / 2], runs, times.front(), times.back(), target);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir data;
    Process::initDataFolder(data.path());
    PtyPair pty;
    auto ports = std::make_unique<FakePorts>();
    ports->plug(pty);
    MainWindow window(Options{}, std::move(ports));
    window.resize(1200, 800);
    window.show();
    window.pipeline()->setVersion(Generation1);
    window.currentDevice()->setType(QStringLiteral("224"));
    window.showSettingsPage();
    QCoreApplication::processEvents();
    SettingsPage *page = window.settingsPage();

    measure(
        "settings page of type 224, built", 11, [page](int) { page->build(QStringLiteral("224")); },
        100);
    measure(
        "language switch with it loaded", 11, [&window](int run) { window.setLanguage(run % 2); },
        50);
    const QByteArray image = everySetting(page->model().table());
    measure(
        "a block of every setting applied", 11,
        [page, &image](int) { page->applySettingsBlock(image); }, 20);
    // A technician types a caption letter by letter, in the page's language.
    window.setLanguage(0);
    const QString typed = QStringLiteral("период отправки");
    QLineEdit *box = page->finder()->box();
    measure(
        "a keystroke in the settings search", int(typed.size()),
        [box, &typed](int run) { box->setText(typed.left(run + 1)); }, 20);
    std::printf("  (%d matches for \"%s\")\n", int(page->finder()->matches()->count()),
                qPrintable(typed));
    pty.drain();
    return 0;
}
