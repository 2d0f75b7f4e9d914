#pragma once

#include "core/Colors.h"

#include <QColor>

// A colour theme: the window background, the panels and the text.
struct TColorSet
{
    QColor Background;
    QColor Panel;
    QColor Text;
};

namespace Theme {

const TColorSet &Dark();
const TColorSet &Light();
// The colours in use; a copy of one of the two sets.
TColorSet &Current();
// Which set the theme button last chose.
bool IsDark();
void SetDark(bool dark);
// The shade used for the dark bars of section tabs.
QColor DarkShade();

} // namespace Theme
