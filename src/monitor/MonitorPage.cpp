#include "monitor/MonitorPage.h"

#include "monitor/MonitorLayout.h"
#include "ui/Elements.h"
#include "ui/FormHelpers.h"

#include <QFile>
#include <QMouseEvent>

#include <cstdio>

namespace {

constexpr int ColumnGap = 5;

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
    for (const char *name : {"PanelS1", "PanelS2", "PanelS3", "PanelS4"})
        m_columns.append(Form::panel(QString::fromLatin1(name), this));
    m_columns[2]->installEventFilter(this);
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
    const int n = hasContent(m_columns[3]) ? 4 : 3;
    const int w = (width() - ColumnGap * (n - 1)) / n;
    const int h = height();
    for (int i = 0; i < 4; ++i) {
        const int left = i * (w + ColumnGap);
        // The last column shown takes what the rounding left; a fourth without content none.
        const int columnWidth = i < n - 1 ? w : i == n - 1 ? width() - left : 0;
        m_columns[i]->setGeometry(left, 0, columnWidth, h);
    }
    m_columns[3]->setVisible(n == 4);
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

bool MonitorPage::event(QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        spreadColumns();
    return QWidget::event(event);
}

bool MonitorPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_columns[2] && event->type() == QEvent::MouseButtonPress) {
        // Only a click on the column's own background, not one that an item let through.
        const auto *click = static_cast<QMouseEvent *>(event);
        if (!m_columns[2]->childAt(click->position().toPoint()))
            Q_EMIT outputSwitchClicked();
    }
    return QWidget::eventFilter(watched, event);
}
