#pragma once

#include <QToolButton>

class QAction;

// A flat button of the navigation bar or the settings tools: a 24-pixel icon at rest, a small
// icon over its hint while the pointer is on it. Its name from the fourth character on is the
// stem of its icon resources ("btnInfo" shows "E_INFO"/"D_INFO").
class SpeedButton : public QToolButton
{
    Q_OBJECT

public:
    SpeedButton(const QString &name, QWidget *parent);

    QString stem() const { return objectName().mid(3).toUpper(); }
    // Runs `action` when clicked, and takes its hint, and its tooltip with the shortcut, whenever
    // the action changes.
    void runAction(QAction *action);
    // The hint and tooltip of its action again, after a tooltip of its own.
    void takeActionTexts();
    // A page button is active while its page is on show: only then is its icon bright at rest.
    void setActive(bool active);
    // The hint of its action, shown as its caption while hovered.
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    // The small icon over the hint, as while hovered.
    void showHint();
    // The large icon alone, as at rest.
    void rest();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QAction *m_action = nullptr;
    bool m_active = true;
    QString m_hint;
};
