/*
 * Implements the editors of text, integer, flag and list settings, the command button, and the
 * tabs that switch between columns. A value from outside enters through setValue, which hands it
 * to the model as read, fills the control and then syncs; a change by the user reaches sync
 * through the control's signal and goes to the model as edited. Until bind ties an editor to a
 * model row, it keeps its own reported flag and sync does nothing. Derived constructors must
 * create the control and pass it to attachEditor. Tabs of one strip share the checked index
 * through a property of their owner.
 */
#include "settings/SettingEditors.h"

#include "i18n/Dictionary.h"
#include "settings/SettingsModel.h"
#include "ui/ElementHost.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

SettingEditor *asSettingEditor(QObject *object)
{
    Element *element = asElement(object);
    if (!element)
        return nullptr;
    // The cast relies on these four kinds being answered only by classes derived from
    // SettingEditor. A command button derives from it too, but holds no setting and gets nullptr.
    switch (element->kind()) {
    case ElementKind::String:
    case ElementKind::Integer:
    case ElementKind::Flag:
    case ElementKind::List:
        return static_cast<SettingEditor *>(element);
    default:
        return nullptr;
    }
}

// --- Setting editors ------------------------------------------------------------------------

SettingEditor::SettingEditor(QWidget *parent, ElementHost &host)
    : Element(parent, host)
{
    m_captionLabel = new QLabel(this);
    // Captions and units are shown literally, even if they contain markup characters.
    m_captionLabel->setTextFormat(Qt::PlainText);
    m_captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_unitsLabel = new QLabel(this);
    m_unitsLabel->setTextFormat(Qt::PlainText);
    colorLabels(QColor(ElementGreen));
    resize(width(), 23);
}

// Derived constructors call this, and a virtual call made during construction stops at the class
// being built: an IntegerEditor gets the common layout here and its own only with a later
// relayout.
void SettingEditor::attachEditor(QWidget *editor)
{
    m_editor = editor;
    editor->installEventFilter(this);
    relayout();
}

void SettingEditor::setCaption(const QString &caption)
{
    m_caption = caption;
    relayout();
}

void SettingEditor::setUnits(const QString &units)
{
    m_units = units;
    m_unitsLabel->setText(units);
    // Having units or not decides how much room the control gets.
    relayout();
}

// Derived versions call this before they fill the control, so the model has the read value before
// any edit signal arrives. An empty value counts as reported too; clearValue takes that back.
void SettingEditor::setValue(const Variant &value)
{
    Element::setValue(value);
    m_value = value;
    m_isSet = true;
    if (m_model)
        m_model->setRead(m_row, value);
}

void SettingEditor::clearValue()
{
    const QSignalBlocker quiet(m_editor); // the emptied text is no edit
    setValue(Variant());
    // setValue has just marked the editor as reported, so the mark is withdrawn afterwards, here
    // and in the model. The last sync passes on what the emptied control gives, which for an
    // integer editor is 0.
    m_isSet = false;
    if (m_model) {
        m_model->clearValue(m_row);
        sync();
    }
}

// showValue keeps the control's signals blocked, so the model hears of the value once, through the
// explicit sync.
void SettingEditor::edit(const Variant &value)
{
    showValue(value);
    sync();
}

// Only the address is kept, so the model must outlive its use by the editor. The sync gives the
// row what the control shows already.
void SettingEditor::bind(SettingsModel &model, int row)
{
    m_model = &model;
    m_row = row;
    sync();
}

// Once bound, the model alone decides; m_isSet counts only for an editor without one.
bool SettingEditor::isSet() const
{
    return m_model ? m_model->isSet(m_row) : m_isSet;
}

void SettingEditor::sync()
{
    // value() reads the control, not the value last reported.
    if (m_model)
        m_model->setEdited(m_row, value());
}

void SettingEditor::setSetting(qint32 number)
{
    // Number 0 stands for a display-only field, which the line and list editors act on.
    m_setting = number;
}

void SettingEditor::markUnreported()
{
    // Only the unreported are recoloured; the others keep the colour they have.
    if (!isSet())
        colorLabels(Qt::red);
}

void SettingEditor::showChange(bool changed, const QString &was)
{
    m_changed = changed;
    QFont font = m_captionLabel->font();
    // Change and error share the bold font, so each of the two methods looks at the other's flag
    // before taking it away.
    font.setBold(changed || m_invalid);
    m_captionLabel->setFont(font);
    m_was = was;
    fitCaption();
    // This may create the mark, so the tooltip is set after it. The mark stays null until a first
    // change or error.
    updateMark();
    if (m_mark)
        m_mark->setToolTip(Form::plainToolTip(was));
}

void SettingEditor::showError(bool invalid)
{
    m_invalid = invalid;
    QFont font = m_captionLabel->font();
    font.setBold(m_changed || invalid);
    m_captionLabel->setFont(font);
    fitCaption(); // bold takes more room
    // When an error goes from a changed setting, the mark turns from red and 5 pixels wide to
    // amber and 3.
    updateMark();
}

void SettingEditor::fitCaption()
{
    // The fit depends on the label's width and font, so this runs again after either changes.
    Form::fitText(m_captionLabel, m_caption, m_was);
}

void SettingEditor::updateMark()
{
    // The mark is created when first needed and then hidden rather than deleted. If both flags are
    // set, the error decides its look.
    if (!m_changed && !m_invalid) {
        if (m_mark)
            m_mark->hide();
        return;
    }
    if (!m_mark) {
        m_mark = new QWidget(this);
        m_mark->setObjectName(QStringLiteral("ChangeMark"));
        // A plain child widget does not paint its palette's window colour without this.
        m_mark->setAutoFillBackground(true);
    }
    QPalette pal = m_mark->palette();
    pal.setColor(QPalette::Window, QColor(m_invalid ? ElementRed : ElementAmber));
    m_mark->setPalette(pal);
    // An error is marked wider than a change, and in red, as the panel that names it.
    m_mark->setGeometry(0, 2, m_invalid ? 5 : 3, height() - 4);
    m_mark->show();
}

void SettingEditor::colorLabels(const QColor &color)
{
    // The colour is kept as asked for, before it is adjusted to the panel behind the labels.
    m_labelColor = color;
    // A locked page shows its labels in the theme's disabled colour.
    const QColor shade = Theme::legible(color, Theme::current().panel);
    for (QLabel *label : {m_captionLabel, m_unitsLabel}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::Active, QPalette::WindowText, shade);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, shade);
        label->setPalette(pal);
    }
}

bool SettingEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A command button holds no setting: it is never "unreported".
    if (watched == m_editor && !isSet() && kind() != ElementKind::Button) {
        // The filter runs before the control handles the event, so a flag or list disabled here
        // does not act on the very press that brought the hint. It is enabled again when the focus
        // or the pointer leaves.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            const auto *edit = qobject_cast<QLineEdit *>(m_editor);
            if (!edit)
                m_editor->setEnabled(false);
            // A line edit is never disabled, so a value can still be typed; a read-only one brings
            // no hint.
            if (!edit || !edit->isReadOnly()) {
                m_host.context().showHint(HintKind::Notice,
                                          translated(QStringLiteral("mes_valuedisable"))
                                              .replace(QStringLiteral("%s"), m_caption));
            }
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave) {
            m_editor->setEnabled(true);
        }
    }
    return Element::eventFilter(watched, event);
}

void SettingEditor::relayout()
{
    // There is no control until the derived constructor has made one, and attachEditor then lays
    // it out.
    if (!m_editor)
        return;
    // The 24 pixels are two gaps of 12. At width 324, a is 300: the caption takes 0 to 180 and the
    // control starts at 192. With units it ends at 252 and the units fill 264 to 324; without them
    // it runs on to 324, taking over the second gap.
    const double a = width() - 24;
    const int labelHeight = height() - 2;
    m_captionLabel->setGeometry(0, 2, qRound(0.6 * a), labelHeight);
    fitCaption();
    if (m_units.isEmpty()) {
        m_editor->setGeometry(qRound(0.6 * a) + 12, 0, qRound(0.4 * a) + 12, height());
        m_unitsLabel->hide();
    } else {
        m_editor->setGeometry(qRound(0.6 * a) + 12, 0, qRound(0.2 * a), height());
        m_unitsLabel->setGeometry(qRound(0.8 * a) + 24, 2, qRound(0.2 * a), labelHeight);
        m_unitsLabel->show();
    }
}

LineEditor::LineEditor(QWidget *parent, ElementHost &host)
    : SettingEditor(parent, host)
{
    auto *edit = new QLineEdit(this);
    // The model checks every value it is given, typed or arrived from outside.
    connect(edit, &QLineEdit::textChanged, this, &LineEditor::sync);
    attachEditor(edit);
}

QLineEdit *LineEditor::lineEdit() const
{
    return static_cast<QLineEdit *>(m_editor);
}

void LineEditor::setValue(const Variant &value)
{
    SettingEditor::setValue(value);
    lineEdit()->setText(value.toString());
    // Setting the text it already has emits no signal, so a repeated value would not reach the
    // model as the current one without this call.
    sync();
}

void LineEditor::showValue(const Variant &value)
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(value.toString());
}

void LineEditor::setSetting(qint32 number)
{
    SettingEditor::setSetting(number);
    // A display-only line is read-only rather than disabled, so its text can still be selected.
    if (number != 0)
        return;
    lineEdit()->setReadOnly(true);
    lineEdit()->setAlignment(Qt::AlignCenter);
    lineEdit()->setFrame(false);
}

Variant TextEditor::value()
{
    return lineEdit()->text();
}

// Text that is no whole number, an empty box and a number beyond 64 bits all give 0. The result
// also replaces m_value, so after a sync that no longer holds the value as reported.
Variant IntegerEditor::value()
{
    bool ok = false;
    const qint64 number = lineEdit()->text().toLongLong(&ok);
    m_value = Variant(ok ? number : qint64(0));
    return m_value;
}

void IntegerEditor::relayout()
{
    if (!m_editor)
        return;
    const int labelHeight = height() - 2;
    // Without a caption the box moves to the left edge: at width 336, a is 300, the box takes 24
    // to 69 and the units 81 to 336. With one, at width 324, the box takes 192 to 237 and the
    // units 249 to 324.
    if (m_caption.isEmpty()) {
        const double a = width() - 36;
        m_captionLabel->hide();
        m_editor->setGeometry(24, 0, qRound(0.15 * a), height());
        m_unitsLabel->setGeometry(qRound(0.15 * a) + 36, 2, qRound(0.85 * a), labelHeight);
    } else {
        const double a = width() - 24;
        m_captionLabel->show();
        m_captionLabel->setGeometry(0, 2, qRound(0.6 * a), labelHeight);
        fitCaption();
        m_editor->setGeometry(qRound(0.6 * a) + 12, 0, qRound(0.15 * a), height());
        m_unitsLabel->setGeometry(qRound(0.75 * a) + 24, 2, qRound(0.25 * a), labelHeight);
    }
    m_unitsLabel->setVisible(!m_units.isEmpty());
}

FlagEditor::FlagEditor(QWidget *parent, ElementHost &host)
    : SettingEditor(parent, host)
{
    auto *check = new QCheckBox(this);
    connect(check, &QCheckBox::toggled, this, &FlagEditor::sync);
    attachEditor(check);
}

QCheckBox *FlagEditor::checkBox() const
{
    return static_cast<QCheckBox *>(m_editor);
}

void FlagEditor::setValue(const Variant &value)
{
    SettingEditor::setValue(value);
    // The box is checked only for a value the same as "1". An unchanged box emits no signal, hence
    // the sync after it.
    checkBox()->setChecked(value.sameAs(Variant(QStringLiteral("1"))));
    sync();
}

void FlagEditor::showValue(const Variant &value)
{
    const QSignalBlocker quiet(checkBox());
    checkBox()->setChecked(value.sameAs(Variant(QStringLiteral("1"))));
}

Variant FlagEditor::value()
{
    // A flag has no third state: an unreported one also gives 0, and only isSet tells the
    // difference.
    return Variant(quint8(checkBox()->isChecked() ? 1 : 0));
}

void FlagEditor::relayout()
{
    if (!m_editor)
        return;
    // The box is a square of its preferred height. With b at 20 and width 324, a captioned box
    // takes 192 to 212 and the units 224 to 324.
    const int b = checkBox()->sizeHint().height();
    const int labelHeight = height() - 2;
    if (m_caption.isEmpty()) {
        m_captionLabel->hide();
        m_editor->setGeometry(24, 0, b, b);
        m_unitsLabel->setGeometry(b + 36, 2, width() - 36 - b - 36, labelHeight);
    } else {
        const double a = width() - 24;
        m_captionLabel->show();
        m_captionLabel->setGeometry(0, 2, qRound(0.6 * a), labelHeight);
        fitCaption();
        m_editor->setGeometry(qRound(0.6 * a) + 12, 0, b, b);
        m_unitsLabel->setGeometry(qRound(0.6 * a) + b + 24, 2, qRound(0.4 * a) - b, labelHeight);
    }
    m_unitsLabel->setVisible(!m_units.isEmpty());
}

// An ignored wheel event goes on to the parent, so turning the wheel over the box can scroll the
// page.
class WheelSafeComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

ListEditor::ListEditor(QWidget *parent, ElementHost &host)
    : SettingEditor(parent, host)
{
    auto *combo = new WheelSafeComboBox(this);
    combo->setMaxVisibleItems(12);
    // Unlike a combo box's default policy, this one does not take the focus on a wheel turn.
    combo->setFocusPolicy(Qt::StrongFocus);
    connect(combo, &QComboBox::currentIndexChanged, this, &ListEditor::sync);
    attachEditor(combo);
}

QComboBox *ListEditor::comboBox() const
{
    return static_cast<QComboBox *>(m_editor);
}

// Gives the first line whose number compares equal, or -1 if there is none.
int ListEditor::lineOf(const Variant &value) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto order = Variant::compare(Variant(m_lines[i].number), value);
        if (!order)
            return -1; // a value that is no number ends the search
        if (*order == 0)
            return int(i);
    }
    return -1;
}

void ListEditor::setValue(const Variant &value)
{
    SettingEditor::setValue(value);
    if (value.isEmpty())
        comboBox()->setCurrentIndex(-1);
    else if (const int index = lineOf(value); index >= 0)
        comboBox()->setCurrentIndex(index);
    sync();
}

void ListEditor::showValue(const Variant &value)
{
    const QSignalBlocker quiet(comboBox());
    // A number without a line clears the selection, as an empty value does.
    comboBox()->setCurrentIndex(value.isEmpty() ? -1 : lineOf(value));
}

// The position in the box is used as an index into m_lines, so both must keep the same order. No
// selection gives an empty value.
Variant ListEditor::value()
{
    const int index = comboBox()->currentIndex();
    if (index < 0 || index >= m_lines.size())
        return Variant();
    return Variant(m_lines[index].number);
}

void ListEditor::retranslateLines()
{
    // Adding the first item to an empty combo box selects it, so the earlier selection, -1 on the
    // first filling, is put back at the end. Existing lines are renamed in place and keep their
    // positions.
    const int selected = comboBox()->currentIndex();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString text = translated(m_lines[i].key);
        if (i < comboBox()->count())
            comboBox()->setItemText(int(i), text);
        else
            comboBox()->addItem(text);
    }
    comboBox()->setCurrentIndex(selected);
}

void ListEditor::setSetting(qint32 number)
{
    SettingEditor::setSetting(number);
    // A combo box has no read-only mode for its selection, so a display-only one is disabled.
    if (number == 0)
        comboBox()->setEnabled(false);
}

CommandButton::CommandButton(QWidget *parent, ElementHost &host)
    : SettingEditor(parent, host)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    // The identifier is read at the click, so it may be assigned after construction.
    connect(button, &QToolButton::clicked, this, [this] { m_host.requestCommand(m_ident); });
    m_captionLabel->hide();
    m_unitsLabel->hide();
    attachEditor(button);
    resize(width(), 42);
}

void CommandButton::setCaption(const QString &caption)
{
    m_caption = caption;
    static_cast<QToolButton *>(m_editor)->setText(caption);
}

void CommandButton::relayout()
{
    if (!m_editor)
        return;
    // At width 300 the margin is 60 and the button 180 wide; at 600 they are 100 and 400. Below
    // 120 the width is held at 0 instead of going negative.
    const int margin = qMax(width() / 6, 60);
    m_editor->setGeometry(margin, 4, qMax(0, width() - 2 * margin), qMax(0, height() - 8));
}

// --- SectionTab ------------------------------------------------------------------------------

namespace {
// The strip keeps the index of its checked tab: the tabs of a strip built anew paint their bars
// by it until one of them is checked.
constexpr char CheckedTabProperty[] = "checkedSectionTab";
} // namespace

SectionTab::SectionTab(QWidget *owner)
    : QWidget(owner)
    , m_owner(owner)
{
    // The base constructor has already added this tab to the owner, so the count includes it. The
    // third tab gets index 2, makes the owner 144 high and sits at 96.
    m_index = int(siblings().size()) - 1;
    owner->setFixedHeight(48 * (m_index + 1));
    setGeometry(0, 48 * m_index, owner->width(), 48);
    const auto bar = [this] {
        auto *panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        return panel;
    };
    m_bar = bar();
    m_rightPanel = bar();
    m_leftBar = bar();
    m_accent = bar();
    m_shade = bar();
    m_caption = QString::number(m_index);
    setCursor(Qt::PointingHandCursor);
    updateStyle();
    // A child added to a parent already on screen stays hidden until it is shown.
    show();
}

QList<SectionTab *> SectionTab::siblings() const
{
    return m_owner->findChildren<SectionTab *>(Qt::FindDirectChildrenOnly);
}

int SectionTab::checkedIndex() const
{
    // An unset property reads as 0, so a new strip treats its first tab as the checked one.
    return m_owner->property(CheckedTabProperty).toInt();
}

void SectionTab::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void SectionTab::resizeEvent(QResizeEvent *)
{
    m_bar->setGeometry(0, height() - 5, width(), 5);
    m_rightPanel->setGeometry(width() - 5, 0, 5, height() - 5);
    m_leftBar->setGeometry(0, 0, 4, height() - 5);
    m_accent->setGeometry(width() - 5, height() - 5, 5, 5);
    // The line ends where the corner begins: in a tab 200 wide it runs from 12 to 195.
    m_shade->setGeometry(12, height() - 3, qMax(0, width() - 17), 1);
}

void SectionTab::setChangeCount(int count)
{
    if (count == m_changeCount)
        return;
    m_changeCount = count;
    update();
}

void SectionTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect text = rect().adjusted(16, 0, -12, -5);
    if (m_changeCount > 0) {
        // A badge at the right end: how many settings of the tab an Apply changes.
        const QString count = QString::number(m_changeCount);
        // A short count keeps the minimum width of 22, and a longer one widens the badge by its
        // text plus 12 pixels.
        const int badgeWidth = qMax(22, fontMetrics().horizontalAdvance(count) + 12);
        const QRect badge(text.right() - badgeWidth, text.center().y() - 10, badgeWidth, 20);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(ElementAmber));
        painter.drawRoundedRect(badge, 10, 10);
        painter.setPen(Theme::textOn(QColor(ElementAmber)));
        painter.drawText(badge, Qt::AlignCenter, count);
        text.setRight(badge.left() - 6);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    // Only the part before the first bar is shown: "A|B" appears as "A".
    const QString caption = m_caption.section(u'|', 0, 0);
    const QString shown = Form::elided(caption, fontMetrics(), text.width());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);
    // A cut caption is whole on hover.
    if (const QString tip = shown == caption ? QString() : Form::plainToolTip(caption);
        tip != toolTip())
        setToolTip(tip);
}

void SectionTab::mousePressEvent(QMouseEvent *)
{
    setChecked(true);
}

void SectionTab::setChecked(bool checked)
{
    m_checked = checked;
    if (checked) {
        // The index is stored before the restyling below, because updateStyle reads it in every
        // tab.
        m_owner->setProperty(CheckedTabProperty, m_index);
        for (SectionTab *tab : siblings()) {
            if (tab != this && tab->m_checked) {
                tab->m_checked = false;
                if (tab->m_column)
                    tab->m_column->hide();
            }
        }
        // All tabs are restyled, since the one above the checked tab changes its lower bar too.
        for (SectionTab *tab : siblings())
            tab->updateStyle();
    } else {
        updateStyle();
    }
    if (m_column) {
        m_column->setVisible(checked);
        if (checked) {
            // The height is worked out anew once the column is visible; the check of the kind
            // leaves out classes derived from Column.
            if (auto *column = qobject_cast<Column *>(m_column);
                column && column->kind() == ElementKind::Column)
                column->updateHeight();
        }
    }
    colorLeftBar(m_checked ? QColor(ElementGreen) : Theme::current().panel);
}

void SectionTab::colorLeftBar(const QColor &color)
{
    QPalette pal = m_leftBar->palette();
    pal.setColor(QPalette::Window, color);
    m_leftBar->setPalette(pal);
}

void SectionTab::updateStyle()
{
    const ColorSet &set = Theme::current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, set.panel);
    pal.setColor(QPalette::WindowText, set.text);
    setPalette(pal);
    setAutoFillBackground(true);
    const QColor dark = Theme::darkShade();
    const auto paint = [](QWidget *bar, const QColor &color) {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, color);
        bar->setPalette(barPalette);
    };
    if (m_checked) {
        paint(m_leftBar, QColor(ElementGreen));
        paint(m_rightPanel, set.panel);
        paint(m_bar, dark);
    } else {
        paint(m_leftBar, set.panel);
        paint(m_rightPanel, dark);
        // The tab directly above the checked one draws the dark edge between them: with tab 2
        // checked, that is tab 1.
        paint(m_bar, m_index + 1 == checkedIndex() ? dark : set.panel);
    }
    paint(m_accent, dark);
    paint(m_shade, dark);
}

void SectionTab::enterEvent(QEnterEvent *)
{
    colorLeftBar(QColor(ElementSilver));
}

void SectionTab::leaveEvent(QEvent *)
{
    // updateStyle has set the tab's own window colour to the panel's, so an unchecked tab's bar
    // blends in again.
    colorLeftBar(m_checked ? QColor(ElementGreen) : palette().color(QPalette::Window));
}
