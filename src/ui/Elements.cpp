#include "ui/Elements.h"

#include "i18n/Dictionary.h"
#include "ui/ElementHost.h"
#include "ui/ElementIndex.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

TBaseClass *AsElement(QObject *object)
{
    return qobject_cast<TBaseClass *>(object);
}

namespace {

// A plain panel inside an element that holds its children.
QWidget *body(QWidget *owner)
{
    auto *panel = new QWidget(owner);
    panel->setObjectName(QStringLiteral("Body"));
    return panel;
}

int rounded(double value)
{
    return int(std::lround(value));
}

} // namespace

// --- TBaseClass -----------------------------------------------------------------------------

TBaseClass::TBaseClass(QWidget *parent, TElementHost &host)
    : QWidget(parent)
    , m_host(host)
{
}

TBaseClass::~TBaseClass()
{
    TElementIndex::Instance().Remove(this, FIdent);
}

QString TBaseClass::Tr(const QString &key) const
{
    return Translate(m_host.Language(), key);
}

void TBaseClass::AddDicItem(qint32 id, const QString &dict)
{
    FValues.append({id, dict, 0});
}

bool TBaseClass::Changed()
{
    return !GetValue().sameAs(FBackValue);
}

void TBaseClass::AssignIdent(const QString &ident)
{
    TElementIndex::Instance().Rename(this, FIdent, ident);
    FIdent = ident;
}

void TBaseClass::AssignAutoHide(bool autoHide)
{
    FAutoHide = autoHide;
    resize(width(), FullHeight());
}

void TBaseClass::AssignVisible(bool visible)
{
    FVisible = visible;
}

void TBaseClass::AssignCaption(const QString &caption)
{
    FCaption = caption.section(u'|', 0, 0);
}

int TBaseClass::FullHeight() const
{
    return height();
}

void TBaseClass::SetValue(const Variant &value)
{
    FValue = value;
    FBackValue = value;
    FShowValue = value;
    if (FAutoHide && FullHeight() != height())
        UpdateHeight();
    update();
}

Variant TBaseClass::GetValue()
{
    return FValue;
}

void TBaseClass::Init() {}

void TBaseClass::SetColor(const QColor &color)
{
    FColor = color;
}

void TBaseClass::UpdateHeight()
{
    resize(width(), FullHeight());
    QWidget *container = parentWidget();
    if (!container)
        return;
    QWidget *outer = container->parentWidget();
    if (TBaseClass *element = AsElement(outer))
        element->UpdateHeight();
    // The page around the outermost element re-runs its layout once things settle.
    if (outer && !AsElement(outer))
        QCoreApplication::postEvent(outer, new QEvent(QEvent::LayoutRequest));
    else if (TBaseClass *element = AsElement(outer))
        element->Relayout();
}

void TBaseClass::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

// --- TItemClass -----------------------------------------------------------------------------

TItemClass::TItemClass(QWidget *parent, TElementHost &host)
    : TBaseClass(parent, host)
{
    setMouseTracking(false);
    resize(width(), 22);
}

int TItemClass::FullHeight() const
{
    return FAutoHide && FValue.isEmpty() ? 0 : 22;
}

QString TItemClass::PaintedValue() const
{
    if (FValue.isEmptyOrNull())
        return Tr(QStringLiteral("Nodata"));
    const QString text = FShowValue.toString();
    return FUnits.isEmpty() ? text : text + u' ' + FUnits;
}

QString TItemClass::PaintedCaption(int width, int valueWidth) const
{
    // Only a right-aligned value that still leaves no room shortens the caption.
    const QFontMetrics metrics = fontMetrics();
    if (width >= metrics.horizontalAdvance(FCaption) + valueWidth + 12)
        return FCaption;
    const qsizetype blank = FCaption.indexOf(u' ');
    if (blank > 0) {
        const QString shortened = FCaption.left(blank) + QStringLiteral("..");
        if (width >= metrics.horizontalAdvance(shortened) + valueWidth + 12)
            return shortened;
    }
    return FCaption.left(1) + QStringLiteral("..");
}

void TItemClass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QString value = PaintedValue();
    const int w = width();
    const int half = w / 2;
    const int captionWidth = metrics.horizontalAdvance(FCaption);
    const int valueWidth = metrics.horizontalAdvance(value);
    int valueLeft;
    if (half >= captionWidth + 12 && half >= valueWidth)
        valueLeft = half;
    else if (w >= captionWidth + valueWidth + 12 && half >= valueWidth)
        valueLeft = captionWidth + 12;
    else
        valueLeft = w - valueWidth;
    const QString caption = PaintedCaption(w, valueWidth);
    setToolTip(caption == FCaption ? QString() : FCaption);

    const int baseline = 3 + metrics.ascent();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(0, baseline, caption);
    painter.setPen(FValue.isEmptyOrNull() ? QColor(ElementGrey)
                                          : (FColor.isValid() ? FColor : QColor(ElementGreen)));
    painter.drawText(valueLeft, baseline, value);

    // The dotted rule from the caption to the right edge.
    painter.setPen(QColor(ElementGrey));
    const int y = height() - 1;
    for (int x = metrics.horizontalAdvance(caption); x < w; ++x) {
        if (x % 3 == 0)
            painter.drawPoint(x, y);
    }
}

void TItemClass::enterEvent(QEnterEvent *)
{
    if (!FValueAlter.toString().isEmpty()) {
        FShowValue = FValueAlter;
        update();
    }
}

void TItemClass::leaveEvent(QEvent *)
{
    if (FShowValue.toString() != FValue.toString()) {
        FShowValue = FValue;
        update();
    }
}

void TItemClass::mouseDoubleClickEvent(QMouseEvent *)
{
    const QString text = FValue.toString();
    QApplication::clipboard()->setText(text);
    m_host.MainHintShow(2, Tr(QStringLiteral("mes_copyclipboard")) + QStringLiteral(" \"") + text +
                               u'"');
}

// --- TCaptionClass --------------------------------------------------------------------------

TCaptionClass::TCaptionClass(QWidget *parent, TElementHost &host)
    : TBaseClass(parent, host)
{
    FHeader = new QWidget(this);
    FHeader->setObjectName(QStringLiteral("Header"));
    FImage = new QLabel(FHeader);
    FImage->setGeometry(4, 4, 16, 16);
    FImage->setCursor(Qt::PointingHandCursor);
    FImage->installEventFilter(this);
    FLabel = new QLabel(FHeader);
    QFont bold = FLabel->font();
    bold.setBold(true);
    FLabel->setFont(bold);
    FSeparator = new QWidget(FHeader);
    FSeparator->setAutoFillBackground(true);
    QPalette rule = FSeparator->palette();
    rule.setColor(QPalette::Window, QColor(ElementSilver));
    FSeparator->setPalette(rule);
    FBody = body(this);
    AssignIcon(QString());
    AssignCaption(QString());
}

void TCaptionClass::AssignCaption(const QString &caption)
{
    FCaption = caption;
    FLabel->setText(caption.section(u'|', 0, 0));
    FLabel->adjustSize();
    FHeader->setVisible(!caption.isEmpty());
    Relayout();
}

void TCaptionClass::AssignIcon(const QString &name)
{
    FImage->setPixmap(Icons::Pixmap(name.isEmpty() ? QStringLiteral("I_DEFAULT") : name, 16));
}

TCaptionClass::Measure TCaptionClass::MeasureBody() const
{
    Measure measure;
    for (QObject *child : FBody->children()) {
        TBaseClass *element = AsElement(child);
        if (!element)
            continue;
        const int h = element->FullHeight();
        if (element->Kind() == TElementKind::Column) {
            measure.columns = qMax(measure.columns, h);
            ++measure.count;
        } else {
            measure.plain += h;
        }
    }
    return measure;
}

int TCaptionClass::FullHeight() const
{
    const Measure measure = MeasureBody();
    if (FAutoHide && measure.plain + measure.columns == 0)
        return 0;
    if (FFlipped)
        return HeaderHeight() + 8;
    return HeaderHeight() + measure.plain + measure.columns + 16;
}

void TCaptionClass::AssignFlipped(bool flipped)
{
    FFlipped = flipped;
    if (flipped)
        UpdateHeight();
    if (FSingle && !flipped && parentWidget()) {
        for (QObject *sibling : parentWidget()->children()) {
            auto *section = qobject_cast<TCaptionClass *>(sibling);
            if (section && section != this && section->FSingle && !section->FFlipped)
                section->AssignFlipped(true);
        }
    }
    if (!flipped)
        UpdateHeight();
}

bool TCaptionClass::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FImage && event->type() == QEvent::MouseButtonPress) {
        AssignFlipped(!FFlipped);
        return true;
    }
    return TBaseClass::eventFilter(watched, event);
}

void TCaptionClass::Relayout()
{
    const int header = HeaderHeight();
    FHeader->setGeometry(0, 0, width(), header);
    FLabel->move(28, 4);
    const int ruleLeft = FLabel->width() + 40;
    FSeparator->setGeometry(ruleLeft, 11, qMax(0, width() - ruleLeft), 1);
    FBody->setGeometry(0, header + 8, width() - 2, qMax(0, height() - header - 16));
    FBody->setVisible(!FFlipped);

    const Measure measure = MeasureBody();
    int column = 0;
    int top = 0;
    const int columnWidth =
        measure.count > 0 ? (FBody->width() - 24 * (measure.count - 1)) / measure.count : 0;
    for (QObject *child : FBody->children()) {
        TBaseClass *element = AsElement(child);
        if (!element)
            continue;
        if (element->Kind() == TElementKind::Column) {
            element->setGeometry(column * (columnWidth + 24), measure.plain, columnWidth,
                                 measure.columns);
            ++column;
            continue;
        }
        const int h = element->FullHeight();
        element->setGeometry(0, top, FBody->width() - 1, h);
        element->setVisible(h > 0);
        top += h;
    }
}

// --- TSeparatorClass, TColumnClass ----------------------------------------------------------

TSeparatorClass::TSeparatorClass(QWidget *parent, TElementHost &host)
    : TBaseClass(parent, host)
{
    resize(width(), 8);
}

TColumnClass::TColumnClass(QWidget *parent, TElementHost &host)
    : TBaseClass(parent, host)
{
    FBody = body(this);
}

int TColumnClass::FullHeight() const
{
    int sum = 0;
    for (QObject *child : FBody->children()) {
        if (TBaseClass *element = AsElement(child))
            sum += element->FullHeight();
    }
    return sum;
}

void TColumnClass::Relayout()
{
    QList<TBaseClass *> children;
    for (QObject *child : FBody->children()) {
        if (TBaseClass *element = AsElement(child))
            children.append(element);
    }
    QList<int> heights;
    int shown = 0;
    for (TBaseClass *child : children) {
        heights.append(child->FullHeight());
        if (heights.last() > 0)
            ++shown;
    }
    int share2 = 0;
    if (FEquil && shown > 0) {
        const QWidget *page = parentWidget() && parentWidget()->parentWidget()
                                  ? parentWidget()->parentWidget()->parentWidget()
                                  : nullptr;
        const int avail = (page ? page->height() : height()) - 24;
        const int share = avail / shown;
        int big = 0;
        int small = 0;
        for (int h : std::as_const(heights)) {
            if (h > share)
                big += h;
            else if (h > 0)
                ++small;
        }
        share2 = small > 0 ? (avail - big) / small : 0;
    }
    int top = 0;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const int h = heights[i] <= 0 ? 0 : (FEquil ? qMax(heights[i], share2) : heights[i]);
        children[i]->setGeometry(0, top, width(), h);
        children[i]->setVisible(h > 0);
        top += h;
    }
    FBody->setGeometry(0, 0, width(), top);
    if (height() != top)
        resize(width(), top);
}
