#pragma once

#include "ui/FileDialogs.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QTimer;
class QToolButton;
class QValueAxis;
class ValueHistory;

// The plot window: values of the monitoring page over time, drawn from their history, on one
// time axis with an axis per unit. Live, it follows the newest sample; the wheel zooms, a drag
// pans and a double click shows the whole history. The chart saves as an image and its samples
// as a table. Only what the pixels can show is drawn: per few pixels, the first, lowest, highest
// and last sample.
class ValuePlot : public QWidget
{
    Q_OBJECT

public:
    struct Label
    {
        QString caption;
        QString units;
    };
    // The caption and units of a value in the current language.
    using Labeller = std::function<Label(const QString &ident)>;

    // What live mode shows at most at first: the last quarter of an hour, or the whole history
    // while it is shorter (never less than MinimumLiveSpan).
    static constexpr qint64 LiveSpan = 15 * 60 * 1000;
    static constexpr qint64 MinimumLiveSpan = 10 * 1000;
    // A pause of more samples' periods than this breaks a value's line.
    static constexpr int GapPeriods = 5;

    ValuePlot(const ValueHistory &history, Labeller labeller, int language,
              QWidget *parent = nullptr);

    void addValue(const QString &ident);
    void removeValue(const QString &ident);
    bool plots(const QString &ident) const;
    QStringList values() const;

    // Texts, captions and units in `language`.
    void setLanguage(int language);
    // The chart in the theme's colours.
    void applyTheme();

    bool isLive() const { return m_live; }
    void setLive(bool live);
    // The time range shown, in milliseconds since the epoch.
    qint64 shownFrom() const { return m_from; }
    qint64 shownTo() const { return m_to; }
    // Shows `from` to `to`, no longer live.
    void showRange(qint64 from, qint64 to);
    // Narrows (`factor` below 1) or widens the range around `anchor`; live stays live.
    void zoomAt(qint64 anchor, double factor);
    void panBy(qint64 milliseconds);
    // From the first sample to the last of all values shown.
    void showWhole();
    // Draws the range again from the history.
    void redraw();
    // The runs of `points` (time in ms, oldest first) a line joins: a new run starts after a
    // pause of more than GapPeriods of the points' usual spacing and more than two buckets of
    // `bucket` ms (which an envelope may leave empty by itself).
    static QList<QList<QPointF>> splitAtGaps(const QList<QPointF> &points, qint64 bucket);
    // Shown in a page rather than as a window of its own.
    bool isDocked() const;
    void setDocked(bool docked);

    // Each writes its file whole or not at all; `error` gets the system's reason.
    bool saveImage(const QString &path, QString *error);
    bool saveSamples(const QString &path, QString *error) const;
    QChart *chart() const { return m_chart; }
    // The line of `ident` as drawn: one series per run between pauses.
    QList<QLineSeries *> runsOf(const QString &ident) const;

Q_SIGNALS:
    // The user asked for the plot in the page (`docked`) or in a window of its own.
    void dockRequested(bool docked);

private:
    struct Plotted
    {
        QString ident;
        QLineSeries *line; // the first run, and the legend entry
        QValueAxis *axis;
        QList<QLineSeries *> laterRuns;
    };

    QValueAxis *axisFor(const QString &units);
    void dropUnusedAxes();
    void relabel();
    // Redraws when the history changed and the time a pixel stands for has passed.
    void redrawIfDue();
    // The first and last sample time of all values, if they hold any.
    std::optional<std::pair<qint64, qint64>> heldSpan() const;
    // Gives `plotted` a series for each of `runs` after the first, drawn as its first.
    void drawRuns(Plotted &plotted, const QList<QList<QPointF>> &runs);
    // Asks where to save the chart (an image) or its samples (a table), and saves.
    void askSave(FileDialogs::SaveKind kind);

    const ValueHistory &m_history;
    Labeller m_labeller;
    int m_language;
    QChart *m_chart;
    QChartView *m_view;
    QDateTimeAxis *m_timeAxis;
    QList<Plotted> m_plotted;
    QToolButton *m_liveButton;
    QToolButton *m_wholeButton;
    QToolButton *m_imageButton;
    QToolButton *m_samplesButton;
    QToolButton *m_dockButton;
    QLabel *m_status;
    QTimer *m_timer;
    QElapsedTimer m_sinceRedraw;
    quint64 m_drawnRevision = 0;
    bool m_live = true;
    qint64 m_span = LiveSpan;
    qint64 m_from = 0;
    qint64 m_to = 0;
};
