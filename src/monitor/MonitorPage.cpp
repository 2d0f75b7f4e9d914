/*
 * Keeps four column widgets inside a scroll area and fills them from the layout resource. build()
 * empties and refills the columns, then spreadColumns() measures their elements, takes panel
 * rectangles from flowPanels() and places everything by hand. The same pass runs again from
 * eventFilter() when the viewport is resized or an element asks for a layout. The output switch is
 * a child of the page, not of the scrolled content, so placeOutputSwitch() has to follow each
 * layout and scroll. Column order matters: index 2 carries the switch and index 3 may be hidden.
 */
#include "monitor/MonitorPage.h"

#include "monitor/MonitorLayout.h"
#include "ui/ElementHost.h"
#include "ui/Elements.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"

#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <cstdio>

namespace {

constexpr int SwitchHeight = 32;

// Asks isVisibleTo() and not isVisible(): inside a hidden column isVisible() is false for every
// child, so a fourth column once hidden would never come back.
bool hasContent(QWidget *column)
{
    for (QObject *child : column->children()) {
        Element *element = asElement(child);
        if (element && element->isVisibleTo(column) && element->fullHeight() > 0)
            return true;
    }
    return false;
}

} // namespace

MonitorPage::MonitorPage(ElementHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("InfoPanel"));
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setChildrenCollapsible(false);
    // The columns scroll up and down together when one is taller than the page.
    m_scroll = new QScrollArea(m_split);
    m_scroll->setObjectName(QStringLiteral("InfoScrollBox"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_split->addWidget(m_scroll);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    for (const char *name : {"PanelS1", "PanelS2", "PanelS3", "PanelS4"})
        m_columns.append(Form::panel(QString::fromLatin1(name), content));
    const auto paintColumns = [this] {
        for (QWidget *column : std::as_const(m_columns))
            Form::paintPanel(column, Theme::current().panel);
    };
    paintColumns();
    connect(&host.context(), &WindowContext::themeChanged, this, paintColumns);
    m_scroll->setWidget(content);
    content->installEventFilter(this); // an element that grows or shrinks asks it for a layout
    m_columns[2]->installEventFilter(this);
    // Over the foot of the third panel, as the page scrolls.
    m_outputSwitch = Form::flatButton(QStringLiteral("btnOut0"), this);
    m_outputSwitch->hide();
    // Scrolling moves the third panel but not the button, which is placed in page coordinates.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MonitorPage::placeOutputSwitch);
    connect(m_outputSwitch, &QToolButton::clicked, this, &MonitorPage::outputSwitchClicked);
}

void MonitorPage::showOutputSwitch(bool shown, const QString &text)
{
    m_outputSwitch->setText(text);
    m_outputSwitch->setVisible(shown);
    m_outputSwitch->raise();
}

void MonitorPage::build()
{
    for (QWidget *column : std::as_const(m_columns))
        Form::destroyChildren(column);
    QFile resource(QStringLiteral(":/monitor/layout.xml"));
    // On failure the columns stay empty, since their old elements are already gone.
    if (!resource.open(QIODevice::ReadOnly))
        return;
    const MonitorLayout layout({{QStringLiteral("panels1"), m_columns[0]},
                                {QStringLiteral("panels2"), m_columns[1]},
                                {QStringLiteral("panels3"), m_columns[2]},
                                {QStringLiteral("panels4"), m_columns[3]}},
                               m_host);
    QString error;
    if (!layout.build(resource.readAll(), &error))
        std::fprintf(stderr, "The monitoring layout cannot be read: %s\n", qPrintable(error));
    spreadColumns();
}

QList<QRect> MonitorPage::flowPanels(const QList<int> &heights, int width, int height)
{
    const int n = int(heights.size());
    // n columns need n - 1 gaps, so one gap is added to the width before dividing. Width 1000
    // gives 1005 / 265 = 3 columns of (1000 - 10) / 3 = 330; at 1055 a fourth fits, each exactly
    // 260 wide.
    const int fitting = (width + ColumnGap) / (MinimumColumnWidth + ColumnGap);
    // At least one column, even on a page narrower than the minimum. With no heights this also
    // keeps columns different from n, so max_element below never gets an empty list.
    const int columns = qBound(1, fitting, qMax(1, n));
    const int columnWidth = (width - ColumnGap * (columns - 1)) / columns;
    QList<QRect> panels;
    if (columns == n) {
        // Side by side, as tall as the page or the tallest panel; the last takes what the
        // rounding left.
        const int tallest = qMax(height, *std::max_element(heights.cbegin(), heights.cend()));
        for (int i = 0; i < n; ++i) {
            const int left = i * (columnWidth + ColumnGap);
            panels.append(QRect(left, 0, i < n - 1 ? columnWidth : width - left, tallest));
        }
        return panels;
    }
    // The top of the next free place in each column. With three columns the fourth panel returns
    // to column 0, at heights[0] + 5.
    QList<int> tops(columns, 0);
    for (int i = 0; i < n; ++i) {
        const int column = i % columns;
        const int left = column * (columnWidth + ColumnGap);
        panels.append(QRect(left, tops[column], column < columns - 1 ? columnWidth : width - left,
                            heights[i]));
        tops[column] += heights[i] + ColumnGap;
    }
    return panels;
}

void MonitorPage::spreadColumns()
{
    QWidget *viewport = m_scroll->viewport();
    const int n = hasContent(m_columns[3]) ? 4 : 3;
    QList<int> heights;
    for (int i = 0; i < n; ++i) {
        int height = 0;
        for (QObject *child : m_columns[i]->children()) {
            if (Element *element = asElement(child))
                height = qMax(height, element->fullHeight());
        }
        heights.append(height);
    }
    const QList<QRect> panels = flowPanels(heights, viewport->width(), viewport->height());
    int bottom = viewport->height();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The content is never
    // made shorter than the viewport.
    for (const QRect &panel : panels)
        bottom = qMax(bottom, panel.bottom() + 1);
    m_scroll->widget()->resize(viewport->width(), bottom);
    for (int i = 0; i < n; ++i)
        m_columns[i]->setGeometry(panels[i]);
    m_columns[3]->setVisible(n == 4);
    if (n == 3)
        m_columns[3]->setGeometry(0, 0, 0, 0);
    placeOutputSwitch();
    // Each column fills its panel's width and lays its sections out for the panel's height.
    for (QWidget *column : std::as_const(m_columns)) {
        for (QObject *child : column->children()) {
            if (Element *element = asElement(child)) {
                element->setGeometry(0, 0, column->width(), element->height());
                element->relayout();
            }
        }
    }
}

void MonitorPage::placeOutputSwitch()
{
    // At the foot of the third panel, or of the page when the panel reaches below it.
    const QWidget *panel = m_columns[2];
    const QPoint origin = panel->mapTo(this, QPoint(0, 0));
    // A 900-pixel panel at the top of a 600-pixel viewport gives bottom 600, so the button starts
    // at 600 - 32 - 5 = 563.
    const int bottom = qMin(origin.y() + panel->height(), m_scroll->viewport()->height());
    m_outputSwitch->setGeometry(origin.x() + ColumnGap, bottom - SwitchHeight - ColumnGap,
                                qMax(0, panel->width() - 2 * ColumnGap), SwitchHeight);
}

// The splitter is in no layout, so its size is set here. When that resizes the viewport,
// eventFilter() spreads the columns again.
void MonitorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_split->setGeometry(rect());
}

void MonitorPage::dock(QWidget *widget)
{
    m_split->addWidget(widget);
    // The second part is the remainder, so an odd height loses no pixel: 601 becomes 300 and 301.
    m_split->setSizes({height() / 2, height() - height() / 2});
    widget->show();
}

// A widget that is not in the splitter is left alone. Clearing the parent takes it out of the
// splitter and hides it, and the caller then owns it.
void MonitorPage::undock(QWidget *widget)
{
    if (m_split->indexOf(widget) >= 0)
        widget->setParent(nullptr);
}

bool MonitorPage::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_scroll->viewport() && event->type() == QEvent::Resize) ||
        (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest))
        spreadColumns();
    if (watched == m_columns[2] && event->type() == QEvent::MouseButtonPress) {
        // Only a click on the column's own background, not one that an item let through.
        const auto *click = static_cast<QMouseEvent *>(event);
        if (!m_columns[2]->childAt(click->position().toPoint()))
            Q_EMIT outputSwitchClicked();
    }
    // The events are only observed here; they still go on to the watched widget.
    return QWidget::eventFilter(watched, event);
}
