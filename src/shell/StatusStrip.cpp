/*
 * Shows one hint panel at a time over the window and a progress strip that is visible only while a
 * task has a count. Hints come in through the context's signal and are removed by a timer after
 * three seconds; showErrorPanel() uses the same panel but stops the timer, so its text stays until
 * it is hidden or replaced. An event filter on the window keeps a resting hint in place when the
 * window is resized.
 */
#include "shell/StatusStrip.h"

#include "core/Trace.h"
#include "core/WindowContext.h"
#include "ui/FormHelpers.h"
#include "ui/HintPanel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace Form;

StatusStrip::StatusStrip(QWidget &window, WindowContext &context)
    : QWidget(&window)
    , m_window(window)
    , m_hintTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ProgressPanel"));
    setFixedHeight(24);
    auto *layout = bare(new QHBoxLayout(this), 4);
    m_progressText = label(QStringLiteral("ProgressLabel"), this);
    m_progressPercent = label(QStringLiteral("PercentLabel"), this);
    auto *cancel = captioned(flatButton(QStringLiteral("btn_Cancel"), this), context,
                             QStringLiteral("Cancel"));
    connect(cancel, &QToolButton::clicked, this, &StatusStrip::cancelClicked);
    layout->addWidget(m_progressText, 1);
    layout->addWidget(m_progressPercent);
    layout->addSpacing(12);
    layout->addWidget(cancel);
    hide();

    m_hintTimer->setObjectName(QStringLiteral("HideHint"));
    m_hintTimer->setInterval(3000);
    m_hintTimer->setTimerType(Qt::CoarseTimer);
    connect(m_hintTimer, &QTimer::timeout, this, &StatusStrip::hideHint);
    connect(&context, &WindowContext::hintRequested, this, &StatusStrip::showHint);
    window.installEventFilter(this);
}

void StatusStrip::showHint(HintKind kind, const QString &text)
{
    // Recorded before the early return, so lastHint() is right even when no new panel is made.
    m_lastHint = text;
    if (m_hint) {
        // The same text again neither slides in anew nor restarts the timer; a different one
        // replaces the panel.
        if (m_hint->text() == text)
            return;
        hideHint();
    }
    Trace::write({{QStringLiteral("t"), QStringLiteral("hint")},
                  {QStringLiteral("kind"), int(kind)},
                  {QStringLiteral("text"), text}});
    m_hint = new HintPanel(&m_window, kind, text);
    m_hint->avoid(busyPlaces());
    m_hint->slideIn();
    m_hintTimer->start();
}

void StatusStrip::showErrorPanel(const QString &text)
{
    m_hintTimer->stop();
    if (m_hint && !m_hint->isSliding() && m_hint->text() == text)
        return;
    if (!m_hint)
        m_hint = new HintPanel(&m_window, HintKind::Alarm, text);
    // A panel already there is reused with the new text, whatever kind of hint it was showing.
    m_hint->retell(HintKind::Alarm, text);
    m_hint->avoid(busyPlaces());
}

void StatusStrip::hideHint()
{
    if (m_hint) {
        // m_hint is a QPointer, so it turns null by itself once the panel is deleted.
        delete m_hint.data();
        m_window.update();
    }
    m_hintTimer->stop();
}

QList<QRect> StatusStrip::busyPlaces() const
{
    // The control with the focus and the one under the pointer; not a page or a panel, which a
    // hint always overlaps somewhere.
    QList<QRect> busy;
    // An eighth of the window's area: at 1200 by 800 that is 120000 square pixels, so a 300 by 30
    // field (9000) is kept clear while a page filling half the window is ignored.
    const int large = m_window.width() * m_window.height() / 8;
    for (const QWidget *widget :
         {QApplication::focusWidget(), QApplication::widgetAt(QCursor::pos())}) {
        if (!widget || widget == &m_window || !m_window.isAncestorOf(widget) ||
            widget->width() * widget->height() > large)
            continue;
        busy.append(QRect(widget->mapTo(&m_window, QPoint(0, 0)), widget->size()));
    }
    return busy;
}

void StatusStrip::showProgress(qint64 position, qint64 count)
{
    const bool progress = count >= 1;
    // True only when the visibility has to change: hidden with progress to show, or shown with
    // none. repaint() then draws at once without waiting for the event loop.
    if (isHidden() == progress) {
        setVisible(progress);
        m_window.repaint();
    }
    // Also keeps a count of 0 from being divided by. The percentage is rounded down: 2 of 3 shows
    // 66%.
    if (progress)
        m_progressPercent->setText(QString::number(position * 100 / count) + u'%');
    // Sent for a count below 1 too, so listeners learn that the task is over.
    Q_EMIT progressChanged(position, count);
}

void StatusStrip::showProgressText(const QString &text)
{
    m_progressText->setText(text);
}

bool StatusStrip::eventFilter(QObject *watched, QEvent *event)
{
    // The hint keeps to the right edge of a window that was resized.
    if (watched == &m_window && event->type() == QEvent::Resize && m_hint && !m_hint->isSliding()) {
        m_hint->move(m_hint->restingLeft(), m_hint->y());
        m_hint->avoid(busyPlaces());
    }
    // The event is only observed here and passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
