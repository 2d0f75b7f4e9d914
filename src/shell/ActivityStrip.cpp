#include "shell/ActivityStrip.h"

#include <QPainter>
#include <QPaintEvent>

ActivityStrip::ActivityStrip(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

void ActivityStrip::setMark(const QRect &mark, const QColor &color)
{
    // Only the part within the border is seen: a bar past the end, or taller than the border,
    // changes no pixel by moving on or growing.
    const QRect shown = m_mark & rect();
    const QRect next = mark & rect();
    if (next != shown || (color != m_color && !next.isEmpty()))
        update(QRegion(shown) + next);
    m_mark = mark;
    m_color = color;
}

void ActivityStrip::paintEvent(QPaintEvent *event)
{
    const QRect shown = m_mark & event->rect();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(shown, m_color);
}
