/*
 * Sizes, places and paints the elements of a page. Wanted heights travel up and geometry travels
 * down: fullHeight adds up what children need, updateHeight climbs from a changed element to the
 * page, and relayout places the children inside their container. Children sit in a body panel
 * within Section or Column, so the enclosing element is two parents up. New values are stored at
 * once, but their painting waits for one shared pacer that serves all elements together.
 */
#include "ui/Elements.h"

#include "i18n/Dictionary.h"
#include "ui/ElementHost.h"
#include "ui/ElementIndex.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/RowSplit.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

Element *asElement(QObject *object)
{
    // The cast gives null for a null pointer as well as for other objects, so callers may pass a
    // parent that is missing.
    return qobject_cast<Element *>(object);
}

namespace {

// A plain panel inside an element that holds its children.
QWidget *bodyPanel(QWidget *owner)
{
    auto *panel = new QWidget(owner);
    panel->setObjectName(QStringLiteral("Body"));
    return panel;
}

} // namespace

// --- Element -----------------------------------------------------------------------------

Element::Element(QWidget *parent, ElementHost &host)
    : QWidget(parent)
    , m_host(host)
{
    connect(&host.context(), &WindowContext::languageChanged, this, &Element::retranslate);
}

Element::~Element()
{
    // Without this the index would go on handing out a pointer to a destroyed element.
    ElementIndex::instance().remove(this, m_ident);
}

QString Element::translated(const QString &key) const
{
    return translate(m_host.context().language(), key);
}

void Element::addDictionaryLine(qint32 id, const QString &dict)
{
    m_lines.append({id, dict, 0});
}

bool Element::isChanged()
{
    // setValue keeps the incoming value in m_readValue, so this tells whether value() has moved
    // away from it since.
    return !value().sameAs(m_readValue);
}

void Element::setIdent(const QString &ident)
{
    // The index needs the old name to find the entry, so m_ident is replaced afterwards.
    ElementIndex::instance().rename(this, m_ident, ident);
    m_ident = ident;
}

void Element::setAutoHide(bool autoHide)
{
    m_autoHide = autoHide;
    resize(width(), fullHeight());
}

void Element::setCaption(const QString &caption)
{
    // A decoder may name an item anew with every value (a pin reported as input and as
    // output): the new caption is drawn at the page's pace, with the values.
    if (caption == m_caption)
        return;
    // "Engine temperature|Temp." is kept as "Engine temperature". The second comparison is needed
    // because a caption with "|" differs from the stored one each time, even when its first part
    // is the same.
    const QString shown = caption.section(u'|', 0, 0);
    if (shown != m_caption) {
        m_caption = shown;
        scheduleRepaint();
    }
}

int Element::fullHeight() const
{
    // An element without a rule of its own asks for the height it has.
    return height();
}

void Element::setValue(const Variant &value)
{
    // A steady stream repeats most values: one that leaves the element as it was needs no paint.
    const bool repeated = value.identical(m_value) && value.identical(m_shownValue);
    // Overwritten after the comparison above, which needs the old values. The shown value is part
    // of it because hovering may have put the alternate one on display.
    m_value = value;
    m_readValue = value;
    m_shownValue = value;
    // Without auto-hide a new value leaves the height alone.
    if (m_autoHide && fullHeight() != height())
        updateHeight();
    // A repeated value still joins the round, so that its time is noted, but asks for no painting.
    scheduleRepaint(!repeated);
}

namespace {

// Values may change a hundred times a second; the page is redrawn at a pace a reader follows
// (five times a second, as a meter's display), every element that changed meanwhile at once.
constexpr int RepaintEveryMs = 200;

// Gathers elements until the timer fires and then serves them all in one go.
class RepaintPacer : public QObject
{
public:
    explicit RepaintPacer(QObject *parent)
        : QObject(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(RepaintEveryMs);
        connect(&m_timer, &QTimer::timeout, this, &RepaintPacer::repaint);
    }

    void request(Element *element)
    {
        // Held by QPointer, which turns null if the element is destroyed before the round.
        m_pending.append(element);
        // The first request sets the time of the round; later ones join it, so a steady stream
        // cannot put it off.
        if (!m_timer.isActive())
            m_timer.start();
    }

private:
    void repaint()
    {
        // Taken out before the loop, so requests made during it go to the next round.
        const QList<QPointer<Element>> pending = std::exchange(m_pending, {});
        for (Element *element : pending) {
            if (element)
                element->repaintNow();
        }
    }

    QTimer m_timer;
    QList<QPointer<Element>> m_pending;
};

} // namespace

void Element::scheduleRepaint(bool paint)
{
    // Two separate flags: this one says painting is wanted, the other that the element is already
    // queued. A repeated value followed by a new one queues the element once and still gets it
    // painted.
    m_paintPending = m_paintPending || paint;
    if (m_repaintPending)
        return;
    m_repaintPending = true;
    // Created at the first request as a child of the application object, which has to exist by
    // then.
    static RepaintPacer *const pacer = new RepaintPacer(qApp);
    pacer->request(this);
}

void Element::repaintNow()
{
    m_repaintPending = false;
    // Noted even when the value was repeated and nothing is painted.
    m_shownAt = QDateTime::currentMSecsSinceEpoch();
    if (std::exchange(m_paintPending, false))
        update();
}

Variant Element::value()
{
    return m_value;
}

void Element::retranslateLines() {}

void Element::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    scheduleRepaint();
}

void Element::updateHeight()
{
    resize(width(), fullHeight());
    QWidget *container = parentWidget();
    if (!container)
        return;
    // The parent is the panel holding this element; the panel's parent is either another element
    // or the page.
    QWidget *outer = container->parentWidget();
    // The enclosing element takes its new height first and places its children further down, when
    // that height is known. For an item in a section, the item resizes, then the section, then the
    // page is asked for a layout, and last the section arranges its body.
    if (Element *element = asElement(outer))
        element->updateHeight();
    // The page around the outermost element re-runs its layout once things settle.
    if (outer && !asElement(outer))
        QCoreApplication::postEvent(outer, new QEvent(QEvent::LayoutRequest));
    else if (Element *element = asElement(outer))
        element->relayout();
}

void Element::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placing children resizes them in turn, so a new width works its way down through nested
    // containers.
    relayout();
}

// --- DisplayItem -----------------------------------------------------------------------------

DisplayItem::DisplayItem(QWidget *parent, ElementHost &host)
    : Element(parent, host)
{
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus); // a click picks the item the key P plots
    // The item fills its row with the panel's colour itself, so a new value repaints the item
    // alone rather than every widget beneath it as well.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The same 22 pixels that fullHeight reports for a visible item.
    resize(width(), 22);
    // Plain text, so that angle brackets in a caption are drawn as typed and not read as markup.
    m_captionText.setTextFormat(Qt::PlainText);
}

void DisplayItem::setUnitsKey(const QString &key)
{
    // The key is kept so that retranslate can look the units up in the new language.
    m_unitsKey = key;
    m_units = translated(key);
}

void DisplayItem::setUnits(const QString &units)
{
    if (units == m_units)
        return;
    m_units = units;
    update();
}

void DisplayItem::retranslate()
{
    // The identifier serves as the caption's dictionary key.
    setCaption(translated(m_ident));
    m_units = translated(m_unitsKey);
    update();
}

int DisplayItem::fullHeight() const
{
    // Height 0 also hides the item, since Section and Column make children of no height invisible.
    return m_autoHide && m_value.isEmpty() ? 0 : 22;
}

QString DisplayItem::paintedValue() const
{
    // Judged by the real value, so an item without one says so even while its alternate value is
    // shown.
    if (m_value.isEmptyOrNull())
        return translated(QStringLiteral("Nodata"));
    const QString text = m_shownValue.toString();
    // A caption that names its units in brackets ("Mileage [km]", "Engine running time [h]") is
    // not followed by them again, whatever form of the units the item has ("hour").
    const bool unitsInCaption = m_caption.endsWith(u']') && m_caption.contains(u" [");
    // A value of 12 with units "km" reads "12 km", but just "12" under the caption "Mileage [km]".
    return m_units.isEmpty() || unitsInCaption ? text : text + u' ' + m_units;
}

void DisplayItem::setValue(const Variant &value)
{
    Element::setValue(value);
    // A repeated value schedules no painting in the base method, yet the stale look has to go, so
    // it is asked for here.
    if (std::exchange(m_stale, false))
        scheduleRepaint();
}

void DisplayItem::setStale(bool stale)
{
    // An item without a value cannot go stale; it already shows that there is no data.
    stale = stale && !m_value.isEmptyOrNull();
    if (stale != m_stale) {
        m_stale = stale;
        update();
    }
}

int DisplayItem::captionAdvance() const
{
    // Measured again when the caption differs from the one measured or the width was reset to -1.
    // The static text is prepared at the same time, so painting an unchanged caption needs no new
    // text layout.
    if (m_captionAdvance < 0 || m_measuredCaption != m_caption) {
        m_measuredCaption = m_caption;
        m_captionAdvance = fontMetrics().horizontalAdvance(m_caption);
        m_captionText.setText(m_caption);
        m_captionText.prepare(QTransform(), font());
    }
    return m_captionAdvance;
}

void DisplayItem::changeEvent(QEvent *event)
{
    // The caption stays the same when the font changes, so the comparison in captionAdvance would
    // not notice.
    if (event->type() == QEvent::FontChange)
        m_captionAdvance = -1;
    Element::changeEvent(event);
}

DisplayItem::PaintedRow DisplayItem::paintedRow(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString value = paintedValue();
    const int captionWidth = captionAdvance();
    const int valueWidth = metrics.horizontalAdvance(value);
    // Divides the width between caption and value from what each would like to have.
    const RowSplit split = splitRow(width, captionWidth, valueWidth);
    // Only what lacks room is elided: the rounded advance can fall short of the exact width.
    const auto fitted = [&metrics](const QString &text, int room, int needed) {
        return room >= needed ? text : metrics.elidedText(text, Qt::ElideRight, room);
    };
    const bool captionFits = split.captionWidth >= captionWidth;
    // An unshortened caption is returned as it is, which lets paintEvent tell by comparison
    // whether something was cut. The last field is where the dotted rule may begin.
    return {captionFits ? m_caption
                        : metrics.elidedText(m_caption, Qt::ElideRight, split.captionWidth),
            fitted(value, split.valueWidth, valueWidth), value, split.valueLeft,
            captionFits ? captionWidth : split.captionWidth};
}

void DisplayItem::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // An opaque widget is not erased by Qt beforehand, so the exposed area has to be filled before
    // anything is drawn.
    painter.fillRect(event->rect(), palette().window());
    const QFontMetrics metrics = fontMetrics();
    const PaintedRow row = paintedRow(width());
    // Whatever does not fit is on hover, in full; a stale value tells its age.
    QStringList tip;
    if (row.caption != m_caption || row.value != row.fullValue)
        tip.append(m_caption + QStringLiteral(": ") + row.fullValue);
    if (m_stale)
        tip.append(translated(QStringLiteral("mes_lastupdate"))
                       .arg(QLocale().toString(updatedAt().time(), QLocale::LongFormat)));
    // Setting a tooltip sends a change event, so it is done for a new text and not at each paint.
    if (const QString text = Form::plainToolTip(tip.join(u'\n')); text != toolTip())
        setToolTip(text);

    const int top = 3;
    // Static text is placed by its top edge and ordinary text by its baseline; both numbers put it
    // on the same line.
    const int baseline = top + metrics.ascent();
    painter.setPen(palette().color(QPalette::WindowText));
    if (row.caption == m_caption)
        painter.drawStaticText(0, top, m_captionText);
    else
        painter.drawText(0, baseline, row.caption);
    // Grey for a missing or stale value, otherwise the item's own colour if it has one, and green
    // by default.
    const QColor valueColor = m_value.isEmptyOrNull() || m_stale
                                  ? QColor(ElementGrey)
                                  : (m_color.isValid() ? m_color : QColor(ElementGreen));
    painter.setPen(Theme::legible(valueColor, Theme::current().panel));
    if (m_stale) {
        QFont dimmed = painter.font();
        dimmed.setItalic(true);
        painter.setFont(dimmed);
    }
    painter.drawText(row.valueLeft, baseline, row.value);
    painter.setFont(font());

    // The dotted rule from the caption to the right edge: a dot on every third pixel, filled
    // from a pattern (a dashed pen is stroked dash by dash).
    static const QBrush dots = [] {
        QImage pattern(3, 1, QImage::Format_ARGB32_Premultiplied);
        pattern.fill(Qt::transparent);
        pattern.setPixelColor(0, 0, QColor(ElementGrey));
        return QBrush(pattern);
    }();
    // Rounded up to a multiple of 3, where the pattern has its dot: a caption 50 pixels wide
    // starts the rule at 51. The dots of different rows therefore stand in line.
    const int start = (row.captionWidth + 2) / 3 * 3;
    if (start < width())
        painter.fillRect(QRect(start, height() - 1, width() - start, 1), dots);
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so right and bottom
        // are drawn in to keep it visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void DisplayItem::enterEvent(QEnterEvent *)
{
    if (!m_alternate.toString().isEmpty()) {
        // Just the shown value is swapped; m_value stays, and the next setValue puts the new value
        // on display even under the pointer.
        m_shownValue = m_alternate;
        update();
    }
}

void DisplayItem::leaveEvent(QEvent *)
{
    // Painted again only if the texts differ, so leaving an item without an alternate value costs
    // nothing.
    if (m_shownValue.toString() != m_value.toString()) {
        m_shownValue = m_value;
        update();
    }
}

void DisplayItem::mouseDoubleClickEvent(QMouseEvent *)
{
    // The real value without units is copied, even if hovering shows the alternate one.
    const QString text = m_value.toString();
    QApplication::clipboard()->setText(text);
    m_host.context().showHint(HintKind::Notice, translated(QStringLiteral("mes_copyclipboard")) +
                                                    QStringLiteral(" \"") + text + u'"');
}

void DisplayItem::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const QString key =
        m_host.isPlotted(m_ident) ? QStringLiteral("PlotRemove") : QStringLiteral("PlotAdd");
    menu.addAction(translated(key), this, [this] { m_host.togglePlot(m_ident); });
    menu.exec(event->globalPos());
}

void DisplayItem::keyPressEvent(QKeyEvent *event)
{
    // P counts alone or with the keypad flag; combinations such as Ctrl+P go on to the base class.
    if (event->key() == Qt::Key_P && !(event->modifiers() & ~Qt::KeypadModifier)) {
        m_host.togglePlot(m_ident);
        return;
    }
    Element::keyPressEvent(event);
}

// --- Section --------------------------------------------------------------------------

Section::Section(QWidget *parent, ElementHost &host)
    : Element(parent, host)
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("Header"));
    m_icon = new QLabel(m_header);
    m_icon->setGeometry(4, 4, 16, 16);
    m_icon->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so the icon's presses are caught in eventFilter.
    m_icon->installEventFilter(this);
    m_label = new QLabel(m_header);
    m_label->setTextFormat(Qt::PlainText);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_separator = new QWidget(m_header);
    m_separator->setAutoFillBackground(true);
    QPalette rule = m_separator->palette();
    rule.setColor(QPalette::Window, QColor(ElementSilver));
    m_separator->setPalette(rule);
    m_body = bodyPanel(this);
    // These two come last: setCaption runs relayout, which uses the header, label, rule and body
    // made above.
    setIcon(QString());
    setCaption(QString());
}

void Section::setCaption(const QString &caption)
{
    // Kept whole, including a short form after "|", because fitCaption chooses between the forms
    // by width.
    m_caption = caption;
    m_header->setVisible(!caption.isEmpty());
    relayout();
}

void Section::setCaptionKey(const QString &key)
{
    m_captionKey = key;
    setCaption(translated(key));
}

void Section::retranslate()
{
    // A caption given directly has no key and stays as it is.
    if (!m_captionKey.isEmpty())
        setCaption(translated(m_captionKey));
}

QString Section::shownCaption() const
{
    // The text as fitted, which may be the short form or end in an ellipsis.
    return m_label->text();
}

void Section::setIcon(const QString &name)
{
    m_icon->setPixmap(Icons::pixmap(name.isEmpty() ? QStringLiteral("I_DEFAULT") : name, 16));
}

Section::Measure Section::measureBody() const
{
    // Plain elements are stacked, so their heights add up; columns stand side by side, so the
    // tallest counts. Two rows of 22 with columns of 66 and 44 give plain 44, columns 66 and count
    // 2.
    Measure measure;
    for (QObject *child : m_body->children()) {
        Element *element = asElement(child);
        if (!element)
            continue;
        const int h = element->fullHeight();
        if (element->kind() == ElementKind::Column) {
            measure.columns = qMax(measure.columns, h);
            ++measure.count;
        } else {
            measure.plain += h;
        }
    }
    return measure;
}

int Section::fullHeight() const
{
    const Measure measure = measureBody();
    // With auto-hide on, a section whose children all want no height disappears, header included.
    if (m_autoHide && measure.plain + measure.columns == 0)
        return 0;
    if (m_flipped)
        return headerHeight() + 8;
    // The 16 are 8 pixels above the body and 8 below, the same margins relayout leaves. The
    // example in measureBody comes to the header plus 126.
    return headerHeight() + measure.plain + measure.columns + 16;
}

void Section::setFlipped(bool flipped)
{
    m_flipped = flipped;
    // Folding shrinks at once, while unfolding grows at the end, after the other sections have
    // given up their room.
    if (flipped)
        updateHeight();
    // Among siblings marked single, opening one folds the others. Their calls pass true and so do
    // not enter this branch again.
    if (m_single && !flipped && parentWidget()) {
        for (QObject *sibling : parentWidget()->children()) {
            auto *section = qobject_cast<Section *>(sibling);
            if (section && section != this && section->m_single && !section->m_flipped)
                section->setFlipped(true);
        }
    }
    if (!flipped)
        updateHeight();
}

bool Section::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_icon && event->type() == QEvent::MouseButtonPress) {
        setFlipped(!m_flipped);
        // The press ends here and does not reach the label.
        return true;
    }
    return Element::eventFilter(watched, event);
}

void Section::fitCaption()
{
    // Sections relayout whenever an item shows or hides: measure only for a new width or text.
    if (m_fittedWidth == width() && m_fittedCaption == m_caption)
        return;
    m_fittedWidth = width();
    m_fittedCaption = m_caption;
    // The long caption while it fits, else the short one the caption offers after "|".
    const QString longCaption = m_caption.section(u'|', 0, 0);
    // Empty when the caption has no "|"; the long form is then shortened with an ellipsis instead.
    const QString shortCaption = m_caption.section(u'|', 1, 1);
    const QFontMetrics metrics = m_label->fontMetrics();
    // Not laid out yet (no width): the long caption, until there is a width to fit.
    const int room = width() > 0 ? qMax(0, width() - 28 - 16) : QWIDGETSIZE_MAX;
    // The room is the width less 28 for the icon and 16 at the right, so a section 200 wide leaves
    // 156 pixels.
    const bool fits = metrics.horizontalAdvance(longCaption) <= room;
    const QString shown = metrics.elidedText(
        fits || shortCaption.isEmpty() ? longCaption : shortCaption, Qt::ElideRight, room);
    if (m_label->text() != shown) {
        m_label->setText(shown);
        // relayout puts the rule after the label's width, so the label has to take the size of its
        // new text here.
        m_label->adjustSize();
        m_label->setToolTip(shown == longCaption ? QString() : Form::plainToolTip(longCaption));
    }
}

void Section::relayout()
{
    const int header = headerHeight();
    m_header->setGeometry(0, 0, width(), header);
    // Done before the rule is placed, since the rule starts 12 pixels after the fitted label: 28
    // to its left edge, its width, then the gap.
    fitCaption();
    m_label->move(28, 4);
    const int ruleLeft = m_label->width() + 40;
    m_separator->setGeometry(ruleLeft, 11, qMax(0, width() - ruleLeft), 1);
    m_body->setGeometry(0, header + 8, width() - 2, qMax(0, height() - header - 16));
    m_body->setVisible(!m_flipped);

    // Measured once for both kinds of children: the columns start below all plain elements,
    // wherever they stand among the children.
    const Measure measure = measureBody();
    int column = 0;
    int top = 0;
    // Columns are 24 pixels apart: a body 598 wide with two columns gives (598 - 24) / 2 = 287
    // each, the second starting at 311. Without columns the division is skipped.
    const int columnWidth =
        measure.count > 0 ? (m_body->width() - 24 * (measure.count - 1)) / measure.count : 0;
    for (QObject *child : m_body->children()) {
        Element *element = asElement(child);
        if (!element)
            continue;
        if (element->kind() == ElementKind::Column) {
            element->setGeometry(column * (columnWidth + 24), measure.plain, columnWidth,
                                 measure.columns);
            ++column;
            continue;
        }
        const int h = element->fullHeight();
        element->setGeometry(0, top, m_body->width() - 1, h);
        // An element that wants no height is hidden and leaves no gap.
        element->setVisible(h > 0);
        top += h;
    }
}

// --- Separator, Column ----------------------------------------------------------

Separator::Separator(QWidget *parent, ElementHost &host)
    : Element(parent, host)
{
    // The base class reports the present height, so these 8 pixels are what a section reserves.
    resize(width(), 8);
}

Column::Column(QWidget *parent, ElementHost &host)
    : Element(parent, host)
{
    m_body = bodyPanel(this);
}

int Column::fullHeight() const
{
    // The natural heights; what m_equalHeights adds on top is not counted here.
    int sum = 0;
    for (QObject *child : m_body->children()) {
        if (Element *element = asElement(child))
            sum += element->fullHeight();
    }
    return sum;
}

void Column::relayout()
{
    QList<Element *> children;
    for (QObject *child : m_body->children()) {
        if (Element *element = asElement(child))
            children.append(element);
    }
    QList<int> heights;
    int shown = 0;
    for (Element *child : children) {
        // Read once and used for both the sharing and the placing below.
        heights.append(child->fullHeight());
        if (heights.last() > 0)
            ++shown;
    }
    int share2 = 0;
    if (m_equalHeights && shown > 0) {
        // Three parents up: the panel holding this column, the element around that panel, and what
        // surrounds that element. If one is missing, the column's own height is shared out.
        const QWidget *page = parentWidget() && parentWidget()->parentWidget()
                                  ? parentWidget()->parentWidget()->parentWidget()
                                  : nullptr;
        const int avail = (page ? page->height() : height()) - 24;
        // Children taller than an even share keep their height, and the rest divide what remains.
        // With 600 available and heights 300, 50 and 40, the share is 200; the first keeps 300 and
        // the others get (600 - 300) / 2 = 150 each.
        const int share = avail / shown;
        int big = 0;
        int small = 0;
        for (int h : std::as_const(heights)) {
            if (h > share)
                big += h;
            else if (h > 0)
                ++small;
        }
        // With no small child there is nothing to stretch, and 0 leaves the natural heights in
        // force below.
        share2 = small > 0 ? (avail - big) / small : 0;
    }
    int top = 0;
    for (qsizetype i = 0; i < children.size(); ++i) {
        // A child gets at least its natural height, and one that wants none stays at 0 even when
        // heights are shared.
        const int h =
            heights[i] <= 0 ? 0 : (m_equalHeights ? qMax(heights[i], share2) : heights[i]);
        children[i]->setGeometry(0, top, width(), h);
        children[i]->setVisible(h > 0);
        top += h;
    }
    m_body->setGeometry(0, 0, width(), top);
    // resize comes back here through resizeEvent, so the height is compared first and a column
    // already at its height is left alone.
    if (height() != top)
        resize(width(), top);
}
