#pragma once

#include "ui/Elements.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class SettingsModel;

// Base of the setting editors: caption label, editor and units label on a 23-pixel line.
class SettingEditor : public Element
{
    Q_OBJECT

public:
    SettingEditor(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Control; }

    QLabel *captionLabel() const { return m_captionLabel; }
    // The widget that takes the input: line edit, check box, combo box or button.
    QWidget *editorWidget() const { return m_editor; }
    void setCaption(const QString &caption) override;
    int fullHeight() const override { return 23; }
    void setValue(const Variant &value) override;
    // Loses the value without counting as reported: nothing of it is written until the device
    // or a file supplies the setting again. An editor without a value has no error either.
    void clearValue();
    // The number of the setting edited; 0 for a field that only shows a value.
    qint32 setting() const { return m_setting; }
    virtual void setSetting(qint32 number);
    QString units() const { return m_units; }
    void setUnits(const QString &units);
    // The bit of the setting a flag edits, and the range the description gives the value.
    void setBit(qint32 bit) { m_bit = bit; }
    void setMinimum(const Variant &minimum) { m_min = minimum; }
    void setMaximum(const Variant &maximum) { m_max = maximum; }
    // Shows row `row` of `model`: what the editor holds is the row's value from now on.
    void bind(SettingsModel &model, int row);
    // The device or a file supplied the value.
    bool isSet() const;
    // setValue() gave the editor a value that clearValue() did not take since: what isSet()
    // says of an editor bound to no model row.
    bool hasValue() const { return m_isSet; }
    // Red labels for a setting the device never reported.
    void markUnreported();
    // Shows the labels in the current theme.
    void applyTheme() { colorLabels(m_labelColor); }
    // Marks an editor whose value an Apply would change; `was` (the tooltip) says from what.
    void showChange(bool changed, const QString &was);
    // Marks an editor whose value breaks a rule of its setting (the red panel says which).
    void showError(bool invalid);
    bool showsError() const { return m_invalid; }
    // Puts `value` on show without taking it: the value another editor was given.
    virtual void showValue(const Variant &value) = 0;
    // Takes `value` as if it was typed.
    void edit(const Variant &value);
    bool showsChange() const { return m_changed; }
    void relayout() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void attachEditor(QWidget *editor);
    void colorLabels(const QColor &color);
    // Hands what the editor shows to its model row.
    void sync();
    virtual bool isLineEditor() const { return false; }
    virtual bool captionAlwaysShown() const { return true; }
    // The caption as it fits its label, whole on hover with what it was before a change.
    void fitCaption();

    QLabel *m_captionLabel = nullptr;
    QLabel *m_unitsLabel = nullptr;
    QWidget *m_editor = nullptr;
    QString m_units;

private:
    SettingsModel *m_model = nullptr;
    int m_row = -1;
    // Shows the mark on the left: red for an error, amber for a change, none.
    void updateMark();

    bool m_isSet = false;
    qint32 m_setting = 0;
    qint32 m_bit = -1;
    Variant m_min;
    Variant m_max;
    QWidget *m_mark = nullptr;
    bool m_changed = false;
    bool m_invalid = false;
    QString m_was;       // the value before a change, as the tooltip says it
    QColor m_labelColor; // before the theme makes it legible
};

// The common part of the text and integer editors: an edit box that shows the value and, for
// a display-only field (setting 0), is read-only and centred.
class LineEditor : public SettingEditor
{
    Q_OBJECT

public:
    LineEditor(QWidget *parent, ElementHost &host);
    void setValue(const Variant &value) override;
    void showValue(const Variant &value) override;
    void setSetting(qint32 number) override;
    QLineEdit *lineEdit() const;

protected:
    bool isLineEditor() const override { return true; }
};

// A text editor.
class TextEditor : public LineEditor
{
    Q_OBJECT

public:
    using LineEditor::LineEditor;
    ElementKind kind() const override { return ElementKind::String; }
    Variant value() override;
};

// An integer editor.
class IntegerEditor : public LineEditor
{
    Q_OBJECT

public:
    using LineEditor::LineEditor;
    ElementKind kind() const override { return ElementKind::Integer; }
    Variant value() override;
    void relayout() override;
};

// A flag editor (one bit of a setting).
class FlagEditor : public SettingEditor
{
    Q_OBJECT

public:
    FlagEditor(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Flag; }
    void setValue(const Variant &value) override;
    void showValue(const Variant &value) override;
    Variant value() override;
    void relayout() override;
    QCheckBox *checkBox() const;
};

// A dictionary editor: one line per entry of m_lines.
class ListEditor : public SettingEditor
{
    Q_OBJECT

public:
    ListEditor(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::List; }
    void setValue(const Variant &value) override;
    void showValue(const Variant &value) override;
    Variant value() override;
    void retranslateLines() override;
    void setSetting(qint32 number) override;
    QComboBox *comboBox() const;

private:
    // The line of number `value`; -1 when there is none, or the search meets a value that is
    // no number.
    int lineOf(const Variant &value) const;
};

// A command button: runs the command named by its identifier.
class CommandButton : public SettingEditor
{
    Q_OBJECT

public:
    CommandButton(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Button; }
    void showValue(const Variant &) override {}
    void setCaption(const QString &caption) override;
    int fullHeight() const override { return 42; }
    void relayout() override;
};

// A section tab of the settings page.
class SectionTab : public QWidget
{
    Q_OBJECT

public:
    // `owner` holds the tabs and grows by 48 pixels per tab.
    explicit SectionTab(QWidget *owner);

    // The place on the strip, from 0 at the top.
    int index() const { return m_index; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The text key the caption is translated from.
    QString captionKey() const { return m_captionKey; }
    void setCaptionKey(const QString &key) { m_captionKey = key; }
    // The column the tab shows while it is checked.
    QWidget *column() const { return m_column; }
    void setColumn(QWidget *column) { m_column = column; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    // The index of the tab the strip last checked (0 before any).
    int checkedIndex() const;
    void updateStyle();
    // The number of changed settings on the tab, shown as a badge when not zero.
    void setChangeCount(int count);
    int changeCount() const { return m_changeCount; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void colorLeftBar(const QColor &color);
    QList<SectionTab *> siblings() const;

    QWidget *m_bar = nullptr;
    QWidget *m_rightPanel = nullptr;
    QWidget *m_leftBar = nullptr;
    QWidget *m_accent = nullptr;
    QWidget *m_shade = nullptr;
    QWidget *m_owner = nullptr;
    int m_index = 0;
    bool m_checked = false;
    QString m_caption;
    QWidget *m_column = nullptr;
    QString m_captionKey;
    int m_changeCount = 0;
};

// A combo box that leaves the mouse wheel to the page, so scrolling never changes a value.
class WheelSafeComboBox;

// The setting editor (text, integer, flag or list; not a button) a widget is, or nullptr.
SettingEditor *asSettingEditor(QObject *object);
