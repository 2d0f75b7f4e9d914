#pragma once

#include <QObject>

class MonitorPage;
class QWidget;
class ValueHistory;
class ValuePlot;
class ValueRouter;
class WindowContext;

// The plot of the values the monitoring page shows: made when the first value goes on it,
// beside the window where the screen has room (never over the page the user works in), else in
// the monitoring page; the user moves it between the two.
class PlotDock : public QObject
{
    Q_OBJECT

public:
    // Without a history (`history` nullptr) nothing can be plotted.
    PlotDock(WindowContext &context, QWidget &window, const ValueHistory *history,
             ValueRouter &router, MonitorPage &monitor);

    bool isPlotted(const QString &ident) const;
    // Puts the value of `ident` on the plot, or takes it off.
    void toggle(const QString &ident);
    // The plot, once a value was put on it.
    ValuePlot *plot() const { return m_plot; }

private:
    // Puts the plot beside the window where the screen has room for it; false when it has none.
    bool placeBeside() const;
    void dock(bool docked);

    WindowContext &m_context;
    QWidget &m_window;
    const ValueHistory *m_history;
    ValueRouter &m_router;
    MonitorPage &m_monitor;
    ValuePlot *m_plot = nullptr;
};
