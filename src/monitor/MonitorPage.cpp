#include "monitor/MonitorPage.h"

#include "monitor/MonitorLayout.h"
#include "ui/Elements.h"
#include "ui/FormHelpers.h"

#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>

#include <cstdio>

namespace {

constexpr int ColumnGap = 5;
constexpr int SwitchHeight = 32;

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
    // The columns scroll up and down together when one is taller than the page.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("InfoScrollBox"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    for (const char *name : {"PanelS1", "PanelS2", "PanelS3", "PanelS4"})
        m_columns.append(Form::panel(QString::fromLatin1(name), content));
    m_scroll->setWidget(content);
    content->installEventFilter(this); // an element that grows or shrinks asks it for a layout
    m_columns[2]->installEventFilter(this);
    // Over the foot of the third column, as the page scrolls.
    m_outputSwitch = Form::flatButton(QStringLiteral("btnOut0"), this);
    m_outputSwitch->hide();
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

void MonitorPage::spreadColumns()
{
    QWidget *viewport = m_scroll->viewport();
    const int n = hasContent(m_columns[3]) ? 4 : 3;
    const int pageWidth = viewport->width();
    const int w = (pageWidth - ColumnGap * (n - 1)) / n;
    // As tall as the page, or as the tallest column when that one is taller.
    int height = viewport->height();
    for (QWidget *column : std::as_const(m_columns)) {
        for (QObject *child : column->children()) {
            if (Element *element = asElement(child))
                height = qMax(height, element->fullHeight());
        }
    }
    m_scroll->widget()->resize(pageWidth, height);
    for (int i = 0; i < 4; ++i) {
        const int left = i * (w + ColumnGap);
        // The last column shown takes what the rounding left; a fourth without content none.
        const int columnWidth = i < n - 1 ? w : i == n - 1 ? pageWidth - left : 0;
        m_columns[i]->setGeometry(left, 0, columnWidth, height);
    }
    m_columns[3]->setVisible(n == 4);
    m_outputSwitch->setGeometry(m_columns[2]->x() + ColumnGap,
                                viewport->height() - SwitchHeight - ColumnGap,
                                qMax(0, m_columns[2]->width() - 2 * ColumnGap), SwitchHeight);
    // Each column fills its panel's width and lays its sections out for the page height.
    for (QWidget *column : std::as_const(m_columns)) {
        for (QObject *child : column->children()) {
            if (Element *element = asElement(child)) {
                element->setGeometry(0, 0, column->width(), element->height());
                element->relayout();
            }
        }
    }
}

void MonitorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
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
    return QWidget::eventFilter(watched, event);
}
