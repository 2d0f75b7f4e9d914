#include "ui/Theme.h"

namespace Theme {

const ColorSet &dark()
{
    static const ColorSet set{QColor(22, 31, 40), QColor(35, 45, 57), QColor(255, 255, 255)};
    return set;
}

const ColorSet &light()
{
    static const ColorSet set{QColor(155, 160, 165), QColor(195, 200, 205), QColor(0, 0, 0)};
    return set;
}

ColorSet &current()
{
    static ColorSet current = dark();
    return current;
}

namespace {
bool darkFlag = true;
}

bool isDark()
{
    return darkFlag;
}

void setDark(bool dark)
{
    darkFlag = dark;
}

QColor darkShade()
{
    return current().background;
}

} // namespace Theme
