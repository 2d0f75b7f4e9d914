#include "settings/SettingEditors.h"

#include "i18n/Dictionary.h"
#include "settings/SettingsModel.h"
#include "ui/ElementHost.h"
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

// --- Setting editors ------------------------------------------------------------------------

TControlClass::TControlClass(QWidget *parent, TElementHost &host)
    : TBaseClass(parent, host)
{
    FCLabel = new QLabel(this);
    FCLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FULabel = new QLabel(this);
    ColorLabels(QColor(ElementGreen));
    resize(width(), 23);
}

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
    FIsSet = true;
    if (m_model)
        m_model->setRead(m_row, value);
}

void TControlClass::ClearValue()
{
    const QSignalBlocker quiet(FControl); // no validation of the emptied text
    SetValue(Variant());
    FIsSet = false;
    if (m_model) {
        m_model->clearValue(m_row);
        Sync();
    }
    m_host.SettingsError(FSetting, QString());
}

void TControlClass::Bind(SettingsModel &model, int row)
{
    m_model = &model;
    m_row = row;
    Sync();
}

bool TControlClass::IsSet() const
{
    return m_model ? m_model->isSet(m_row) : FIsSet;
}

void TControlClass::Sync()
{
    if (m_model)
        m_model->setEdited(m_row, GetValue());
}

void TControlClass::SetSetting(qint32 number)
{
    FSetting = number;
}

void TControlClass::Colorize()
{
    if (!IsSet())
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
    if (watched == FControl && !IsSet() && Kind() != TElementKind::Button) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            const auto *edit = qobject_cast<QLineEdit *>(FControl);
            if (!edit)
                FControl->setEnabled(false);
            if (!edit || !edit->isReadOnly()) {
                m_host.MainHintShow(
                    2,
                    Tr(QStringLiteral("mes_valuedisable")).replace(QStringLiteral("%s"), FCaption));
            }
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave) {
            FControl->setEnabled(true);
        }
    }
    return TBaseClass::eventFilter(watched, event);
}

void TControlClass::Relayout()
{
    if (!FControl)
        return;
    const double a = width() - 24;
    const int labelHeight = height() - 2;
    FCLabel->setGeometry(0, 2, qRound(0.6 * a), labelHeight);
    if (FUnits.isEmpty()) {
        FControl->setGeometry(qRound(0.6 * a) + 12, 0, qRound(0.4 * a) + 12, height());
        FULabel->hide();
    } else {
        FControl->setGeometry(qRound(0.6 * a) + 12, 0, qRound(0.2 * a), height());
        FULabel->setGeometry(qRound(0.8 * a) + 24, 2, qRound(0.2 * a), labelHeight);
        FULabel->show();
    }
}

TEditBoxClass::TEditBoxClass(QWidget *parent, TElementHost &host)
    : TControlClass(parent, host)
{
    auto *edit = new QLineEdit(this);
    // Validation runs also when a value arrives from outside, as for a typed one.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        Sync();
        Validate();
    });
    AttachEditor(edit);
}

QLineEdit *TEditBoxClass::Edit() const
{
    return static_cast<QLineEdit *>(FControl);
}

void TEditBoxClass::SetValue(const Variant &value)
{
    TControlClass::SetValue(value);
    Edit()->setText(value.toString());
    Sync();
}

void TEditBoxClass::SetSetting(qint32 number)
{
    TControlClass::SetSetting(number);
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
    m_host.SettingsError(FSetting, error);
}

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
    m_host.SettingsError(FSetting, error);
}

void TIntegerClass::Relayout()
{
    if (!FControl)
        return;
    const int labelHeight = height() - 2;
    if (FCaption.isEmpty()) {
        const double a = width() - 36;
        FCLabel->hide();
        FControl->setGeometry(24, 0, qRound(0.15 * a), height());
        FULabel->setGeometry(qRound(0.15 * a) + 36, 2, qRound(0.85 * a), labelHeight);
    } else {
        const double a = width() - 24;
        FCLabel->show();
        FCLabel->setGeometry(0, 2, qRound(0.6 * a), labelHeight);
        FControl->setGeometry(qRound(0.6 * a) + 12, 0, qRound(0.15 * a), height());
        FULabel->setGeometry(qRound(0.75 * a) + 24, 2, qRound(0.25 * a), labelHeight);
    }
    FULabel->setVisible(!FUnits.isEmpty());
}

TFlagClass::TFlagClass(QWidget *parent, TElementHost &host)
    : TControlClass(parent, host)
{
    auto *check = new QCheckBox(this);
    connect(check, &QCheckBox::toggled, this, &TFlagClass::Sync);
    AttachEditor(check);
}

QCheckBox *TFlagClass::Check() const
{
    return static_cast<QCheckBox *>(FControl);
}

void TFlagClass::SetValue(const Variant &value)
{
    TControlClass::SetValue(value);
    Check()->setChecked(value.sameAs(Variant(QStringLiteral("1"))));
    Sync();
}

Variant TFlagClass::GetValue()
{
    return Variant(quint8(Check()->isChecked() ? 1 : 0));
}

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
        FCLabel->setGeometry(0, 2, qRound(0.6 * a), labelHeight);
        FControl->setGeometry(qRound(0.6 * a) + 12, 0, b, b);
        FULabel->setGeometry(qRound(0.6 * a) + b + 24, 2, qRound(0.4 * a) - b, labelHeight);
    }
    FULabel->setVisible(!FUnits.isEmpty());
}

class TMyComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

TListClass::TListClass(QWidget *parent, TElementHost &host)
    : TControlClass(parent, host)
{
    auto *combo = new TMyComboBox(this);
    combo->setMaxVisibleItems(12);
    combo->setFocusPolicy(Qt::StrongFocus);
    connect(combo, &QComboBox::currentIndexChanged, this, &TListClass::Sync);
    AttachEditor(combo);
}

QComboBox *TListClass::Combo() const
{
    return static_cast<QComboBox *>(FControl);
}

int TListClass::IndexOf(const Variant &value) const
{
    for (qsizetype i = 0; i < FValues.size(); ++i) {
        const auto order = Variant::compare(Variant(FValues[i].ID), value);
        if (!order)
            return -1; // a value that is no number ends the search
        if (*order == 0)
            return int(i);
    }
    return -1;
}

void TListClass::SetValue(const Variant &value)
{
    TControlClass::SetValue(value);
    if (value.isEmpty())
        Combo()->setCurrentIndex(-1);
    else if (const int index = IndexOf(value); index >= 0)
        Combo()->setCurrentIndex(index);
    Sync();
}

Variant TListClass::GetValue()
{
    const int index = Combo()->currentIndex();
    if (index < 0 || index >= FValues.size())
        return Variant();
    return Variant(FValues[index].ID);
}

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
    Combo()->setCurrentIndex(selected);
}

void TListClass::SetSetting(qint32 number)
{
    TControlClass::SetSetting(number);
    if (number == 0)
        Combo()->setEnabled(false);
}

TButtonClass::TButtonClass(QWidget *parent, TElementHost &host)
    : TControlClass(parent, host)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this] { m_host.Commands_Exec(FIdent); });
    FCLabel->hide();
    FULabel->hide();
    AttachEditor(button);
    resize(width(), 42);
}

void TButtonClass::AssignCaption(const QString &caption)
{
    FCaption = caption;
    static_cast<QToolButton *>(FControl)->setText(caption);
}

void TButtonClass::Relayout()
{
    if (!FControl)
        return;
    const int margin = qMax(width() / 6, 60);
    FControl->setGeometry(margin, 4, qMax(0, width() - 2 * margin), qMax(0, height() - 8));
}

// --- TTabPanel ------------------------------------------------------------------------------

TTabPanel::TTabPanel(QWidget *owner)
    : QWidget(owner)
    , FOwner(owner)
{
    FIndex = int(Siblings().size()) - 1;
    owner->setFixedHeight(48 * (FIndex + 1));
    setGeometry(0, 48 * FIndex, owner->width(), 48);
    const auto bar = [this] {
        auto *panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        return panel;
    };
    BPanel = bar();
    RPanel = bar();
    LPanel = bar();
    APanel = bar();
    SPanel = bar();
    FCaption = QString::number(FIndex);
    setCursor(Qt::PointingHandCursor);
    UpdateStyle();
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

void TTabPanel::AssignChecked(bool checked)
{
    FChecked = checked;
    if (checked) {
        FOwner->setProperty("Tag", FIndex);
        for (TTabPanel *tab : Siblings()) {
            if (tab != this && tab->FChecked) {
                tab->FChecked = false;
                if (tab->FWinControl)
                    tab->FWinControl->hide();
            }
        }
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
    ColorLeftBar(FChecked ? QColor(ElementGreen) : palette().color(QPalette::Window));
}
