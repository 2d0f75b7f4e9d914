#pragma once

#include "core/Colors.h"

#include <QColor>
#include <QPalette>

// A colour theme: the window background, the panels and the text.
struct ColorSet
{
    QColor background;
    QColor panel;
    QColor text;
};

namespace Theme {

const ColorSet &dark();
const ColorSet &light();
// The colours in use; a copy of one of the two sets.
ColorSet &current();
// Which set the theme button last chose.
bool isDark();
void setDark(bool dark);
// The shade used for the dark bars of section tabs.
QColor darkShade();

// The text contrast every theme keeps: 4.5:1, the WCAG level for body text.
inline constexpr double MinimumContrast = 4.5;
// The contrast ratio of two colours, from 1 (the same luminance) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);
// `color` as text on `background`: the same hue and saturation, its lightness moved away from
// the background until the two reach the minimum contrast.
QColor legible(const QColor &color, const QColor &background);
// Black or white, whichever reads better on `background`.
QColor textOn(const QColor &background);
// `base` with every role a window shows in the colours of `set`: texts, placeholders, links,
// selections, tooltips and the shades a style draws hovered and pressed buttons with, each text
// legible on what it is drawn on.
QPalette palette(const ColorSet &set, QPalette base = QPalette());

} // namespace Theme
