#pragma once

#include <QWidget>

class ElementHost;
class QScrollArea;
class QToolButton;

// The monitoring page: the columns of sections the layout resource describes, spread over the
// page as their content shows and hides, scrolling when one is taller than the page. In service
// mode a button at the foot of the third column (or a click on that column's own background)
// asks to switch the terminal's output.
class MonitorPage : public QWidget
{
    Q_OBJECT

public:
    // The elements of the page report to `host`.
    MonitorPage(ElementHost &host, QWidget *parent = nullptr);

    // Builds the columns from the layout resource, replacing what they held.
    void build();
    // Four columns when the fourth has something to show, else three.
    void spreadColumns();
    // The output switch of service mode, with its text; hidden out of it.
    void showOutputSwitch(bool shown, const QString &text);

Q_SIGNALS:
    void outputSwitchClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ElementHost &m_host;
    QScrollArea *m_scroll = nullptr;
    QList<QWidget *> m_columns;
    QToolButton *m_outputSwitch = nullptr;
};
