#pragma once

// Small builders for the window's form: named panels, labels and flat buttons.
#include <QBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace Form {

inline QWidget *panel(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    return widget;
}

inline QWidget *fixedWidth(QWidget *widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

inline QWidget *fixedHeight(QWidget *widget, int height)
{
    widget->setFixedHeight(height);
    return widget;
}

// Texts on screen come from descriptions, servers, devices and files: a label shows them as
// they are, never as markup (which could show a picture of any file, or never finish loading).
inline QLabel *label(const QString &name, QWidget *parent, const QString &text = QString())
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setTextFormat(Qt::PlainText);
    return result;
}

// A tooltip that shows `text` as it is: a tooltip takes anything that looks like markup for it.
inline QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

inline QToolButton *flatButton(const QString &name, QWidget *parent, QSize size = QSize())
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (size.isValid())
        button->setFixedSize(size);
    return button;
}

// Destroys every child widget of `panel`, the last first.
inline void destroyChildren(QWidget *panel)
{
    const QList<QWidget *> children = panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        delete *it;
}

inline QBoxLayout *bare(QBoxLayout *layout, int margin = 0)
{
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

} // namespace Form
