/*
 * Places and animates one hint label inside its parent window. The text goes through paint, which
 * also sets the width, and the resting left edge is worked out afresh from that width and the
 * window's, so the text has to be set before a slide starts. Vertical placement is separate: avoid
 * changes only y, while a slide keeps y and changes only x.
 */
#include "ui/HintPanel.h"

#include "ui/Theme.h"

#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int PanelHeight = 48;
constexpr int DistanceFromBottom = 96;
constexpr int UnderTitleBar = 40;
constexpr int SlideMs = 450; // 15 steps of 30 ms

// Steps 15..30 of a 30-step cosine ease: starts half-way, decelerates into place.
qreal secondHalfOfCosineEase(qreal t)
{
    // Gives 0.5 at t = 0, about 0.85 at t = 0.5 and 1 at t = 1, so an animation using it shows
    // only the second half of its path.
    return (1.0 + std::sin(t * M_PI / 2.0)) / 2.0;
}

QColor kindColor(HintKind kind)
{
    switch (kind) {
    case HintKind::Alarm:
        return QColor(ElementRed);
    case HintKind::Success:
        return QColor(ElementGreen);
    case HintKind::Notice:
        return QColor(ElementSilver);
    }
    return QColor();
}

} // namespace

HintPanel::HintPanel(QWidget *window, HintKind kind, const QString &text)
    : QLabel(window)
{
    setObjectName(QStringLiteral("InfoPanel"));
    setTextFormat(Qt::PlainText); // a hint may tell what a device, a server or a file said
    setAlignment(Qt::AlignCenter);
    move(window->width(), window->height() - DistanceFromBottom);
    paint(kind, text);
}

void HintPanel::paint(HintKind kind, const QString &text)
{
    setText(text);
    // A kind without a colour gives an invalid one, and the palette then stays as it was.
    if (const QColor color = kindColor(kind); color.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, color);
        pal.setColor(QPalette::WindowText, Theme::textOn(color));
        setPalette(pal);
        setAutoFillBackground(true);
    }
    resize(fontMetrics().horizontalAdvance(text) + 48, PanelHeight);
}

void HintPanel::retell(HintKind kind, const QString &text)
{
    paint(kind, text);
    show();
    raise();
    // The ease starts half-way along its path: a path twice as long starts where the panel is.
    const int left = qMin(x(), parentWidget()->width());
    // With the panel at 700 and its resting place at 600, the slide is given 800 as its start, and
    // half-way from 800 to 600 is 700 again.
    if (left != restingLeft())
        slide(2 * left - restingLeft());
}

int HintPanel::restingLeft() const
{
    return parentWidget()->width() - width();
}

int HintPanel::restingTop(QSize panel, QSize window, const QList<QRect> &busy)
{
    const int bottom = window.height() - DistanceFromBottom;
    // Tried in order of preference: in a window 600 high, a panel 48 high gets 504, 40 or 276.
    for (const int top : {bottom, UnderTitleBar, (window.height() - panel.height()) / 2}) {
        const QRect place(window.width() - panel.width(), top, panel.width(), panel.height());
        if (std::none_of(busy.cbegin(), busy.cend(),
                         [&place](const QRect &rect) { return rect.intersects(place); }))
            return top;
    }
    return bottom;
}

void HintPanel::avoid(const QList<QRect> &busy)
{
    move(x(), restingTop(size(), parentWidget()->size(), busy));
}

bool HintPanel::isSliding() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

void HintPanel::slideIn(bool animate)
{
    show();
    raise();
    if (!animate) {
        move(restingLeft(), y());
        return;
    }
    // Half-way between this start and the resting place is the window's width, so the panel
    // appears just past the right edge.
    slide(parentWidget()->width() + width());
}

void HintPanel::slide(int from)
{
    if (!m_slide) {
        m_slide = new QVariantAnimation(this);
        m_slide->setDuration(SlideMs);
        QEasingCurve curve;
        curve.setCustomType(secondHalfOfCosineEase);
        m_slide->setEasingCurve(curve);
        connect(m_slide, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &left) { move(left.toInt(), y()); });
    }
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(restingLeft());
    move((from + restingLeft()) / 2, y());
    m_slide->start();
}
