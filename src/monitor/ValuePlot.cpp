/*
 * Turns the history of each plotted value into line series on one shared time axis, with a
 * vertical axis for each unit. Mouse actions and buttons change the range or the mode, and redraw
 * then fetches an envelope per value, cuts it at pauses, hands the runs to drawRuns and fits the
 * axes. While live, redraw itself moves m_from and m_to to the newest sample; otherwise they stay
 * as showRange left them. m_span carries the width from one mode to the other. New samples reach
 * the chart through a timer, which compares the history's revision with the one last drawn.
 */
#include "monitor/ValuePlot.h"

#include "core/SafeFile.h"
#include "i18n/Dictionary.h"
#include "monitor/SampleTable.h"
#include "monitor/ValueHistory.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Each point costs the chart a join of the line's outline: a day of samples is drawn as four
// points (first, lowest, highest, last) per few pixels, which still shows every peak.
constexpr int PixelsPerBucket = 4;

// The chart view's mouse: the wheel zooms around the pointer, a drag pans, a double click shows
// the whole history.
class PlotView : public QChartView
{
public:
    // Keeps only a reference to the plot, which must outlive the view; the plot's layout makes the
    // view its child.
    PlotView(QChart *chart, ValuePlot &plot)
        : QChartView(chart)
        , m_plot(plot)
    {
        setRenderHint(QPainter::Antialiasing, false); // thousands of segments: crisp and fast
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // Only x is used: the time axis is common to all lines, while their value axes differ.
        const qint64 anchor = qint64(chart()->mapToValue(event->position()).x());
        // The two factors are inverses (0.8 * 1.25 = 1), so one step in and one step out restore
        // the width, save for rounding.
        m_plot.zoomAt(anchor, event->angleDelta().y() > 0 ? 0.8 : 1.25);
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_dragFrom = event->position().x();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const double width = chart()->plotArea().width();
        if (width > 0) {
            const double moved = event->position().x() - m_dragFrom;
            // Pixels become milliseconds by the share of the plot's width. Dragging 100 pixels to
            // the right on a plot 800 wide that shows 80 s pans by -10 s, so earlier samples
            // follow the pointer into view.
            m_plot.panBy(-qint64(moved * double(m_plot.shownTo() - m_plot.shownFrom()) / width));
        }
        // Each move pans by the distance since the last one, so the start must advance here;
        // otherwise earlier movement would be counted again.
        m_dragFrom = event->position().x();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        setCursor(Qt::OpenHandCursor);
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        m_plot.showWhole();
        event->accept();
    }

private:
    ValuePlot &m_plot;
    double m_dragFrom = 0;
};

// Thousands of segments are drawn fastest by a line one pixel wide.
void thinPen(QLineSeries *line)
{
    // The pen is copied, changed and set back, so the line keeps the colour the chart's theme gave
    // it.
    QPen pen = line->pen();
    pen.setWidth(1);
    line->setPen(pen);
}

QToolButton *toolButton(QWidget *parent, bool checkable = false)
{
    auto *button = new QToolButton(parent);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

} // namespace

ValuePlot::ValuePlot(const ValueHistory &history, Labeller labeller, int language, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_history(history)
    , m_labeller(std::move(labeller))
    , m_language(language)
    , m_chart(new QChart)
    , m_timeAxis(new QDateTimeAxis(m_chart))
    , m_timer(new QTimer(this))
{
    // The order matters further down: setLanguage writes to every button, the view and the status
    // label, and applyTheme colours the view, so both run once all of these exist.
    resize(900, 520);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_timeAxis->setTickCount(7);
    // A series can only be attached to an axis that the chart already holds, so the time axis goes
    // in before any value is added.
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_view = new PlotView(m_chart, *this);

    m_liveButton = toolButton(this, true);
    // Checked before the signal is connected, so construction does not run setLive; m_live already
    // starts as true.
    m_liveButton->setChecked(true);
    connect(m_liveButton, &QToolButton::toggled, this, &ValuePlot::setLive);
    m_wholeButton = toolButton(this);
    connect(m_wholeButton, &QToolButton::clicked, this, &ValuePlot::showWhole);
    m_imageButton = toolButton(this);
    connect(m_imageButton, &QToolButton::clicked, this,
            [this] { askSave(FileDialogs::SaveKind::Image); });
    m_samplesButton = toolButton(this);
    connect(m_samplesButton, &QToolButton::clicked, this,
            [this] { askSave(FileDialogs::SaveKind::Samples); });
    m_dockButton = toolButton(this, true);
    connect(m_dockButton, &QToolButton::toggled, this, &ValuePlot::dockRequested);
    m_status = new QLabel(this);
    // The status shows file paths and system messages; as plain text, markup characters in them
    // appear as they are.
    m_status->setTextFormat(Qt::PlainText);

    auto *tools = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_liveButton, m_wholeButton, m_imageButton, m_samplesButton, m_dockButton})
        tools->addWidget(widget);
    tools->addStretch();
    tools->addWidget(m_status);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);

    // Samples may come in many times a second; the chart is drawn again a few times a second
    // at most, and only when it shows and something changed.
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &ValuePlot::redrawIfDue);
    m_timer->start();
    // Started here because redrawIfDue reads the elapsed time, which is undefined for a timer that
    // never ran.
    m_sinceRedraw.start();
    setLanguage(language);
    applyTheme();
}

// Adding a value twice changes nothing. The series joins the chart first, since attaching axes and
// finding its legend marker both need it there. The entry is in m_plotted before relabel and
// redraw, because both work from that list.
void ValuePlot::addValue(const QString &ident)
{
    if (plots(ident))
        return;
    auto *line = new QLineSeries(m_chart);
    m_chart->addSeries(line);
    thinPen(line);
    line->attachAxis(m_timeAxis);
    QValueAxis *axis = axisFor(m_labeller(ident).units);
    line->attachAxis(axis);
    m_plotted.append({ident, line, axis});
    // A click on its legend entry hides a value and shows it again.
    for (QLegendMarker *marker : m_chart->legend()->markers(line))
        connect(marker, &QLegendMarker::clicked, line, [this, line, marker] {
            line->setVisible(!line->isVisible());
            // The chart hides a marker along with its series; without this there would be nothing
            // left to click to bring the value back.
            marker->setVisible(true);
            marker->setLabelBrush(line->isVisible() ? Theme::current().text : QColor(ElementGrey));
            redraw(); // the later runs follow the first
        });
    relabel();
    redraw();
}

void ValuePlot::removeValue(const QString &ident)
{
    for (qsizetype i = 0; i < m_plotted.size(); ++i) {
        if (m_plotted[i].ident != ident)
            continue;
        // An empty list of runs empties the first line and deletes all later ones, so no series is
        // left attached to an axis that may be dropped below.
        drawRuns(m_plotted[i], {}); // the later runs go
        m_chart->removeSeries(m_plotted[i].line);
        // Removing a series from the chart hands its ownership back, so it has to be deleted here.
        // The same holds for later runs and axes.
        delete m_plotted[i].line;
        m_plotted.removeAt(i);
        // Comes after the entry has left the list, because an axis counts as used as long as any
        // entry points to it.
        dropUnusedAxes();
        redraw();
        return;
    }
}

bool ValuePlot::plots(const QString &ident) const
{
    return std::any_of(m_plotted.begin(), m_plotted.end(),
                       [&ident](const Plotted &p) { return p.ident == ident; });
}

QStringList ValuePlot::values() const
{
    QStringList idents;
    for (const Plotted &plotted : m_plotted)
        idents.append(plotted.ident);
    return idents;
}

// Values with the same units share an axis and thus a scale. The units are kept as a property on
// the axis, and an axis is found through the values that use it. With no match a new one is made
// and added to the chart, ready to be attached.
QValueAxis *ValuePlot::axisFor(const QString &units)
{
    for (const Plotted &plotted : m_plotted) {
        if (plotted.axis->property("units").toString() == units)
            return plotted.axis;
    }
    auto *axis = new QValueAxis(m_chart);
    axis->setProperty("units", units);
    axis->setTitleText(units);
    axis->setLabelFormat(QStringLiteral("%g"));
    // The first unit on the left, the next on the right, and on by turns.
    const qsizetype axes = m_chart->axes(Qt::Vertical).size();
    m_chart->addAxis(axis, axes % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
    return axis;
}

void ValuePlot::dropUnusedAxes()
{
    // axes() returns a list of its own, so removing axes from the chart does not disturb the loop.
    for (QAbstractAxis *axis : m_chart->axes(Qt::Vertical)) {
        if (std::none_of(m_plotted.begin(), m_plotted.end(),
                         [axis](const Plotted &p) { return p.axis == axis; })) {
            m_chart->removeAxis(axis);
            delete axis;
        }
    }
}

void ValuePlot::relabel()
{
    for (const Plotted &plotted : m_plotted) {
        const Label label = m_labeller(plotted.ident);
        // A caption that names its units already ("Mileage [km]") keeps them to itself.
        const bool unitsInCaption = label.caption.contains(u'[' + label.units + u']');
        // "Speed" in "km/h" is named "Speed, km/h". The name serves as the legend text and also
        // goes along with the column in saveSamples.
        plotted.line->setName(label.units.isEmpty() || unitsInCaption
                                  ? label.caption
                                  : label.caption + QStringLiteral(", ") + label.units);
        plotted.axis->setTitleText(label.units);
    }
}

void ValuePlot::setLanguage(int language)
{
    m_language = language;
    setWindowTitle(translate(language, QStringLiteral("PlotTitle")));
    m_liveButton->setText(translate(language, QStringLiteral("PlotLive")));
    m_wholeButton->setText(translate(language, QStringLiteral("PlotWhole")));
    m_imageButton->setText(translate(language, QStringLiteral("PlotSaveImage")));
    m_samplesButton->setText(translate(language, QStringLiteral("PlotSaveSamples")));
    m_dockButton->setText(translate(language, QStringLiteral("PlotDock")));
    m_dockButton->setToolTip(
        Form::plainToolTip(translate(language, QStringLiteral("PlotDockTip"))));
    m_view->setToolTip(Form::plainToolTip(translate(language, QStringLiteral("PlotMouse"))));
    // The last message was written in the previous language and is not kept for translating again.
    m_status->clear();
    relabel();
}

void ValuePlot::applyTheme()
{
    const ColorSet &colors = Theme::current();
    // Setting the theme replaces pens, brushes and label colours, so it comes first and the
    // program's own colours go on top.
    m_chart->setTheme(Theme::isDark() ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    for (const Plotted &plotted : std::as_const(m_plotted))
        thinPen(plotted.line); // the theme gave each line its own, wider pen
    m_chart->setBackgroundBrush(colors.panel);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->legend()->setLabelColor(colors.text);
    for (QAbstractAxis *axis : m_chart->axes()) {
        axis->setLabelsColor(colors.text);
        axis->setTitleBrush(colors.text);
    }
    // A window of its own: it takes the theme's palette itself, buttons' hover shades included.
    setPalette(Theme::palette(colors, palette()));
    m_view->setBackgroundBrush(colors.panel);
}

// Going live keeps the width last shown, through m_span, and jumps to the newest sample. Leaving
// live keeps the range on screen as it is.
void ValuePlot::setLive(bool live)
{
    m_live = live;
    // The button's toggled signal leads back here, so it is blocked while the button is brought in
    // line with the mode.
    const QSignalBlocker blocker(m_liveButton);
    m_liveButton->setChecked(live);
    if (live)
        redraw();
}

void ValuePlot::showRange(qint64 from, qint64 to)
{
    m_from = from;
    // At least one millisecond wide, so a reversed or empty request still gives the time axis a
    // valid range.
    m_to = qMax(to, from + 1);
    m_span = m_to - m_from;
    // Live must end before the redraw, which would otherwise replace the range just set with the
    // newest samples.
    setLive(false);
    redraw();
}

void ValuePlot::zoomAt(qint64 anchor, double factor)
{
    // Each side's distance from the anchor is scaled by itself, so the time under the pointer
    // stays put. For 0 to 100 s, anchor 25 s and factor 0.8, the range becomes 5 to 85 s.
    const qint64 from = anchor - qint64(double(anchor - m_from) * factor);
    const qint64 to = anchor + qint64(double(m_to - anchor) * factor);
    if (m_live) {
        // While live only the width is taken over, at least one second: the right edge stays at
        // the newest sample, wherever the pointer is.
        m_span = qMax<qint64>(to - from, 1000);
        redraw();
    } else {
        showRange(from, to);
    }
}

void ValuePlot::panBy(qint64 milliseconds)
{
    // Goes through showRange, so panning ends live mode.
    showRange(m_from + milliseconds, m_to + milliseconds);
}

void ValuePlot::showWhole()
{
    // Without any samples the view and the mode stay as they were.
    if (const auto held = heldSpan())
        showRange(held->first, held->second);
}

std::optional<std::pair<qint64, qint64>> ValuePlot::heldSpan() const
{
    // Widens to the union of the values' spans: 100 to 500 and 300 to 900 give 100 to 900. Values
    // without samples are passed over, and it stays empty if none has any.
    std::optional<std::pair<qint64, qint64>> held;
    for (const Plotted &plotted : m_plotted) {
        if (const auto span = m_history.span(plotted.ident))
            held = held
                       ? std::pair(qMin(held->first, span->first), qMax(held->second, span->second))
                       : *span;
    }
    return held;
}

bool ValuePlot::isDocked() const
{
    return m_dockButton->isChecked();
}

void ValuePlot::setDocked(bool docked)
{
    // Blocked so that telling the plot where it is does not send dockRequested again.
    const QSignalBlocker quiet(m_dockButton);
    m_dockButton->setChecked(docked);
}

QList<QLineSeries *> ValuePlot::runsOf(const QString &ident) const
{
    for (const Plotted &plotted : m_plotted) {
        if (plotted.ident == ident)
            return QList<QLineSeries *>{plotted.line} + plotted.laterRuns;
    }
    return {};
}

// The usual spacing is the median, so a few long pauses barely affect it. Points at 0, 1, 2, 3 and
// 30 s have spacings of 1, 1, 1 and 27 s, with a median of 1 s; with a small bucket the limit is 5
// s, and the last point starts a second run. No points give no runs.
QList<QList<QPointF>> ValuePlot::splitAtGaps(const QList<QPointF> &points, qint64 bucket)
{
    QList<double> spacings;
    for (qsizetype i = 1; i < points.size(); ++i) {
        // Points at the same time say nothing about the sampling period and would pull the median
        // towards zero.
        if (const double spacing = points[i].x() - points[i - 1].x(); spacing > 0)
            spacings.append(spacing);
    }
    double usual = 0;
    if (!spacings.isEmpty()) {
        const auto middle = spacings.begin() + spacings.size() / 2;
        // Reorders the spacings only as far as the median needs; for an even count it is the upper
        // of the middle two.
        std::nth_element(spacings.begin(), middle, spacings.end());
        usual = *middle;
    }
    const double pause = qMax(GapPeriods * usual, 2.0 * double(bucket));
    QList<QList<QPointF>> runs;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i == 0 || points[i].x() - points[i - 1].x() > pause)
            runs.append(QList<QPointF>());
        runs.last().append(points[i]);
    }
    return runs;
}

// Reuses the series already there and only adds or deletes the difference. With three runs and
// four later series, two are deleted and the other two refilled. The first line is never deleted
// here, since the legend entry and the click connection hang on it.
void ValuePlot::drawRuns(Plotted &plotted, const QList<QList<QPointF>> &runs)
{
    // value(0) gives an empty list when there are no runs, which clears the line.
    plotted.line->replace(runs.value(0));
    const qsizetype later = qMax<qsizetype>(0, runs.size() - 1);
    while (plotted.laterRuns.size() > later) {
        QLineSeries *run = plotted.laterRuns.takeLast();
        m_chart->removeSeries(run);
        delete run;
    }
    while (plotted.laterRuns.size() < later) {
        auto *run = new QLineSeries(m_chart);
        m_chart->addSeries(run);
        run->attachAxis(m_timeAxis);
        run->attachAxis(plotted.axis);
        for (QLegendMarker *marker : m_chart->legend()->markers(run))
            marker->setVisible(false); // the first run stands for the value
        plotted.laterRuns.append(run);
    }
    for (qsizetype i = 0; i < later; ++i) {
        QLineSeries *run = plotted.laterRuns[i];
        // Pen and visibility are copied on every redraw, so a value's runs look like one line and
        // a legend click reaches them all.
        run->setPen(plotted.line->pen());
        run->setVisible(plotted.line->isVisible());
        run->replace(runs[i + 1]);
    }
}

void ValuePlot::redraw()
{
    if (m_live) {
        // A history shorter than the span fills the view, growing to the span.
        const auto held = heldSpan();
        // Without samples the range is the ten seconds up to time zero. With two minutes of
        // history and a span of fifteen, first lies later than m_to - m_span, so two minutes are
        // shown.
        m_to = held ? held->second : 0;
        const qint64 first = held ? held->first : m_to;
        m_from = qMax(m_to - m_span, qMin(first, m_to - MinimumLiveSpan));
    }
    // The plot area may have no width before the first layout; the lower bound avoids dividing by
    // zero.
    const double pixels = qMax(100.0, m_chart->plotArea().width());
    // Fifteen minutes on 900 pixels give buckets of 900000 * 4 / 900 = 4000 ms.
    const qint64 bucket = qMax<qint64>(1, qint64(double(m_to - m_from) * PixelsPerBucket / pixels));

    struct Extent
    {
        // Starts inverted, so the first sample sets both ends, and an axis whose values have no
        // samples in range is recognised by low > high and keeps its old range.
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
    };
    QHash<QValueAxis *, Extent> extents;
    for (Plotted &plotted : m_plotted) {
        // A bucket beyond each end, so that the line runs on to the edges.
        const QList<ValueHistory::Sample> samples =
            m_history.envelope(plotted.ident, m_from - bucket, m_to + bucket, bucket);
        QList<QPointF> points;
        points.reserve(samples.size());
        Extent &extent = extents[plotted.axis];
        for (const ValueHistory::Sample &sample : samples) {
            points.append(QPointF(double(sample.time), sample.value));
            extent.low = qMin(extent.low, sample.value);
            extent.high = qMax(extent.high, sample.value);
        }
        drawRuns(plotted, splitAtGaps(points, bucket));
    }
    for (auto it = extents.begin(); it != extents.end(); ++it) {
        if (it->low > it->high)
            continue;
        // Values from 10 to 90 get a margin of 4 and a range of 6 to 94, which applyNiceNumbers
        // then rounds. A flat line has no height to take a share of, so it gets 1 on either side.
        const double margin = it->high > it->low ? (it->high - it->low) * 0.05 : 1.0;
        // Values that never go below zero (a speed, a level) keep zero as the floor.
        const double floor = it->low >= 0 ? qMax(0.0, it->low - margin) : it->low - margin;
        it.key()->setRange(floor, it->high + margin);
        it.key()->applyNiceNumbers();
    }
    m_timeAxis->setFormat(m_to - m_from > 86'400'000 ? QStringLiteral("dd.MM hh:mm")
                                                     : QStringLiteral("hh:mm:ss"));
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(m_from),
                         QDateTime::fromMSecsSinceEpoch(m_to));
    // Also noted after redraws the user caused, so the timer does not repeat them for the same
    // samples.
    m_drawnRevision = m_history.revision();
    m_sinceRedraw.restart();
}

void ValuePlot::redrawIfDue()
{
    // A hidden plot skips its redraws but keeps the old revision, so it catches up on a tick after
    // it is shown again.
    if (!isVisible() || m_plotted.isEmpty() || m_history.revision() == m_drawnRevision)
        return;
    // Live, new samples move the line by two pixels every so often: no sooner is it drawn
    // again (within a quarter of a second and three seconds; a day's plot moves a pixel in
    // about a minute and a half).
    const double pixels = qMax(100.0, m_chart->plotArea().width());
    // Fifteen minutes on 900 pixels give 2 * 900000 / 900 = 2000 ms between redraws.
    const qint64 due = std::clamp<qint64>(qint64(2 * double(m_span) / pixels), 250, 3000);
    if (m_sinceRedraw.elapsed() >= due)
        redraw();
}

bool ValuePlot::saveImage(const QString &path, QString *error)
{
    QByteArray png;
    QBuffer buffer(&png);
    // The image is encoded in memory first, so a failure here leaves the file at `path` untouched.
    if (!buffer.open(QIODevice::WriteOnly) || !m_view->grab().save(&buffer, "PNG")) {
        *error = QStringLiteral("the image could not be made");
        return false;
    }
    return SafeFile::write(path, png, error);
}

bool ValuePlot::saveSamples(const QString &path, QString *error) const
{
    QList<SampleColumn> columns;
    for (const Plotted &plotted : m_plotted)
        columns.append({plotted.ident, plotted.line->name()});
    // The samples come from the history for the range shown, not from the thinned points on the
    // chart; values hidden by a legend click are included.
    return SafeFile::write(path, samplesAsCsv(m_history, columns, m_from, m_to), error);
}

void ValuePlot::askSave(FileDialogs::SaveKind kind)
{
    const bool image = kind == FileDialogs::SaveKind::Image;
    const QString name = QStringLiteral("plot-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                         (image ? QStringLiteral(".png") : QStringLiteral(".csv"));
    const QString path = FileDialogs::askSave(this, kind, name, m_language);
    if (path.isEmpty())
        return;
    QString error;
    const bool saved = image ? saveImage(path, &error) : saveSamples(path, &error);
    // The reason is appended after arg(), so a percent sign in it is not taken for a placeholder.
    m_status->setText(saved ? translate(m_language, QStringLiteral("PlotSaved")).arg(path)
                            : translate(m_language, QStringLiteral("PlotNotSaved")).arg(path) +
                                  QStringLiteral(": ") + error);
}
