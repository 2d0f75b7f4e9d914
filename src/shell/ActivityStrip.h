#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

// The window's bottom border, which doubles as the traffic meter: a short bar marks the newest
// packet (its height the packet's size, its colour the packet's kind) and runs along the border
// while the line stays quiet. The border paints the bar itself: moving a child widget forty
// times a second costs the whole window's bookkeeping, repainting a few pixels does not.
class ActivityStrip : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityStrip(QWidget *parent);

    // Where the bar stands, in the strip's coordinates, and its colour; an empty rectangle
    // hides it. Only the pixels that change are repainted.
    void setMark(const QRect &mark, const QColor &color);
    QRect mark() const { return m_mark; }
    QColor markColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_mark;
    QColor m_color;
};
