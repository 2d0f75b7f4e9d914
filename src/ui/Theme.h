#pragma once

#include "core/Colors.h"

#include <QColor>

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

} // namespace Theme
