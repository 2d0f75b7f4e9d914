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
    if (mark == m_mark && color == m_color)
        return;
    // A bar that runs past the end, or stays hidden, changes no pixel.
    update(QRegion(m_mark & rect()) + (mark & rect()));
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
