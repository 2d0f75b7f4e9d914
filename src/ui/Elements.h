#pragma once

#include "core/Variant.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class TElementHost;

// One line of a dictionary list.
struct TValues
{
    qint32 ID = 0;
    QString Dict;
    qint32 State = 0;
};

// The element classes; routing tells them apart by exact class, not by inheritance.
enum class TElementKind
{
    Base,
    Item,
    Caption,
    Separator,
    Column,
    Control,
    String,
    Integer,
    Flag,
    List,
    Button
};

// Base of every element of the monitoring and settings pages: an identifier for routing, a value
// and a height it computes itself so that sections and columns grow and shrink with their content.
class TBaseClass : public QWidget
{
    Q_OBJECT

public:
    // `host` hears what the element reports and speaks its language; it outlives the element.
    TBaseClass(QWidget *parent, TElementHost &host);
    ~TBaseClass() override;

    virtual TElementKind Kind() const { return TElementKind::Base; }

    QList<TValues> FValues;
    Variant FValue;
    Variant FBackValue;
    Variant FValueAlter;
    Variant FShowValue;
    QColor FColor;
    QWidget *FHeader = nullptr;
    QWidget *FBody = nullptr;
    QString FCaption;
    QString FFormat;
    int FSize = 0;
    int FPos = 0;
    bool FVisible = true;
    QString FIdent;
    QString FDict;
    bool FAutoHide = false;

    void AddDicItem(qint32 id, const QString &dict);
    bool Changed();

    virtual void AssignIdent(const QString &ident);
    virtual void AssignAutoHide(bool autoHide);
    virtual void AssignVisible(bool visible);
    virtual void AssignCaption(const QString &caption);
    virtual int FullHeight() const;
    virtual void SetValue(const Variant &value);
    virtual Variant GetValue();
    virtual void Init();
    // Applies FullHeight and passes the change up to the enclosing elements and the page.
    virtual void UpdateHeight();
    virtual void SetColor(const QColor &color);

    // Lays the children out again after a change of size.
    virtual void Relayout() {}

protected:
    void resizeEvent(QResizeEvent *event) override;
    QString Tr(const QString &key) const;

    TElementHost &m_host;
};

// A read-only value of the monitoring page: caption, value and units on one line.
class TItemClass : public TBaseClass
{
    Q_OBJECT

public:
    TItemClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Item; }

    QString F_Units; // units key as the layout writes it
    QString FUnits;  // its translation

    int FullHeight() const override;
    // The value text as painted: "Nodata" translated while empty, else the value and units.
    QString PaintedValue() const;
    // The caption as painted in `width` pixels next to a value of `valueWidth` pixels.
    QString PaintedCaption(int width, int valueWidth) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A collapsible section: an icon and a caption over a body of items, columns or editors.
class TCaptionClass : public TBaseClass
{
    Q_OBJECT

public:
    TCaptionClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Caption; }

    QLabel *FImage = nullptr;
    QLabel *FLabel = nullptr;
    bool FFlipped = false;
    bool FSingle = false;
    QWidget *FSeparator = nullptr;

    void AssignCaption(const QString &caption) override;
    int FullHeight() const override;
    void AssignFlipped(bool flipped);
    void AssignIcon(const QString &name);
    int HeaderHeight() const { return FCaption.isEmpty() ? 0 : 24; }
    void Relayout() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Measure
    {
        int plain = 0;   // sum of the heights of the non-column children
        int columns = 0; // tallest column child
        int count = 0;   // number of column children
    };
    Measure MeasureBody() const;
};

// An 8-pixel gap.
class TSeparatorClass : public TBaseClass
{
    Q_OBJECT

public:
    TSeparatorClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Separator; }
};

// A vertical stack of sections; with FEquil the sections share the available height.
class TColumnClass : public TBaseClass
{
    Q_OBJECT

public:
    TColumnClass(QWidget *parent, TElementHost &host);
    TElementKind Kind() const override { return TElementKind::Column; }

    bool FEquil = false;

    int FullHeight() const override;
    void Relayout() override;
};

// The element a widget is, or nullptr.
TBaseClass *AsElement(QObject *object);
