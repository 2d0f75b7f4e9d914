/*
 * Makes one plot window on first use and moves it between a place beside the main window and the
 * monitoring page. toggle() takes a plotted value off, refuses one without history with a hint,
 * and otherwise adds it, creating the plot if need be. The plot's dockRequested signal leads to
 * dock(), which changes its parent and flags. Until the first value is accepted m_plot is null, so
 * the language and theme handlers test it.
 */
#include "shell/PlotDock.h"

#include "core/WindowContext.h"
#include "i18n/Dictionary.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueHistory.h"
#include "monitor/ValuePlot.h"
#include "monitor/ValueRouter.h"
#include "ui/Elements.h"

#include <QScreen>

PlotDock::PlotDock(WindowContext &context, QWidget &window, const ValueHistory *history,
                   ValueRouter &router, MonitorPage &monitor)
    : QObject(&window)
    , m_context(context)
    , m_window(window)
    , m_history(history)
    , m_router(router)
    , m_monitor(monitor)
{
    connect(&context, &WindowContext::languageChanged, this, [this](int language) {
        if (m_plot)
            m_plot->setLanguage(language);
    });
    connect(&context, &WindowContext::themeChanged, this, [this] {
        if (m_plot)
            m_plot->applyTheme();
    });
}

bool PlotDock::isPlotted(const QString &ident) const
{
    return m_plot && m_plot->plots(ident);
}

void PlotDock::toggle(const QString &ident)
{
    if (isPlotted(ident)) {
        m_plot->removeValue(ident);
        return;
    }
    // Checked before the plot is made, so a value without numbers never brings up an empty plot.
    if (!m_history || !m_history->span(ident)) {
        const Element *element = m_router.find(ident);
        m_context.showHint(HintKind::Notice,
                           translate(m_context.language(), QStringLiteral("PlotNoNumbers"))
                               .arg(element ? element->caption() : ident));
        return;
    }
    if (!m_plot) {
        // Captions and units as the page shows them, in its language.
        const auto label = [this](const QString &value) {
            const Element *element = m_router.find(value);
            if (!element || element->kind() != ElementKind::Item)
                return ValuePlot::Label{value, QString()};
            return ValuePlot::Label{element->caption(),
                                    static_cast<const DisplayItem *>(element)->units()};
        };
        m_plot = new ValuePlot(*m_history, label, m_context.language(), &m_window);
        connect(m_plot, &ValuePlot::dockRequested, this, &PlotDock::dock);
        // A new plot starts as a window of its own and goes into the page only when neither side
        // has room.
        if (!placeBeside())
            dock(true);
    }
    m_plot->addValue(ident);
    m_plot->show();
    m_plot->raise();
}

bool PlotDock::placeBeside() const
{
    // In pixels. With a screen spanning 0 to 1919 and a frame from 100 to 1399, the right side has
    // 520 and the left 100, so the plot goes right, at most 520 wide and starting at x = 1400. A
    // tie also goes right.
    constexpr int SmallestPlotWidth = 420;
    const QRect screen = m_window.screen()->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    const int right = screen.right() - frame.right();
    const int left = frame.left() - screen.left();
    const int room = qMax(right, left);
    if (room < SmallestPlotWidth)
        return false;
    const QSize size(qMin(room, m_plot->width()), qMin(frame.height(), m_plot->height()));
    m_plot->resize(size);
    m_plot->move(right >= left ? frame.right() + 1 : frame.left() - size.width(), frame.top());
    return true;
}

void PlotDock::dock(bool docked)
{
    m_plot->setDocked(docked);
    if (docked) {
        m_plot->setWindowFlags(Qt::Widget);
        m_monitor.dock(m_plot);
        return;
    }
    // The page lets go of the plot before the window becomes its parent. Changing the parent hides
    // a widget, hence the show() at the end.
    m_monitor.undock(m_plot);
    m_plot->setParent(&m_window, Qt::Window);
    placeBeside(); // else where the user puts it: they asked for a window
    m_plot->show();
}
