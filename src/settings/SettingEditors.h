#pragma once

#include "ui/Elements.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class SettingsModel;

// Base of the setting editors: caption label, editor and units label on a 23-pixel line.
class TControlClass : public TBaseClass
{
    Q_OBJECT

public:
    TControlClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Control; }

    bool FIsSet = false;
    QLabel *FCLabel = nullptr;
    QLabel *FULabel = nullptr;
    QWidget *FControl = nullptr;
    qint32 FSetting = 0;
    qint32 FBit = -1;
    Variant FMin;
    Variant FMax;
    QString FUnits;

    void AssignCaption(const QString &caption) override;
    int FullHeight() const override { return 23; }
    void SetValue(const Variant &value) override;
    // Loses the value without counting as reported: nothing of it is written until the device
    // or a file supplies the setting again. An editor without a value has no error either.
    void ClearValue();
    virtual void SetSetting(qint32 number);
    void AssignUnits(const QString &units);
    // Shows row `row` of `model`: what the editor holds is the row's value from now on.
    void Bind(SettingsModel &model, int row);
    // The device or a file supplied the value.
    bool IsSet() const;
    // Red labels for a setting the device never reported.
    void Colorize();
    void Relayout() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void AttachEditor(QWidget *editor);
    void ColorLabels(const QColor &color);
    // Hands what the editor shows to its model row.
    void Sync();
    virtual bool IsEditBox() const { return false; }
    virtual bool CaptionAlwaysShown() const { return true; }

private:
    SettingsModel *m_model = nullptr;
    int m_row = -1;
};

// The common part of the text and integer editors: an edit box that shows the value and, for
// a display-only field (setting 0), is read-only and centred.
class TEditBoxClass : public TControlClass
{
    Q_OBJECT

public:
    TEditBoxClass(QWidget *parent, TElementHost &host);
    void SetValue(const Variant &value) override;
    void SetSetting(qint32 number) override;
    QLineEdit *Edit() const;

protected:
    bool IsEditBox() const override { return true; }
    // Checks the text on every change and reports the outcome to the error registry.
    virtual void Validate() = 0;
};

// A text editor.
class TStringClass : public TEditBoxClass
{
    Q_OBJECT

public:
    using TEditBoxClass::TEditBoxClass;
    TElementKind Kind() const override { return TElementKind::String; }
    Variant GetValue() override;

protected:
    void Validate() override;
};

// An integer editor.
class TIntegerClass : public TEditBoxClass
{
    Q_OBJECT

public:
    using TEditBoxClass::TEditBoxClass;
    TElementKind Kind() const override { return TElementKind::Integer; }
    Variant GetValue() override;
    void Relayout() override;

protected:
    void Validate() override;
};

// A flag editor (one bit of a setting).
class TFlagClass : public TControlClass
{
    Q_OBJECT

public:
    TFlagClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Flag; }
    void SetValue(const Variant &value) override;
    Variant GetValue() override;
    void Relayout() override;
    QCheckBox *Check() const;
};

// A dictionary editor: one line per entry of FValues.
class TListClass : public TControlClass
{
    Q_OBJECT

public:
    TListClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::List; }
    void SetValue(const Variant &value) override;
    Variant GetValue() override;
    void Init() override;
    void SetSetting(qint32 number) override;
    QComboBox *Combo() const;

private:
    // The line of number `value`; -1 when there is none, or the search meets a value that is
    // no number.
    int IndexOf(const Variant &value) const;
};

// A command button: runs the command named by its identifier.
class TButtonClass : public TControlClass
{
    Q_OBJECT

public:
    TButtonClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Button; }
    void AssignCaption(const QString &caption) override;
    int FullHeight() const override { return 42; }
    void Relayout() override;
};

// A section tab of the settings page.
class TTabPanel : public QWidget
{
    Q_OBJECT

public:
    // `owner` holds the tabs and grows by 48 pixels per tab.
    explicit TTabPanel(QWidget *owner);

    QWidget *BPanel = nullptr;
    QWidget *RPanel = nullptr;
    QWidget *LPanel = nullptr;
    QWidget *APanel = nullptr;
    QWidget *SPanel = nullptr;
    QWidget *FOwner = nullptr;
    int FIndex = 0;
    bool FChecked = false;
    QString FCaption;
    QWidget *FWinControl = nullptr;
    QString FDict;

    void SetCaption(const QString &caption);
    void AssignChecked(bool checked);
    void UpdateStyle();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ColorLeftBar(const QColor &color);
    QList<TTabPanel *> Siblings() const;
};

// A combo box that leaves the mouse wheel to the page, so scrolling never changes a value.
class TMyComboBox;

// The setting editor (text, integer, flag or list; not a button) a widget is, or nullptr.
TControlClass *AsSettingEditor(QObject *object);
