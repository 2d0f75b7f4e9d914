#pragma once

#include "core/Variant.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QStaticText>
#include <QWidget>

class QLabel;
class ElementHost;

// One line of a dictionary list.
struct DictionaryLine
{
    qint32 number = 0;
    QString key;
    qint32 state = 0;
};

// The element classes; routing tells them apart by exact class, not by inheritance.
enum class ElementKind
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
class Element : public QWidget
{
    Q_OBJECT

public:
    // `host` hears what the element reports and speaks its language; it outlives the element.
    Element(QWidget *parent, ElementHost &host);
    ~Element() override;

    virtual ElementKind kind() const { return ElementKind::Base; }

    // The name values are routed by.
    QString ident() const { return m_ident; }
    QString caption() const { return m_caption; }
    // Where a section's or column's children go.
    QWidget *body() const { return m_body; }
    // The text shown instead of the value, when there is one.
    Variant alternate() const { return m_alternate; }
    void setAlternate(const Variant &alternate) { m_alternate = alternate; }
    QColor color() const { return m_color; }
    // Whether the element hides while it has no value.
    bool autoHide() const { return m_autoHide; }
    const QList<DictionaryLine> &dictionaryLines() const { return m_lines; }

    void addDictionaryLine(qint32 id, const QString &dict);
    bool isChanged();

    virtual void setIdent(const QString &ident);
    virtual void setAutoHide(bool autoHide);
    virtual void setCaption(const QString &caption);
    virtual int fullHeight() const;
    virtual void setValue(const Variant &value);
    virtual Variant value();
    virtual void retranslateLines();
    // Applies fullHeight and passes the change up to the enclosing elements and the page.
    virtual void updateHeight();
    virtual void setColor(const QColor &color);

    // Lays the children out again after a change of size.
    virtual void relayout() {}
    // Puts the value on screen now (the repaint scheduled for it comes due).
    void repaintNow();
    // Captions itself anew in the window's language; the window's context calls it at a switch.
    virtual void retranslate() {}

protected:
    void resizeEvent(QResizeEvent *event) override;
    QString translated(const QString &key) const;
    // Repaints at the page's pace (five times a second) rather than at every value: a
    // line brings many values at once, and each repaint request walks up to the window. Without
    // `paint`, the value on show was only confirmed: its time is noted, nothing is drawn.
    void scheduleRepaint(bool paint = true);
    // When the value on show was last put there or confirmed, in ms since the epoch.
    qint64 shownAt() const { return m_shownAt; }

    ElementHost &m_host;
    QList<DictionaryLine> m_lines;
    Variant m_value;
    Variant m_readValue;
    Variant m_alternate;
    Variant m_shownValue;
    QColor m_color;
    QWidget *m_body = nullptr;
    QString m_caption;
    QString m_ident;
    bool m_autoHide = false;

private:
    bool m_repaintPending = false;
    bool m_paintPending = false;
    qint64 m_shownAt = 0;
};

// A read-only value of the monitoring page: caption, value and units on one line.
class DisplayItem : public Element
{
    Q_OBJECT

public:
    DisplayItem(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Item; }

    // The units named by the layout's key, translated now and at each language switch.
    void setUnitsKey(const QString &key);
    QString unitsKey() const { return m_unitsKey; }
    // Units a decoder tells, as they are.
    void setUnits(const QString &units);
    QString units() const { return m_units; }
    void retranslate() override;

    int fullHeight() const override;
    void setValue(const Variant &value) override;
    // No longer refreshed (the device went or was paused): shown dimmed, with the time of its
    // last update on hover, until a fresh value arrives.
    void setStale(bool stale);
    bool isStale() const { return m_stale; }
    QDateTime updatedAt() const { return QDateTime::fromMSecsSinceEpoch(shownAt()); }
    // The value text as painted: "Nodata" translated while empty, else the value and units.
    QString paintedValue() const;
    // The caption and value as painted in a row `width` pixels wide, each elided to its room.
    struct PaintedRow
    {
        QString caption;
        QString value;
        QString fullValue; // before eliding
        int valueLeft = 0;
        int captionWidth = 0; // of the caption as painted
    };
    PaintedRow paintedRow(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The context menu and the key P put the value on the plot, or take it off.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The caption's width in the item's font, measured and laid out once per caption: values
    // repaint many times a second, the caption stays.
    int captionAdvance() const;

    QString m_unitsKey;
    QString m_units;
    bool m_stale = false;
    mutable QString m_measuredCaption;
    mutable int m_captionAdvance = -1;
    mutable QStaticText m_captionText;
};

// A collapsible section: an icon and a caption over a body of items, columns or editors.
class Section : public Element
{
    Q_OBJECT

public:
    Section(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Caption; }

    void setCaption(const QString &caption) override;
    // The caption is the dictionary's text for `key`, now and at each language switch.
    void setCaptionKey(const QString &key);
    void retranslate() override;
    int fullHeight() const override;
    // One of a group of sections of which one at a time is open.
    void setSingle(bool single) { m_single = single; }
    bool isSingle() const { return m_single; }
    // Collapsed to its header.
    void setFlipped(bool flipped);
    bool isFlipped() const { return m_flipped; }
    // The text the header shows (the caption, shortened where it must be).
    QString shownCaption() const;
    void setIcon(const QString &name);
    int headerHeight() const { return m_caption.isEmpty() ? 0 : 24; }
    void relayout() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitCaption();
    QWidget *m_header = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_separator = nullptr;
    QString m_captionKey;
    bool m_flipped = false;
    bool m_single = false;
    int m_fittedWidth = -1;
    QString m_fittedCaption;
    struct Measure
    {
        int plain = 0;   // sum of the heights of the non-column children
        int columns = 0; // tallest column child
        int count = 0;   // number of column children
    };
    Measure measureBody() const;
};

// An 8-pixel gap.
class Separator : public Element
{
    Q_OBJECT

public:
    Separator(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Separator; }
};

// A vertical stack of sections; with equal heights the sections share the available height.
class Column : public Element
{
    Q_OBJECT

public:
    Column(QWidget *parent, ElementHost &host);
    ElementKind kind() const override { return ElementKind::Column; }

    void setEqualHeights(bool equal) { m_equalHeights = equal; }
    bool hasEqualHeights() const { return m_equalHeights; }
    int fullHeight() const override;
    void relayout() override;

private:
    bool m_equalHeights = false;
};

// The element a widget is, or nullptr.
Element *asElement(QObject *object);
