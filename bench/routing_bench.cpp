// Values routed per second into the full monitoring page, as the decoders route them.
#include "BenchWindow.h"
#include "monitor/MonitorPage.h"
#include "protocol/ReceivePipeline.h"
#include "shell/PageServices.h"
#include "ui/Elements.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    BenchWindow window;
    window->pages()->show(PageSwitcher::Page::Log);
    window->pipeline()->setVersion(Generation1);
    window->findChild<QStackedWidget *>(QStringLiteral("MainPanel"))
        ->setCurrentWidget(window->monitorPage());
    QCoreApplication::processEvents();

    QStringList idents;
    for (Element *element : window->findChildren<Element *>()) {
        if (element->kind() == ElementKind::Item)
            idents.append(element->ident());
    }
    // Numbers, reals and texts, as the decoders send them.
    const QList<Variant> values = {Variant(12), Variant(12.5), Variant(QStringLiteral("OK")),
                                   Variant(4095), Variant(QStringLiteral("01 02:03:04"))};

    const int count = 1000000;
    QList<double> rates;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i)
            window->services()->routeValue(idents[i % idents.size()],
                                           values[(i / 7) % values.size()], QString(),
                                           ElementGreen);
        QCoreApplication::processEvents(); // the page catches up and repaints
        rates.append(count / (clock.nsecsElapsed() / 1e9));
    }
    std::sort(rates.begin(), rates.end());
    std::printf("routing: median %.0f values/s over %d runs of %d values into %lld items "
                "(min %.0f, max %.0f)\n",
                rates[rates.size() / 2], int(rates.size()), count, qlonglong(idents.size()),
                rates.front(), rates.back());

    // What a display item costs to paint with a new value, as the page redraws it at the line
    // rate: a number that changed and the item drawn at once.
    QList<DisplayItem *> items;
    for (DisplayItem *item : window->monitorPage()->findChildren<DisplayItem *>()) {
        if (item->isVisible())
            items.append(item);
    }
    QList<double> costs;
    for (int run = 0; run < 5; ++run) {
        const int paints = 20000;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < paints; ++i) {
            DisplayItem *item = items[i % items.size()];
            item->setValue(Variant(100000 + i));
            item->repaint();
        }
        costs.append(clock.nsecsElapsed() / 1e3 / paints);
    }
    std::sort(costs.begin(), costs.end());
    std::printf("painting: median %.1f us per item with a new value over %d runs of %lld "
                "visible items (min %.1f, max %.1f)\n",
                costs[costs.size() / 2], int(costs.size()), qlonglong(items.size()), costs.front(),
                costs.back());
    return 0;
}
