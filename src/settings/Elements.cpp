/*
 * Widgets from which value and settings pages are built: painted value rows, folding sections,
 * columns, setting editors and a strip of tabs. Sizes are worked out by hand: FullHeight() asks
 * the children how much room they need, UpdateHeight() carries a change outwards to the page, and
 * Relayout() places the children again. SetValue() stores a value together with the reference that
 * Changed() compares against. Editors check their text as it changes and report to the shared
 * Host, which also supplies the language and shows hints.
 */
#include "settings/Elements.h"

#include "i18n/Dictionary.h"
#include "monitor/ElementIndex.h"
#include "settings/ElementHost.h"
#include "shell/Icons.h"
#include "shell/Theme.h"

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

// One host serves all elements. It may be null, so every use below tests it first.
TElementHost *TBaseClass::Host = nullptr;

TBaseClass *AsElement(QObject *object)
{
    return qobject_cast<TBaseClass *>(object);
}

// Kind() decides, not the class: a button is a TControlClass too but holds no setting, so it gives
// null. The static_cast relies on the four listed kinds being used by TControlClass descendants
// alone.
TControlClass *AsSettingEditor(QObject *object)
{
    TBaseClass *element = AsElement(object);
    if (!element)
        return nullptr;
    switch (element->Kind()) {
    case TElementKind::String:
    case TElementKind::Integer:
    case TElementKind::Flag:
    case TElementKind::List:
        return static_cast<TControlClass *>(element);
    default:
        return nullptr;
    }
}

namespace {

// A plain panel inside an element that holds its children.
QWidget *body(QWidget *owner)
{
    // Sections and columns look for their children in this panel, so an element parented to the
    // section itself would be neither measured nor placed. UpdateHeight() also counts on this
    // extra level when it climbs two parents at a time.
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

TBaseClass::TBaseClass(QWidget *parent)
    : QWidget(parent)
{
}

TBaseClass::~TBaseClass()
{
    // Takes the element out of the index under its present name, so that no entry is left pointing
    // to a destroyed widget.
    TElementIndex::Instance().Remove(this, FIdent);
}

QString TBaseClass::Tr(const QString &key)
{
    return Translate(Host ? Host->Language() : 0, key);
}

// The order of the calls matters: TListClass uses the position in FValues as the row of its combo
// box. `dict` is a dictionary key, translated only in TListClass::Init().
void TBaseClass::AddDicItem(qint32 id, const QString &dict)
{
    FValues.append({id, dict, 0});
}

// Compares with the value last passed to SetValue(), so setting a value also makes the element
// count as unchanged.
bool TBaseClass::Changed()
{
    return !GetValue().sameAs(FBackValue);
}

void TBaseClass::AssignIdent(const QString &ident)
{
    // The index needs the old name to find the entry, so this comes before FIdent is overwritten.
    TElementIndex::Instance().Rename(this, FIdent, ident);
    FIdent = ident;
}

void TBaseClass::AssignAutoHide(bool autoHide)
{
    FAutoHide = autoHide;
    // The flag alone can change the height: a value row with no value drops from 22 pixels to 0.
    resize(width(), FullHeight());
}

void TBaseClass::AssignVisible(bool visible)
{
    FVisible = visible;
}

void TBaseClass::AssignCaption(const QString &caption)
{
    // Keeps the part before the first bar: "Power|extra" becomes "Power".
    FCaption = caption.section(u'|', 0, 0);
}

// An element without a height rule of its own simply keeps the height it has.
int TBaseClass::FullHeight() const
{
    return height();
}

// Sets three copies: FValue is the value itself, FBackValue the reference for Changed(), and
// FShowValue the one painted, which TItemClass exchanges while the mouse is over it. The
// surroundings are laid out again only when auto-hide really changes the height.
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

// Resizes this element and then works outwards. The parent is the body panel and its parent the
// element that owns it, so a row in a section goes row, Body, section, Body or page. The recursion
// reaches the outermost element first; on the way back each owner places its children again.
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

TItemClass::TItemClass(QWidget *parent)
    : TBaseClass(parent)
{
    setMouseTracking(false);
    resize(width(), 22);
}

// Zero means hidden: the owning section or column hides a child that needs no height. A value that
// passes isEmptyOrNull() but not isEmpty() keeps its row and is painted as having no data.
int TItemClass::FullHeight() const
{
    return FAutoHide && FValue.isEmpty() ? 0 : 22;
}

// The test looks at FValue while the text comes from FShowValue, so an element without data shows
// the no-data text even when an alternative value is on display.
QString TItemClass::PaintedValue() const
{
    if (FValue.isEmptyOrNull())
        return Tr(QStringLiteral("Nodata"));
    const QString text = FShowValue.toString();
    return FUnits.isEmpty() ? text : text + u' ' + FUnits;
}

// Tries the whole caption, then its first word, then its first letter, keeping 12 pixels free
// before the value. "Battery voltage" becomes "Battery.." and at last "B..".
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
    // The value starts at the middle if both parts fit their halves, else right after the caption,
    // else it is aligned to the right edge. At width 200 with a value 60 wide, a caption of 80
    // puts it at 100, one of 110 at 122, and one of 160 at 140, where the caption has to be
    // shortened.
    int valueLeft;
    if (half >= captionWidth + 12 && half >= valueWidth)
        valueLeft = half;
    else if (w >= captionWidth + valueWidth + 12 && half >= valueWidth)
        valueLeft = captionWidth + 12;
    else
        valueLeft = w - valueWidth;
    const QString caption = PaintedCaption(w, valueWidth);
    // A shortened caption can still be read in full in the tooltip; a complete one needs none.
    setToolTip(caption == FCaption ? QString() : FCaption);

    const int baseline = 3 + metrics.ascent();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(0, baseline, caption);
    // Grey stands for no data; otherwise the element's own colour is used if one was set, and
    // green if not.
    painter.setPen(FValue.isEmptyOrNull() ? QColor(ElementGrey)
                                          : (FColor.isValid() ? FColor : QColor(ElementGreen)));
    painter.drawText(valueLeft, baseline, value);

    // The dotted rule from the caption to the right edge.
    painter.setPen(QColor(ElementGrey));
    const int y = height() - 1;
    // Dots sit at multiples of 3 from the widget's left edge, not from the end of the caption, so
    // the rules of rows below one another line up.
    for (int x = metrics.horizontalAdvance(caption); x < w; ++x) {
        if (x % 3 == 0)
            painter.drawPoint(x, y);
    }
}

// Only the painted copy is exchanged, so hovering affects neither Changed() nor what a double
// click copies. leaveEvent() puts the real value back.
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

// Copies the real value without its units, even while the alternative one is shown.
void TItemClass::mouseDoubleClickEvent(QMouseEvent *)
{
    const QString text = FValue.toString();
    QApplication::clipboard()->setText(text);
    if (Host)
        Host->MainHintShow(2, Tr(QStringLiteral("mes_copyclipboard")) + QStringLiteral(" \"") +
                                  text + u'"');
}

// --- TCaptionClass --------------------------------------------------------------------------

TCaptionClass::TCaptionClass(QWidget *parent)
    : TBaseClass(parent)
{
    FHeader = new QWidget(this);
    FHeader->setObjectName(QStringLiteral("Header"));
    FImage = new QLabel(FHeader);
    FImage->setGeometry(4, 4, 16, 16);
    FImage->setCursor(Qt::PointingHandCursor);
    // The icon is a plain label; its clicks reach the section through eventFilter().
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
    // These calls come last because AssignCaption() ends in Relayout(), which uses the header,
    // label, rule and body created above.
    AssignIcon(QString());
    AssignCaption(QString());
}

// Unlike the base class this keeps the whole text in FCaption and cuts it at the bar only for the
// label. The label takes its new size before Relayout(), because the rule beside it starts at the
// label's width plus 40.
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

// Plain children are stacked, so their heights add up; columns stand side by side, so only the
// tallest counts. Rows of 22 and 22 with columns of 100 and 80 give plain 44, columns 100 and
// count 2.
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

// The 16 pixels are the gaps of 8 above and below the body that Relayout() leaves. A folded
// section keeps its header and 8 pixels; an auto-hide section whose children need no height
// vanishes altogether, folded or not.
int TCaptionClass::FullHeight() const
{
    const Measure measure = MeasureBody();
    if (FAutoHide && measure.plain + measure.columns == 0)
        return 0;
    if (FFlipped)
        return HeaderHeight() + 8;
    return HeaderHeight() + measure.plain + measure.columns + 16;
}

// Folding shrinks this section at once. Opening first folds the other open FSingle sections beside
// it and only then grows this one, so the page does not have to hold two open ones in between. The
// inner calls pass true and therefore never start another round.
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
        // The press is used up here and does not go on to the label.
        return true;
    }
    return TBaseClass::eventFilter(watched, event);
}

// Stacks the plain children from the top and puts all columns in one row beneath them, whatever
// the order in which the two kinds were added.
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
    // Columns share the width with gaps of 24 between them: a body 500 wide with two columns gives
    // each 238, the second starting at 262. Without columns the division by zero is avoided.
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

TSeparatorClass::TSeparatorClass(QWidget *parent)
    : TBaseClass(parent)
{
    resize(width(), 8);
}

TColumnClass::TColumnClass(QWidget *parent)
    : TBaseClass(parent)
{
    FBody = body(this);
}

// Sums what the children need by themselves; the stretching done by FEquil in Relayout() is not
// part of it.
int TColumnClass::FullHeight() const
{
    int sum = 0;
    for (QObject *child : FBody->children()) {
        if (TBaseClass *element = AsElement(child))
            sum += element->FullHeight();
    }
    return sum;
}

// Stacks the children and hides those without height. With FEquil the smaller ones are stretched
// to fill the page, while children taller than an even share keep their height.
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
        // The page is three levels up: the column's body panel, the section that owns it, and the
        // page around that. If the chain is shorter, the column's own height is used.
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
        // Splits what the tall children leave among the small ones. With 600 available and heights
        // 300, 50 and 80, the even share is 200, so 300 is left for two and each gets 150.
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
    // The resize leads back here through resizeEvent(); the test ends that once the height matches
    // the sum.
    if (height() != top)
        resize(width(), top);
}

// --- Setting editors ------------------------------------------------------------------------

TControlClass::TControlClass(QWidget *parent)
    : TBaseClass(parent)
{
    // The base class makes only the two labels. Each descendant creates its own editor and hands
    // it to AttachEditor().
    FCLabel = new QLabel(this);
    FCLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FULabel = new QLabel(this);
    ColorLabels(QColor(ElementGreen));
    resize(width(), 23);
}

// FControl has to be set before Relayout(), which returns at once without it. The event filter
// lets the base class watch for use of an editor that has no value yet.
void TControlClass::AttachEditor(QWidget *editor)
{
    FControl = editor;
    editor->installEventFilter(this);
    Relayout();
}

void TControlClass::AssignCaption(const QString &caption)
{
    FCaption = caption;
    FCLabel->setText(caption);
    Relayout();
}

void TControlClass::AssignUnits(const QString &units)
{
    FUnits = units;
    FULabel->setText(units);
    Relayout();
}

void TControlClass::SetValue(const Variant &value)
{
    TBaseClass::SetValue(value);
    FValue = value;
    // Marks the setting as having a value: eventFilter() then stops holding back the editor and
    // Colorize() leaves the labels alone.
    FIsSet = true;
}

// SetValue() sets FIsSet, so it is reset only afterwards. As the blocked signals keep Validate()
// from running, an error shown earlier for this setting is withdrawn here by hand.
void TControlClass::ClearValue()
{
    const QSignalBlocker quiet(FControl); // no validation of the emptied text
    SetValue(Variant());
    FIsSet = false;
    if (Host)
        Host->SettingsError(FSetting, QString());
}

void TControlClass::SetSetting(qint32 number)
{
    FSetting = number;
}

// Red labels point out a setting that has no value or whose value was cleared.
void TControlClass::Colorize()
{
    if (!FIsSet)
        ColorLabels(Qt::red);
}

void TControlClass::ColorLabels(const QColor &color)
{
    // A locked page shows its labels in the theme's disabled colour.
    for (QLabel *label : {FCLabel, FULabel}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::Active, QPalette::WindowText, color);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, color);
        label->setPalette(pal);
    }
}

bool TControlClass::eventFilter(QObject *watched, QEvent *event)
{
    // A command button holds no setting: it is never "unreported".
    if (watched == FControl && !FIsSet && Kind() != TElementKind::Button) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            const auto *edit = qobject_cast<QLineEdit *>(FControl);
            // Other editors are disabled on focus or press and enabled again when the focus or the
            // mouse leaves; a line edit stays enabled, and a read-only one gives no hint.
            if (!edit)
                FControl->setEnabled(false);
            if (!edit || !edit->isReadOnly()) {
                if (Host)
                    Host->MainHintShow(2, Tr(QStringLiteral("mes_valuedisable"))
                                              .replace(QStringLiteral("%s"), FCaption));
            }
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave) {
            FControl->setEnabled(true);
        }
    }
    return TBaseClass::eventFilter(watched, event);
}

// The 24 pixels taken off are the two gaps of 12 between label, editor and units. Width 324 leaves
// 300: the label gets 180, the editor 60 from 192, the units 60 from 264. Without units the editor
// takes 132 and ends at the same right edge.
void TControlClass::Relayout()
{
    if (!FControl)
        return;
    const double a = width() - 24;
    const int labelHeight = height() - 2;
    FCLabel->setGeometry(0, 2, rounded(0.6 * a), labelHeight);
    if (FUnits.isEmpty()) {
        FControl->setGeometry(rounded(0.6 * a) + 12, 0, rounded(0.4 * a) + 12, height());
        FULabel->hide();
    } else {
        FControl->setGeometry(rounded(0.6 * a) + 12, 0, rounded(0.2 * a), height());
        FULabel->setGeometry(rounded(0.8 * a) + 24, 2, rounded(0.2 * a), labelHeight);
        FULabel->show();
    }
}

TEditBoxClass::TEditBoxClass(QWidget *parent)
    : TControlClass(parent)
{
    auto *edit = new QLineEdit(this);
    // Validation runs also when a value arrives from outside, as for a typed one.
    connect(edit, &QLineEdit::textChanged, this, [this] { Validate(); });
    AttachEditor(edit);
}

QLineEdit *TEditBoxClass::Edit() const
{
    return static_cast<QLineEdit *>(FControl);
}

void TEditBoxClass::SetValue(const Variant &value)
{
    TControlClass::SetValue(value);
    // Comes after the base call, so the value and FIsSet are already in place when the changed
    // text sets off Validate(). Setting the text already shown sends no signal and so no check.
    Edit()->setText(value.toString());
}

void TEditBoxClass::SetSetting(qint32 number)
{
    TControlClass::SetSetting(number);
    // Number 0 turns the box into a plain display: read-only, centred and without a frame.
    if (number != 0)
        return;
    Edit()->setReadOnly(true);
    Edit()->setAlignment(Qt::AlignCenter);
    Edit()->setFrame(false);
}

Variant TStringClass::GetValue()
{
    return Edit()->text();
}

// FMin and FMax limit the length of the text here, not its value. Only the first rule broken is
// reported; with FMin 4, "abc" gives the minimum length error. Setting 5 takes exactly 6
// characters, and an empty text skips that rule but still meets the limits.
void TStringClass::Validate()
{
    const QString text = Edit()->text();
    const qsizetype length = text.size();
    const QString quoted = FCaption.isEmpty() ? QString() : QStringLiteral(" \"") + FCaption + u'"';
    QString error;
    if (FSetting == 5 && !text.isEmpty() && length != 6)
        error = Tr(QStringLiteral("mes_passwordlength"));
    else if (!FMin.isEmpty() && Variant::compare(Variant(qint64(length)), FMin) < 0)
        error = Tr(QStringLiteral("mes_valueminlength")) + quoted + QStringLiteral(": ") +
                FMin.toString();
    else if (!FMax.isEmpty() && Variant::compare(Variant(qint64(length)), FMax) > 0)
        error = Tr(QStringLiteral("mes_valuemaxlength")) + quoted + QStringLiteral(": ") +
                FMax.toString();
    // An empty error is passed on too, so the host learns that the text has become valid again.
    if (Host)
        Host->SettingsError(FSetting, error);
}

// Text that is no integer, such as "12a" or an empty box, counts as 0. The result is also stored
// in FValue.
Variant TIntegerClass::GetValue()
{
    bool ok = false;
    const qint64 number = Edit()->text().toLongLong(&ok);
    FValue = Variant(ok ? number : qint64(0));
    return FValue;
}

void TIntegerClass::Validate()
{
    const QString text = Edit()->text();
    QString error;
    // A lone sign is the beginning of a number being typed and is not checked yet. Other text that
    // cannot be read counts as 0, as in GetValue(), so an empty box with FMin 1 reports the
    // minimum.
    if (text != u"-" && text != u"+") {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        const Variant number(ok ? value : qint64(0));
        const QString quoted = QStringLiteral(" \"") + FCaption + QStringLiteral("\": ");
        if (!FMin.isEmpty() && Variant::compare(number, FMin) < 0)
            error = Tr(QStringLiteral("mes_valuemin")) + quoted + FMin.toString();
        else if (!FMax.isEmpty() && Variant::compare(number, FMax) > 0)
            error = Tr(QStringLiteral("mes_valuemax")) + quoted + FMax.toString();
    }
    if (Host)
        Host->SettingsError(FSetting, error);
}

// Gives the number a narrower box than the base class. Width 324 with a caption puts the box at
// 192, 45 wide, and the units at 249. Without a caption the box moves to the left, and the units
// take the rest of the line like a description.
void TIntegerClass::Relayout()
{
    if (!FControl)
        return;
    const int labelHeight = height() - 2;
    if (FCaption.isEmpty()) {
        const double a = width() - 36;
        FCLabel->hide();
        FControl->setGeometry(24, 0, rounded(0.15 * a), height());
        FULabel->setGeometry(rounded(0.15 * a) + 36, 2, rounded(0.85 * a), labelHeight);
    } else {
        const double a = width() - 24;
        FCLabel->show();
        FCLabel->setGeometry(0, 2, rounded(0.6 * a), labelHeight);
        FControl->setGeometry(rounded(0.6 * a) + 12, 0, rounded(0.15 * a), height());
        FULabel->setGeometry(rounded(0.75 * a) + 24, 2, rounded(0.25 * a), labelHeight);
    }
    FULabel->setVisible(!FUnits.isEmpty());
}

TFlagClass::TFlagClass(QWidget *parent)
    : TControlClass(parent)
{
    AttachEditor(new QCheckBox(this));
}

QCheckBox *TFlagClass::Check() const
{
    return static_cast<QCheckBox *>(FControl);
}

void TFlagClass::SetValue(const Variant &value)
{
    TControlClass::SetValue(value);
    // The box is ticked when sameAs() finds the value equal to the text "1" and unticked
    // otherwise.
    Check()->setChecked(value.sameAs(Variant(QStringLiteral("1"))));
}

// Reads the box and not FValue, so a click counts at once; the result is the number 0 or 1.
Variant TFlagClass::GetValue()
{
    return Variant(quint8(Check()->isChecked() ? 1 : 0));
}

// The box is a square with the side b of its preferred height. With b 20 and width 324 it sits at
// 192, and the units fill 224 to 324.
void TFlagClass::Relayout()
{
    if (!FControl)
        return;
    const int b = Check()->sizeHint().height();
    const int labelHeight = height() - 2;
    if (FCaption.isEmpty()) {
        FCLabel->hide();
        FControl->setGeometry(24, 0, b, b);
        FULabel->setGeometry(b + 36, 2, width() - 36 - b - 36, labelHeight);
    } else {
        const double a = width() - 24;
        FCLabel->show();
        FCLabel->setGeometry(0, 2, rounded(0.6 * a), labelHeight);
        FControl->setGeometry(rounded(0.6 * a) + 12, 0, b, b);
        FULabel->setGeometry(rounded(0.6 * a) + b + 24, 2, rounded(0.4 * a) - b, labelHeight);
    }
    FULabel->setVisible(!FUnits.isEmpty());
}

// An ignored wheel event goes on to the parent, so turning the wheel over the list scrolls the
// page and does not alter the setting.
class TMyComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

TListClass::TListClass(QWidget *parent)
    : TControlClass(parent)
{
    auto *combo = new TMyComboBox(this);
    combo->setMaxVisibleItems(12);
    // QComboBox would also take the focus from the wheel; this leaves clicking and tabbing.
    combo->setFocusPolicy(Qt::StrongFocus);
    AttachEditor(combo);
}

QComboBox *TListClass::Combo() const
{
    return static_cast<QComboBox *>(FControl);
}

// An empty value clears the selection. Otherwise the position in FValues serves as the row of the
// combo box, which holds rows only after Init().
void TListClass::SetValue(const Variant &value)
{
    TControlClass::SetValue(value);
    if (value.isEmpty()) {
        Combo()->setCurrentIndex(-1);
        return;
    }
    for (qsizetype i = 0; i < FValues.size(); ++i) {
        const auto order = Variant::compare(Variant(FValues[i].ID), value);
        if (!order)
            return; // a value that is no number ends the search
        if (*order == 0) {
            Combo()->setCurrentIndex(int(i));
            return;
        }
    }
}

// With nothing selected the result is an empty Variant, not an ID.
Variant TListClass::GetValue()
{
    const int index = Combo()->currentIndex();
    if (index < 0 || index >= FValues.size())
        return Variant();
    return Variant(FValues[index].ID);
}

// Can be called again to change the language: rows already there get new text and only missing
// ones are added.
void TListClass::Init()
{
    const int selected = Combo()->currentIndex();
    for (qsizetype i = 0; i < FValues.size(); ++i) {
        const QString text = Tr(FValues[i].Dict);
        if (i < Combo()->count())
            Combo()->setItemText(int(i), text);
        else
            Combo()->addItem(text);
    }
    // Adding to an empty combo box selects its first row, so the earlier selection, possibly none,
    // is put back.
    Combo()->setCurrentIndex(selected);
}

void TListClass::SetSetting(qint32 number)
{
    TControlClass::SetSetting(number);
    // As with the edit boxes, number 0 means display only.
    if (number == 0)
        Combo()->setEnabled(false);
}

TButtonClass::TButtonClass(QWidget *parent)
    : TControlClass(parent)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    // FIdent is read at the click, so a name assigned after construction is the one executed.
    connect(button, &QToolButton::clicked, this, [this] {
        if (Host)
            Host->Commands_Exec(FIdent);
    });
    FCLabel->hide();
    FULabel->hide();
    AttachEditor(button);
    resize(width(), 42);
}

// The caption goes on the button itself; the label inherited from the base class stays hidden.
void TButtonClass::AssignCaption(const QString &caption)
{
    FCaption = caption;
    static_cast<QToolButton *>(FControl)->setText(caption);
}

void TButtonClass::Relayout()
{
    if (!FControl)
        return;
    // A sixth of the width is left free on each side, but at least 60: width 600 gives a button of
    // 400, width 300 one of 180.
    const int margin = qMax(width() / 6, 60);
    FControl->setGeometry(margin, 4, qMax(0, width() - 2 * margin), qMax(0, height() - 8));
}

// --- TTabPanel ------------------------------------------------------------------------------

TTabPanel::TTabPanel(QWidget *owner)
    : QWidget(owner)
    , FOwner(owner)
{
    // This tab is already a child of the owner and counts itself. The third tab finds 3, gets
    // index 2, makes the owner 144 high and sits at 96.
    FIndex = int(Siblings().size()) - 1;
    owner->setFixedHeight(48 * (FIndex + 1));
    setGeometry(0, 48 * FIndex, owner->width(), 48);
    const auto bar = [this] {
        auto *panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        return panel;
    };
    // The order of creation is the stacking order: the corner APanel and the thin line SPanel both
    // lie over BPanel and would be covered if made before it.
    BPanel = bar();
    RPanel = bar();
    LPanel = bar();
    APanel = bar();
    SPanel = bar();
    FCaption = QString::number(FIndex);
    setCursor(Qt::PointingHandCursor);
    UpdateStyle();
    // A child added to an owner already on screen stays hidden until it is shown.
    show();
}

QList<TTabPanel *> TTabPanel::Siblings() const
{
    return FOwner->findChildren<TTabPanel *>(Qt::FindDirectChildrenOnly);
}

void TTabPanel::SetCaption(const QString &caption)
{
    FCaption = caption;
    update();
}

void TTabPanel::resizeEvent(QResizeEvent *)
{
    BPanel->setGeometry(0, height() - 5, width(), 5);
    RPanel->setGeometry(width() - 5, 0, 5, height() - 5);
    LPanel->setGeometry(0, 0, 4, height() - 5);
    APanel->setGeometry(width() - 5, height() - 5, 5, 5);
    SPanel->setGeometry(12, height() - 3, qMax(0, width() - 17), 1);
}

void TTabPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(16, 0, -12, -5), Qt::AlignVCenter | Qt::AlignLeft,
                     FCaption.section(u'|', 0, 0));
}

void TTabPanel::mousePressEvent(QMouseEvent *)
{
    AssignChecked(true);
}

// Checking a tab unchecks its siblings and hides their pages, so one page is visible at a time.
void TTabPanel::AssignChecked(bool checked)
{
    FChecked = checked;
    if (checked) {
        // Stored before the tabs are restyled, as UpdateStyle() reads the checked index from the
        // owner.
        FOwner->setProperty("Tag", FIndex);
        for (TTabPanel *tab : Siblings()) {
            if (tab != this && tab->FChecked) {
                tab->FChecked = false;
                if (tab->FWinControl)
                    tab->FWinControl->hide();
            }
        }
        // All tabs are restyled, not just the two that changed, because a tab's lower edge depends
        // on whether the one below it is checked.
        for (TTabPanel *tab : Siblings())
            tab->UpdateStyle();
    } else {
        UpdateStyle();
    }
    if (FWinControl) {
        FWinControl->setVisible(checked);
        if (checked) {
            if (auto *column = qobject_cast<TColumnClass *>(FWinControl);
                column && column->Kind() == TElementKind::Column)
                column->UpdateHeight();
        }
    }
    ColorLeftBar(FChecked ? QColor(ElementGreen) : Theme::Current().Panel);
}

void TTabPanel::ColorLeftBar(const QColor &color)
{
    QPalette pal = LPanel->palette();
    pal.setColor(QPalette::Window, color);
    LPanel->setPalette(pal);
}

void TTabPanel::UpdateStyle()
{
    const TColorSet &set = Theme::Current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, set.Panel);
    pal.setColor(QPalette::WindowText, set.Text);
    setPalette(pal);
    setAutoFillBackground(true);
    const QColor dark = Theme::DarkShade();
    const auto paint = [](QWidget *bar, const QColor &color) {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, color);
        bar->setPalette(barPalette);
    };
    const int checkedIndex = FOwner->property("Tag").toInt();
    if (FChecked) {
        paint(LPanel, QColor(ElementGreen));
        paint(RPanel, set.Panel);
        paint(BPanel, dark);
    } else {
        paint(LPanel, set.Panel);
        paint(RPanel, dark);
        // The tab directly above the checked one draws the dark edge over it: with tab 2 checked,
        // that is tab 1. While no Tag is set it reads as 0, which no FIndex + 1 equals.
        paint(BPanel, FIndex + 1 == checkedIndex ? dark : set.Panel);
    }
    paint(APanel, dark);
    paint(SPanel, dark);
}

void TTabPanel::enterEvent(QEnterEvent *)
{
    ColorLeftBar(QColor(ElementSilver));
}

void TTabPanel::leaveEvent(QEvent *)
{
    // Undoes the silver of enterEvent(): green for the checked tab, else the window colour that
    // UpdateStyle() put in the palette.
    ColorLeftBar(FChecked ? QColor(ElementGreen) : palette().color(QPalette::Window));
}
