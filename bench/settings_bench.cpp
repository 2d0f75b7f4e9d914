// The settings page of the largest description (type 224, 236 editors): building it, switching
// its language, applying a settings block that reports every setting, and searching it; an Apply
// and a settings block without and with the journal, which keeps the settings as read and the
// write before the Apply goes out and the read once the block is through. Then the
// bounds of what a description may hold: the largest one allowed (built in steps: how long, the
// longest the window waits, the memory it takes) and how soon a much larger one is refused.
#include "core/Process.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsFinder.h"
#include "settings/SettingsPage.h"
#include "shell/JournalKeeper.h"
#include "shell/MainWindow.h"
#include "support/EverySetting.h"
#include "support/FakePorts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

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

// A description of `views` integer settings in one block.
QByteArray descriptionOf(int views)
{
    QJsonArray list;
    QJsonArray aliases;
    for (int i = 0; i < views; ++i) {
        const QString alias = QStringLiteral("80_%1").arg(i);
        aliases.append(alias);
        list.append(QJsonObject{
            {"alias", alias},
            {"type", "int"},
            {"textBefore", QStringLiteral("Setting %1").arg(i)},
            {"setting", QJsonObject{{"number", i % 250 + 1}, {"type", "int"}, {"length", "2"}}}});
    }
    const QJsonObject block{{"id", "block"}, {"settingViewAliasList", aliases}};
    const QJsonObject section{{"name", "All"}, {"subSectionList", QJsonArray{block}}};
    return QJsonDocument(
               QJsonObject{{"data", QJsonObject{{"sectionList", QJsonArray{section}},
                                                {"settingViewList", list},
                                                {"settingDictionaryList", QJsonArray{}}}}})
        .toJson(QJsonDocument::Compact);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void descriptionBounds(SettingsPage *page, Device *device)
{
    QFile file(Process::dataFolder() + QStringLiteral("80.json"));
    file.open(QIODevice::WriteOnly);
    file.write(descriptionOf(int(SettingsDescription::MostSettingViews)));
    file.close();
    // The window's turns while the page is built: the longest gap between them is the longest
    // the user waits.
    QElapsedTimer sinceTurn;
    qint64 longestWait = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { longestWait = qMax(longestWait, sinceTurn.restart()); });
    const long before = peakKilobytes();
    QSignalSpy built(page, &SettingsPage::built);
    QElapsedTimer clock;
    clock.start();
    sinceTurn.start();
    turns.start();
    device->setType(QStringLiteral("80"));
    built.wait(30000);
    turns.stop();
    std::printf("the largest description allowed (%d settings in one block): built in %lld ms in "
                "steps, the window waiting %lld ms at most (target about 100 ms); %.1f MB more "
                "memory at its peak\n",
                int(SettingsDescription::MostSettingViews), clock.elapsed(), longestWait,
                (peakKilobytes() - before) / 1024.0);

    // A description just within the size a download may have, holding thirty times as many.
    const int views = 64000;
    const QByteArray refused = descriptionOf(views);
    clock.start();
    const bool parsed = SettingsDescription::parse(refused).has_value();
    std::printf("a description of %.1f MB with %d settings: %s in %lld ms\n",
                refused.size() / 1048576.0, views, parsed ? "ACCEPTED" : "refused",
                clock.elapsed());
}

// An Apply of every setting and a block of every setting, first without a journal, then with
// one. What the Applies write is read off the terminal's side between the rounds, lest a full
// line hold them up.
void journalCost(MainWindow &window, PtyPair &pty, const QByteArray &image,
                 const QString &journalPath)
{
    SettingsPage *page = window.settingsPage();
    window.currentDevice()->setImei(QStringLiteral("861536030196437"));
    page->applySettingsBlock(image);
    for (const bool kept : {false, true}) {
        // Opened as the window opens it, once it is painted.
        if (kept)
            (new JournalKeeper(window, journalPath, true))->open();
        const char *journal = kept ? "with the journal" : "without a journal";
        bool sent = true;
        measure(
            qPrintable(QStringLiteral("an Apply of every setting, %1").arg(journal)), 11,
            [page, &sent](int) { sent = sent && page->applySettings().sent; }, 20);
        if (!sent)
            std::printf("  (the Apply was REFUSED: %s)\n", qPrintable(page->applySettings().hint));
        pty.drain();
        measure(
            qPrintable(QStringLiteral("a block of every setting applied, %1").arg(journal)), 11,
            [page, &image](int) { page->applySettingsBlock(image); }, 20);
    }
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
    window.pages()->show(PageSwitcher::Page::Settings);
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
    journalCost(window, pty, image, data.filePath(QStringLiteral("journal.sqlite")));
    descriptionBounds(page, window.currentDevice());
    pty.drain();
    return 0;
}
