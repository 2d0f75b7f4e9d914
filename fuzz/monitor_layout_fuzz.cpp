// A monitoring layout document, built into the four column panels of the monitoring page.
#include "monitor/MonitorLayout.h"
#include "support/FakeElementHost.h"

#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The platform plugin is picked while the application object is constructed, so the variable
    // must be set before it. With offscreen, widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FakeElementHost host;
    // The input's length also picks the language: an even size gives 0, an odd one 1.
    host.context().setLanguage(size % 2);
    QWidget page;
    QHash<QString, QWidget *> panels;
    // The page owns the panels, so they go with it when the run ends.
    for (int column = 1; column <= 4; ++column)
        panels.insert(QStringLiteral("panels%1").arg(column), new QWidget(&page));
    QString error;
    MonitorLayout(panels, host)
        .build(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &error);
    return 0;
}
