#pragma once

#include "core/HintKind.h"
#include "ui/HintPanel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class WindowContext;

// Where the window tells the user something: the hint that slides in at its right edge (and the
// red panel of a settings error, which stays), and the strip under the page that follows one long
// task at a time (an operation of the device, a download) with its Cancel button.
class StatusStrip : public QWidget
{
    Q_OBJECT

public:
    // Shows the hints `context` is asked for over `window`; the strip itself goes where the window
    // lays it out.
    StatusStrip(QWidget &window, WindowContext &context);

    void showHint(HintKind kind, const QString &text);
    void hideHint();
    // A validation error, in red, until it is cleared or replaced.
    void showErrorPanel(const QString &text);
    // The hint on show, or nullptr.
    HintPanel *hintPanel() const { return m_hint; }
    // The text of the hint asked for last, shown or not.
    QString lastHint() const { return m_lastHint; }

    // Progress `position` of `count`; a count below 1 hides the strip.
    void showProgress(qint64 position, qint64 count);
    void showProgressText(const QString &text);

Q_SIGNALS:
    void cancelClicked();
    void progressChanged(qint64 position, qint64 count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a hint must not rest: the controls the user is working with.
    QList<QRect> busyPlaces() const;

    QWidget &m_window;
    QPointer<HintPanel> m_hint;
    QString m_lastHint;
    QTimer *m_hintTimer;
    QLabel *m_progressText;
    QLabel *m_progressPercent;
};
