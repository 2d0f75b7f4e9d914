#pragma once

#include "core/HintKind.h"

#include <QLabel>

class QVariantAnimation;

// The status hint at the right edge of the window, low unless that would cover what the user is
// working on. It slides in from the right edge on the second half of a cosine ease, without
// blocking the event loop.
class HintPanel : public QLabel
{
    Q_OBJECT

public:
    // In the colour of its kind.
    HintPanel(QWidget *window, HintKind kind, const QString &text);

    // Slides from just outside the right edge to rest against it; `animate` false jumps there.
    void slideIn(bool animate = true);
    // Shows another text in the colour of `kind`, sliding from where the panel is to where it
    // now rests.
    void retell(HintKind kind, const QString &text);
    // Where the panel comes to rest in its window.
    int restingLeft() const;
    // Rests on the lowest of its places that covers none of `busy` (in the window's
    // coordinates): the bottom, under the title bar, the middle; else at the bottom.
    void avoid(const QList<QRect> &busy);
    static int restingTop(QSize panel, QSize window, const QList<QRect> &busy);
    bool isSliding() const;

private:
    void paint(HintKind kind, const QString &text);
    // Eases along the second half of the path from `from` to the resting place.
    void slide(int from);

    QVariantAnimation *m_slide = nullptr;
};
