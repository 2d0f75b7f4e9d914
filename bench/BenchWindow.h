#pragma once

#include "core/Process.h"
#include "shell/MainWindow.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// The window as a user sees it, full monitoring page included, with a data folder of its own.
class BenchWindow
{
public:
    // `historyBudget` 0: the window keeps no value history.
    explicit BenchWindow(qsizetype historyBudget = ValueHistory::DefaultBudget)
    {
        Process::initDataFolder(m_data.path());
        Options options;
        options.noScan = true;
        options.historyBudget = historyBudget;
        window = std::make_unique<MainWindow>(options);
        window->resize(1200, 800);
        window->show();
        QCoreApplication::processEvents();
    }
    MainWindow *operator->() const { return window.get(); }

    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir m_data;
};
