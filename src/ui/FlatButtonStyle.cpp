/*
 * Draws the panel of a tool button as a translucent grey rounded plate, or not at all when at
 * rest, and leaves the other primitives to the base style.
 */
#include "ui/FlatButtonStyle.h"

#include <QPainter>
#include <QStyleOption>

void FlatButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const
{
    if (element != PE_PanelButtonTool) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool pressed = option->state & (State_Sunken | State_On);
    const bool hovered = option->state & State_MouseOver;
    if (!pressed && !hovered)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Pressed or checked wins over hover: alpha 100 of 255 against 60.
    painter->setBrush(QColor(128, 128, 128, pressed ? 100 : 60));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->restore();
}
