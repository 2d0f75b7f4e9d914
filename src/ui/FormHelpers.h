#pragma once

// Small builders for the window's form: named panels, labels and flat buttons.
#include "core/WindowContext.h"
#include "i18n/Dictionary.h"

#include <QAction>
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

// `text` as it fits `width` pixels in `metrics`: whole, or cut at its end with an ellipsis.
inline QString elided(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.horizontalAdvance(text) <= width
               ? text
               : metrics.elidedText(text, Qt::ElideRight, qMax(0, width));
}

// Shows `text` in `label` as it fits the label's width; a cut text is whole on hover, above
// `note` (which is the tooltip alone while the text fits).
inline void fitText(QLabel *label, const QString &text, const QString &note = QString())
{
    const QString shown = elided(text, label->fontMetrics(), label->width());
    label->setText(shown);
    const QString tip = shown == text ? note : note.isEmpty() ? text : text + u'\n' + note;
    label->setToolTip(plainToolTip(tip));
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

// Which texts an action takes from the dictionary entry of its object name ("caption|hint"):
// the hint alone (a button with a picture), or the caption too.
enum class ActionTexts
{
    HintOnly,
    CaptionAndHint
};

inline void retranslate(QAction *action, ActionTexts texts, int language)
{
    const QString text = translate(language, action->objectName());
    const qsizetype bar = text.indexOf(u'|');
    if (texts == ActionTexts::CaptionAndHint)
        action->setText(bar < 0 ? text : text.left(bar));
    action->setToolTip(bar < 0 ? text : text.mid(bar + 1));
}

// Captions a label or button with the dictionary's `key` now and again whenever the language
// changes.
template <typename Widget>
Widget *captioned(Widget *widget, const WindowContext &context, const QString &key)
{
    const auto caption = [widget, &context, key] {
        widget->setText(translate(context.language(), key));
    };
    caption();
    QObject::connect(&context, &WindowContext::languageChanged, widget, caption);
    return widget;
}

// Fills `widget`'s background with `color`.
inline void paintPanel(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

} // namespace Form
