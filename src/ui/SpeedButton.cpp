/*
 * Switches a tool button between two faces, a large icon alone and a small icon over the hint, as
 * the pointer enters and leaves. The setters store their value and redraw only if it shows on the
 * present face; otherwise the next hover change picks it up. Changes of the action arrive through
 * takeActionTexts, which needs runAction to have set the action.
 */
#include "ui/SpeedButton.h"

#include "core/Common.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"

#include <QAction>
#include <QEvent>

SpeedButton::SpeedButton(const QString &name, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Needs the object name set above, from which the icon's stem is cut.
    rest();
}

void SpeedButton::runAction(QAction *action)
{
    m_action = action;
    takeActionTexts();
    connect(this, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &SpeedButton::takeActionTexts);
}

void SpeedButton::takeActionTexts()
{
    setHint(m_action->toolTip());
    const QString keys = m_action->shortcut().toString(QKeySequence::NativeText);
    setToolTip(Form::plainToolTip(keys.isEmpty()
                                      ? m_action->toolTip()
                                      : m_action->toolTip() + QStringLiteral(" (") + keys + u')'));
}

void SpeedButton::setActive(bool active)
{
    m_active = active;
    if (!underMouse())
        rest();
}

void SpeedButton::setHint(const QString &hint)
{
    m_hint = hint;
    if (underMouse())
        showHint();
}

void SpeedButton::showHint()
{
    setIconSize(QSize(16, 16));
    setIcon(Icons::icon(iconPrefix(isEnabled()) + stem(), 16));
    setText(m_hint);
}

void SpeedButton::rest()
{
    // At rest the icon depends on both enabled and active; hovered, on enabled alone.
    const QString name = iconPrefix(isEnabled() && m_active) + stem();
    setIconSize(QSize(24, 24));
    // Asked first because Icons::icon would put the default icon in place of a missing one.
    setIcon(Icons::exists(name) ? Icons::icon(name, 24) : QIcon());
    setText(QString());
}

void SpeedButton::enterEvent(QEnterEvent *event)
{
    showHint();
    QToolButton::enterEvent(event);
}

void SpeedButton::leaveEvent(QEvent *event)
{
    rest();
    QToolButton::leaveEvent(event);
}

void SpeedButton::changeEvent(QEvent *event)
{
    // A button that is enabled or disabled shows it at once, hovered or not.
    if (event->type() == QEvent::EnabledChange) {
        if (underMouse())
            showHint();
        else
            rest();
    }
    QToolButton::changeEvent(event);
}
