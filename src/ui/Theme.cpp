#include "ui/Theme.h"

#include <QHash>

#include <cmath>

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

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

namespace {

QColor findLegible(const QColor &color, const QColor &background)
{
    if (contrast(color, background) >= MinimumContrast)
        return color;
    // Away from the background first; a mid-tone background may need the other way.
    const bool darkBackground = luminance(background) < 0.18;
    for (const int step : {darkBackground ? 1 : -1, darkBackground ? -1 : 1}) {
        QColor shade = color.toHsl();
        for (int lightness = shade.lightness(); lightness >= 0 && lightness <= 255;
             lightness += step) {
            shade.setHsl(color.hslHue(), color.hslSaturation(), lightness, color.alpha());
            if (contrast(shade, background) >= MinimumContrast)
                return shade.toRgb();
        }
    }
    return textOn(background);
}

} // namespace

QColor legible(const QColor &color, const QColor &background)
{
    // Painting asks for the same few pairs over and over, and the search steps through every
    // lightness: each pair is worked out once.
    thread_local QHash<std::pair<QRgb, QRgb>, QColor> known;
    const std::pair key(color.rgba(), background.rgba());
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    if (known.size() >= 1024)
        known.clear();
    return *known.insert(key, findLegible(color, background));
}

QPalette palette(const ColorSet &set, QPalette base)
{
    // A text on either of the theme's two backgrounds reads on both.
    const auto onBoth = [&set](const QColor &color) {
        return legible(legible(color, set.background), set.panel);
    };
    base.setColor(QPalette::Window, set.background);
    base.setColor(QPalette::WindowText, set.text);
    base.setColor(QPalette::ButtonText, set.text);
    base.setColor(QPalette::Text, set.text);
    base.setColor(QPalette::Base, set.panel);
    base.setColor(QPalette::AlternateBase, set.background);
    base.setColor(QPalette::Button, set.panel);
    // The shades of raised, hovered and pressed buttons stay near the panel, so that the
    // button's text reads on each.
    base.setColor(QPalette::Light, set.panel.lighter(115));
    base.setColor(QPalette::Midlight, set.panel.lighter(107));
    base.setColor(QPalette::Mid, set.panel.darker(115));
    base.setColor(QPalette::Dark, set.panel.darker(130));
    base.setColor(QPalette::Shadow, set.background.darker(150));
    base.setColor(QPalette::PlaceholderText, onBoth(QColor(ElementGrey)));
    base.setColor(QPalette::Link, onBoth(QColor(ElementGreen)));
    base.setColor(QPalette::LinkVisited, onBoth(QColor(ElementGreen)));
    // The focus frame and the selection in the accent colour, so the keyboard's place shows.
    base.setColor(QPalette::Highlight, legible(QColor(ElementGreen), set.panel));
    base.setColor(QPalette::HighlightedText, textOn(base.color(QPalette::Highlight)));
    base.setColor(QPalette::ToolTipBase, set.panel);
    base.setColor(QPalette::ToolTipText, set.text);
    // Disabled controls (a locked settings page, an action not on offer) fade into the panel.
    const QColor faded = QColor::fromRgbF((set.text.redF() + set.panel.redF()) / 2,
                                          (set.text.greenF() + set.panel.greenF()) / 2,
                                          (set.text.blueF() + set.panel.blueF()) / 2);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        base.setColor(QPalette::Disabled, role, faded);
    return base;
}

QColor textOn(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

} // namespace Theme
