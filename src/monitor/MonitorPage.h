#pragma once

#include <QRect>
#include <QWidget>

class ElementHost;
class QScrollArea;
class QSplitter;
class QToolButton;

// The monitoring page: the panels of sections the layout resource describes, side by side as
// their content shows and hides, or under one another on a narrow page, scrolling when one is
// taller than the page. In service mode a button at the foot of the third panel (or a click on
// that panel's own background) asks to switch the terminal's output.
class MonitorPage : public QWidget
{
    Q_OBJECT

public:
    // The elements of the page report to `host`.
    MonitorPage(ElementHost &host, QWidget *parent = nullptr);

    // Builds the columns from the layout resource, replacing what they held.
    void build();
    // Four panels when the fourth has something to show, else three.
    void spreadColumns();
    // Where panels of content `heights` go on a page `width` by `height`: side by side when each
    // gets at least MinimumColumnWidth, each as tall as the page or the tallest panel; else in
    // as many columns as fit, the panels in order across them and under one another.
    static QList<QRect> flowPanels(const QList<int> &heights, int width, int height);
    static constexpr int MinimumColumnWidth = 260;
    static constexpr int ColumnGap = 5;
    // The output switch of service mode, with its text; hidden out of it.
    void showOutputSwitch(bool shown, const QString &text);
    // Shows `widget` under the panels, sharing the page's height with them; undock hands it
    // back, without a parent.
    void dock(QWidget *widget);
    void undock(QWidget *widget);

Q_SIGNALS:
    void outputSwitchClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOutputSwitch();

    ElementHost &m_host;
    QSplitter *m_split = nullptr; // the panels over a docked plot
    QScrollArea *m_scroll = nullptr;
    QList<QWidget *> m_columns;
    QToolButton *m_outputSwitch = nullptr;
};
