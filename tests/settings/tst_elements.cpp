/*
 * Qt Test suite that builds the page widgets (columns, sections, display rows, setting editors,
 * tabs) on a bare page and checks their heights, painted text, repaints and state. Each test hangs
 * its widgets on a page made by init() and deleted by cleanup(), while one fake host is shared by
 * the whole run. Most tests never show the page, so they read computed results such as
 * fullHeight() or paintedValue(); the repaint test has to show it, because it counts real paint
 * events. Table-driven tests take their rows from the matching _data slot.
 */
#include "settings/SettingEditors.h"
#include "support/FakeElementHost.h"
#include "ui/Elements.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Lets a Variant travel inside a QVariant, which addColumn<Variant>() and QFETCH need for the
// repaint table.
Q_DECLARE_METATYPE(Variant)

class TestElements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function, and for table-driven ones
    // around each row, so no widget carries over from row to row.
    void init();
    void cleanup();
    void autoHideGrowsAndShrinksThroughSectionAndColumn();
    void emptyValueShowsNodataInGrey();
    void onlyWhatChangesIsRepainted_data();
    void onlyWhatChangesIsRepainted();
    void captionStaysReadable_data();
    void captionStaysReadable();
    void unitsAreNotRepeated_data();
    void unitsAreNotRepeated();
    void sectionCaptionLongWhileItFits();
    void sectionHeights();
    void accordion();
    void integerReadsWideNumbers();
    void flagAndList();
    void unreportedSettingIsFlagged();
    void tabsCheckOneAtATime();

private:
    // Outlives the pages: it is one object for the whole run, so init() makes it forget what the
    // previous test left.
    FakeElementHost m_host;
    QWidget *m_page = nullptr;
};

void TestElements::init()
{
    m_host.forget();
    m_page = new QWidget;
    m_page->resize(400, 800);
}

void TestElements::cleanup()
{
    // Takes the widgets of the test with it, since they are all children or deeper descendants of
    // the page; tests therefore create them with plain new.
    delete m_page;
}

void TestElements::autoHideGrowsAndShrinksThroughSectionAndColumn()
{
    auto *column = new Column(m_page, m_host);
    auto *section = new Section(column->body(), m_host);
    section->setCaption("SECTION");
    section->setAutoHide(true);
    auto *item = new DisplayItem(section->body(), m_host);
    item->setAutoHide(true);
    // Only the starting state is asked for by hand. After this, setValue() on the innermost item
    // alone has to carry the new height up through the section to the column.
    column->updateHeight();
    QCOMPARE(item->fullHeight(), 0);
    QCOMPARE(section->fullHeight(), 0);
    QCOMPARE(column->fullHeight(), 0);

    item->setValue(Variant(12));
    QCOMPARE(item->height(), 22);
    // Header 24, one row 22 and 16 more that belong to the section itself, 62 in all. The column
    // adds nothing of its own.
    QCOMPARE(section->fullHeight(), 24 + 22 + 16);
    QCOMPARE(section->height(), 62);
    QCOMPARE(column->fullHeight(), 62);

    item->setValue(Variant());
    QCOMPARE(item->height(), 0);
    QCOMPARE(section->height(), 0);
    QCOMPARE(column->fullHeight(), 0);
}

void TestElements::emptyValueShowsNodataInGrey()
{
    auto *item = new DisplayItem(m_page, m_host);
    item->setUnits("km/h");
    // The units are set already, yet they must not follow the placeholder; they appear only once
    // there is a value.
    QCOMPARE(item->paintedValue(), QStringLiteral("no data"));
    QCOMPARE(item->fullHeight(), 22); // no auto-hide: it stays
    item->setValue(Variant::null());
    QCOMPARE(item->paintedValue(), QStringLiteral("no data"));
    item->setValue(Variant(12.5));
    QCOMPARE(item->paintedValue(), QStringLiteral("12.5 km/h"));
}

void TestElements::onlyWhatChangesIsRepainted_data()
{
    // Each row describes the second state. The first is the same for all: text "12.5", green,
    // caption "PIN 0. Output".
    QTest::addColumn<Variant>("next");
    QTest::addColumn<QColor>("nextColor");
    QTest::addColumn<QString>("nextCaption");
    QTest::addColumn<bool>("staleBefore");
    QTest::addColumn<bool>("painted");
    const QColor green(ElementGreen);
    const Variant value(QStringLiteral("12.5"));
    const QString pin = QStringLiteral("PIN 0. Output");
    QTest::newRow("the same value") << value << green << pin << false << false;
    QTest::newRow("a new value") << Variant(QStringLiteral("12.6")) << green << pin << false
                                 << true;
    // Both would be drawn as 12.5, but one Variant holds text and the other a number, and that
    // difference counts as a change.
    QTest::newRow("a number spelt alike") << Variant(12.5) << green << pin << false << true;
    QTest::newRow("a new colour") << value << QColor(ElementRed) << pin << false << true;
    QTest::newRow("a new caption") << value << green << "PIN 0. Input" << false << true;
    QTest::newRow("fresh after stale") << value << green << pin << true << true;
}

void TestElements::onlyWhatChangesIsRepainted()
{
    // A repeated value is confirmed (its time moves on) without being drawn again.
    QFETCH(Variant, next);
    QFETCH(QColor, nextColor);
    QFETCH(QString, nextCaption);
    QFETCH(bool, staleBefore);
    QFETCH(bool, painted);
    auto *item = new DisplayItem(m_page, m_host);
    item->resize(300, 22);
    int paints = 0;
    struct PaintCounter : QObject
    {
        // A reference to the test's own counter, so the test can set it back to zero between the
        // two states.
        int &count;
        PaintCounter(int &counter, QObject *parent)
            : QObject(parent)
            , count(counter)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            // False passes the event on, so the item still paints as usual while being counted.
            return false;
        }
    };
    item->installEventFilter(new PaintCounter(paints, item));
    m_page->show();
    // Paint events arrive only once the window is exposed; without the wait the first count could
    // stay at zero.
    QVERIFY(QTest::qWaitForWindowExposed(m_page));

    // Sets the caption, value and colour as a decoder does and waits until the page's pace has
    // shown them: whatever repaint they asked for has happened then.
    const auto show = [item](const QString &caption, const Variant &value, const QColor &color) {
        // Taken before the setters, so that a later updatedAt() proves this very call was handled.
        // It also works for a repeated value, whose time moves on without a repaint.
        const QDateTime before = item->updatedAt();
        item->setCaption(caption);
        item->setColor(color);
        item->setValue(value);
        QTRY_VERIFY(item->updatedAt() > before);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    show(QStringLiteral("PIN 0. Output"), Variant(QStringLiteral("12.5")), QColor(ElementGreen));
    // Proves that the counter sees paints at all; otherwise the rows expecting none would pass for
    // nothing.
    QVERIFY(paints > 0);
    if (staleBefore)
        item->setStale(true);
    // Lets any repaint caused by setStale() happen before the count is cleared, so that it isn't
    // credited to the fresh value.
    QCoreApplication::processEvents();
    paints = 0;
    show(nextCaption, next, nextColor);
    QCOMPARE(paints > 0, painted);
}

void TestElements::captionStaysReadable_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("captionElided");
    QTest::addColumn<bool>("valueElided");
    // As the width shrinks, the value is cut first and the caption only when that isn't enough: at
    // 150 just the value is elided, at 90 both are.
    QTest::newRow("room for all") << 400 << false << false;
    QTest::newRow("the value gives way") << 150 << false << true;
    QTest::newRow("then the caption") << 90 << true << true;
}

void TestElements::captionStaysReadable()
{
    QFETCH(int, width);
    QFETCH(bool, captionElided);
    QFETCH(bool, valueElided);
    auto *item = new DisplayItem(m_page, m_host);
    item->setCaption("Server 1");
    item->setValue(Variant(QStringLiteral("packages confirmed 8")));
    const DisplayItem::PaintedRow row = item->paintedRow(width);
    QCOMPARE(row.caption != "Server 1", captionElided);
    QVERIFY(row.caption.startsWith(u'S'));
    QCOMPARE(row.value.endsWith(u'…'), valueElided);
    // Whatever was cut, the value must end inside the row: its left edge plus its text width may
    // not pass the given width.
    QVERIFY(row.valueLeft + item->fontMetrics().horizontalAdvance(row.value) <= width);
}

void TestElements::unitsAreNotRepeated_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("painted");

    QTest::newRow("the same units") << "Mileage [km]"
                                    << "km"
                                    << "48213";
    // The bracketed units needn't be spelt like the item's own: "h" matches "hour", and in the
    // next row a Cyrillic letter matches "l.".
    QTest::newRow("another form") << "Engine running time [h]"
                                  << "hour"
                                  << "48213";
    QTest::newRow("another language") << "Запас топлива [л]"
                                      << "l."
                                      << "48213";
    QTest::newRow("no units in the caption") << "Mileage"
                                             << "km"
                                             << "48213 km";
    // Brackets alone mean nothing: with no units set, the value stays bare.
    QTest::newRow("no units at all") << "PIN 0. Out [mode 1]"
                                     << ""
                                     << "48213";
}

void TestElements::unitsAreNotRepeated()
{
    QFETCH(QString, caption);
    QFETCH(QString, units);
    auto *item = new DisplayItem(m_page, m_host);
    item->setUnits(units);
    item->setCaption(caption);
    item->setValue(Variant(48213));
    QFETCH(QString, painted);
    QCOMPARE(item->paintedValue(), painted);
}

void TestElements::sectionCaptionLongWhileItFits()
{
    auto *section = new Section(m_page, m_host);
    // The bar separates a long caption from a short one; the section shows the long one if it
    // fits.
    section->setCaption("INPUTS and OUTPUTS|I/O");
    section->resize(400, 60);
    // The page is never shown, and Qt holds back resize events for hidden widgets, so the layout
    // is run by hand after each resize.
    section->relayout();
    QCOMPARE(section->shownCaption(), QStringLiteral("INPUTS and OUTPUTS"));
    QCOMPARE(section->headerHeight(), 24);
    section->resize(80, 60);
    section->relayout();
    QCOMPARE(section->shownCaption(), QStringLiteral("I/O"));
}

void TestElements::sectionHeights()
{
    auto *section = new Section(m_page, m_host);
    section->setCaption("Modem");
    new Separator(section->body(), m_host);
    QCOMPARE(section->fullHeight(), 24 + 8 + 16);
    section->setFlipped(true);
    // Flipping takes 16 off, from 48 to 32. Clearing the caption then removes the header's 24 and
    // leaves 8.
    QCOMPARE(section->fullHeight(), 24 + 8);
    section->setCaption(QString());
    QCOMPARE(section->headerHeight(), 0);
    QCOMPARE(section->fullHeight(), 8);

    auto *hidden = new Section(m_page, m_host);
    hidden->setCaption("CAN");
    hidden->setAutoHide(true);
    auto *item = new DisplayItem(hidden->body(), m_host);
    item->setAutoHide(true);
    // The item has no value, so it hides, and the section follows it to zero, header included,
    // although it has a caption.
    QCOMPARE(hidden->fullHeight(), 0);
}

void TestElements::accordion()
{
    auto *column = new Column(m_page, m_host);
    QList<Section *> sections;
    for (int i = 0; i < 3; ++i) {
        auto *section = new Section(column->body(), m_host);
        section->setCaption(QStringLiteral("S%1").arg(i));
        // Sections 0 and 1 form the group in which unflipping one flips the other; section 2 stays
        // outside and must never react.
        section->setSingle(i < 2);
        sections.append(section);
    }
    sections[0]->setFlipped(false);
    sections[1]->setFlipped(false);
    QVERIFY(sections[0]->isFlipped());
    QVERIFY(!sections[1]->isFlipped());
    QVERIFY(!sections[2]->isFlipped()); // not in the group
    sections[0]->setFlipped(false);
    QVERIFY(sections[1]->isFlipped());
    QVERIFY(!sections[2]->isFlipped());
}

void TestElements::integerReadsWideNumbers()
{
    auto *wide = new IntegerEditor(m_page, m_host);
    // 4294967295 is the largest unsigned 32-bit number, beyond a signed 32-bit int, so the editor
    // must not pass its text through one.
    wide->setMaximum(Variant(qint64(4294967295)));
    wide->lineEdit()->setText("4294967295");
    QCOMPARE(wide->value().toString(), QStringLiteral("4294967295"));
}

void TestElements::flagAndList()
{
    auto *flag = new FlagEditor(m_page, m_host);
    flag->setValue(Variant(1));
    QVERIFY(flag->checkBox()->isChecked());
    QCOMPARE(flag->value().toString(), QStringLiteral("1"));
    // The text "0" has to be read as a number; taking any non-empty text as true would leave the
    // box checked.
    flag->setValue(Variant(QStringLiteral("0")));
    QVERIFY(!flag->checkBox()->isChecked());
    flag->setValue(Variant(QStringLiteral("1")));
    QVERIFY(flag->checkBox()->isChecked());
    flag->setValue(Variant());
    QVERIFY(!flag->checkBox()->isChecked());

    auto *list = new ListEditor(m_page, m_host);
    list->addDictionaryLine(0, "UnitsOFF");
    list->addDictionaryLine(1, "UnitsON");
    list->addDictionaryLine(2, "Error");
    list->retranslateLines();
    QCOMPARE(list->comboBox()->itemText(1), QStringLiteral("On"));
    list->setValue(Variant(2));
    QCOMPARE(list->comboBox()->currentIndex(), 2);
    list->setValue(Variant(7));
    // No line has the key 7, so the earlier choice of 2 stays. The text "abc" is ignored likewise,
    // and must not turn into 0 and pick the first line.
    QCOMPARE(list->value().toString(), QStringLiteral("2"));
    list->setValue(Variant(QStringLiteral("abc")));
    QCOMPARE(list->comboBox()->currentIndex(), 2);
    m_host.context().setLanguage(0);
    list->retranslateLines();
    QCOMPARE(list->comboBox()->itemText(1), QStringLiteral("Вкл"));
    // Relabelling the lines in another language must not move the selection.
    QCOMPARE(list->comboBox()->currentIndex(), 2);
    list->setValue(Variant());
    // Unlike an unknown key, an empty value does clear the choice.
    QVERIFY(list->value().isEmpty());
}

void TestElements::unreportedSettingIsFlagged()
{
    auto *list = new ListEditor(m_page, m_host);
    list->setCaption("Protocol");
    list->markUnreported();
    QCOMPARE(list->captionLabel()->palette().color(QPalette::WindowText),
             Theme::legible(Qt::red, Theme::current().panel));
    // The focus events are sent straight to the combo box, so the test needs neither a visible
    // window nor real focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(list->comboBox(), &focusIn);
    QVERIFY(!list->comboBox()->isEnabled());
    QCOMPARE(m_host.hints.constLast().second,
             QStringLiteral("The parameter \"Protocol\" is not available for use. Please update "
                            "your device."));
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(list->comboBox(), &focusOut);
    // The box is disabled only while it has focus; enabled again, it can take focus and give the
    // hint the next time.
    QVERIFY(list->comboBox()->isEnabled());
}

void TestElements::tabsCheckOneAtATime()
{
    auto *strip = new QWidget(m_page);
    strip->resize(300, 10);
    auto *first = new SectionTab(strip);
    auto *second = new SectionTab(strip);
    // The strip started 10 high, so adding tabs is what sets its height. A tab's index follows the
    // order of creation, from 0.
    QCOMPARE(strip->height(), 96);
    QCOMPARE(second->index(), 1);
    auto *page1 = new Column(m_page, m_host);
    auto *page2 = new Column(m_page, m_host);
    first->setColumn(page1);
    second->setColumn(page2);
    first->setChecked(true);
    second->setChecked(true);
    QVERIFY(!first->isChecked());
    QVERIFY(second->isChecked());
    // isVisible() would be false for both columns, as the page itself isn't shown; isVisibleTo()
    // asks only about the state below the page.
    QVERIFY(page2->isVisibleTo(m_page));
    QVERIFY(!page1->isVisibleTo(m_page));
    QCOMPARE(first->checkedIndex(), 1);
    // The strip keeps it: tabs built anew paint their bars by it until one of them is checked.
    delete first;
    delete second;
    // The new tab is the only one on the strip, yet it reports 1, the index left by the deleted
    // second tab.
    QCOMPARE((new SectionTab(strip))->checkedIndex(), 1);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(TestElements)
#include "tst_elements.moc"
