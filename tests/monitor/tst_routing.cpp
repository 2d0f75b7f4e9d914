/*
 * Builds a complete MonitorPage and sends values by name through a ValueRouter, then checks which
 * element took each value, how tall it became and how the panels were arranged. Each test starts
 * from a new page and router made by init(). Tests find elements with item() and section(), which
 * ask the router, and find panels by object name on the page. Layout changes may need the event
 * loop, so checks that depend on them wait with the QTRY macros.
 */
#include "i18n/Dictionary.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueHistory.h"
#include "monitor/ValueRouter.h"
#include "settings/SettingEditors.h"
#include "support/FakeElementHost.h"
#include "ui/Elements.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

class TestRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sectionsAndButtonsAreNeverHit();
    void shallowerAndEarlierWin();
    void indexFollowsRenameAndDestruction();
    void emptyValueHidesTheItem();
    void itemsAndSensorsAddedAtRunTime();
    void clearingKeepsTheElements();
    void fourthColumnAppearsWithContent();
    void tallColumnsScroll();
    void flowPanels_data();
    void flowPanels();
    void narrowPageKeepsLongValuesWhole();
    void layoutBuildsTheShippedPage();
    void numbersShownJoinTheHistory();
    void itemPutsItsValueOnThePlot();

private:
    DisplayItem *item(const QString &ident) const;
    Section *section(const QString &ident) const;
    FakeElementHost m_host;
    std::unique_ptr<MonitorPage> m_page;
    std::unique_ptr<ValueRouter> m_router;
};

void TestRouting::init()
{
    // The host belongs to the test object and outlives each page, so what it recorded in the
    // previous test has to be dropped first.
    m_host.forget();
    m_page = std::make_unique<MonitorPage>(m_host);
    m_page->resize(1100, 700);
    m_page->build();
    // The page must be shown, since several tests check isVisible() and real widths and heights.
    m_page->show();
    m_router = std::make_unique<ValueRouter>(*m_page, m_host);
}

void TestRouting::cleanup()
{
    // The router was constructed on the page, so it goes first, while the page still exists.
    m_router.reset();
    m_page.reset();
}

DisplayItem *TestRouting::item(const QString &ident) const
{
    Element *element = m_router->find(ident);
    // Checking the kind first makes the cast valid. An unknown name and a name held by another
    // kind of element both give null, and most callers use the result without checking it.
    return element && element->kind() == ElementKind::Item ? static_cast<DisplayItem *>(element)
                                                           : nullptr;
}

Section *TestRouting::section(const QString &ident) const
{
    Element *element = m_router->find(ident);
    // Works as item() does, for elements of the Caption kind.
    return element && element->kind() == ElementKind::Caption ? static_cast<Section *>(element)
                                                              : nullptr;
}

void TestRouting::sectionsAndButtonsAreNeverHit()
{
    QVERIFY(!m_router->route("_GSMModem", Variant(1), {}, ElementGreen));
    Section *header = section("_GSMModem");
    // The section exists and find() returns it, yet route() must report a miss and leave its value
    // empty.
    QVERIFY(header->value().isEmpty());
    // The button is a child of the section's body, so the page deletes it. It proves that the
    // refusal also covers elements made after the router.
    auto *button = new CommandButton(header->body(), m_host);
    button->setIdent("FindSensors250");
    QVERIFY(!m_router->route("FindSensors250", Variant(1), {}, ElementGreen));
    QVERIFY(!m_router->route("no such element", Variant(1), {}, ElementGreen));
}

void TestRouting::shallowerAndEarlierWin()
{
    Section *header = section("_GSMModem");
    // A deeper item of the same name, created before a shallower one.
    auto *inner = new Section(header->body(), m_host);
    auto *deep = new DisplayItem(inner->body(), m_host);
    deep->setIdent("twin");
    // Made after the deeper twin and before the later one: it wins over the first by depth and
    // over the second by order of creation. The three spellings twin, TWIN and Twin must count as
    // one name.
    auto *shallow = new DisplayItem(header->body(), m_host);
    shallow->setIdent("TWIN");
    auto *later = new DisplayItem(header->body(), m_host);
    later->setIdent("twin");
    QVERIFY(m_router->route("Twin", Variant(5), {}, ElementGreen));
    QCOMPARE(shallow->value().toString(), QStringLiteral("5"));
    QVERIFY(deep->value().isEmpty());
    QVERIFY(later->value().isEmpty());
    // With the winner gone, the name must pass to the next best, which is the other item at the
    // same depth and not the older, deeper one.
    delete shallow;
    QVERIFY(m_router->route("twin", Variant(6), {}, ElementGreen));
    QCOMPARE(later->value().toString(), QStringLiteral("6"));
    QVERIFY(deep->value().isEmpty());
}

void TestRouting::indexFollowsRenameAndDestruction()
{
    // The same name objects, routed again and again as the decoders do.
    const QString speed = QStringLiteral("_Speed");
    // Written in lower case while the item is renamed to _SpeedRenamed, so the index has to ignore
    // case after a rename too.
    const QString renamed = QStringLiteral("_speedrenamed");
    QVERIFY(m_router->route(speed, Variant(1), {}, ElementGreen));
    DisplayItem *shown = item(speed);
    shown->setIdent("_SpeedRenamed");
    // The old name must stop matching at once, although the same string object has just been
    // routed with success.
    QVERIFY(!m_router->route(speed, Variant(1), {}, ElementGreen));
    QVERIFY(m_router->route(renamed, Variant(2), {}, ElementGreen));
    QCOMPARE(shown->value().toString(), QStringLiteral("2"));
    // The element is deleted without telling the router. The next route() must miss; a pointer
    // still held for this name would lead to freed memory.
    delete shown;
    QVERIFY(!m_router->route(renamed, Variant(3), {}, ElementGreen));
    auto *newcomer = new DisplayItem(section("_GSMModem")->body(), m_host);
    newcomer->setIdent(speed);
    // This name has missed since the rename, so a miss must not be remembered once a new element
    // takes the name.
    QVERIFY(m_router->route(speed, Variant(4), {}, ElementGreen));
    QCOMPARE(newcomer->value().toString(), QStringLiteral("4"));
}

void TestRouting::emptyValueHidesTheItem()
{
    DisplayItem *speed = item("_Speed");
    // The item has had no value yet and therefore takes no room. A value brings it to 22 pixels,
    // and an empty one takes it back to 0.
    QCOMPARE(speed->height(), 0);
    QVERIFY(m_router->route("_Speed", Variant(12.5), "fast", ElementRed));
    QCOMPARE(speed->height(), 22);
    QCOMPARE(speed->color(), QColor(ElementRed));
    QCOMPARE(speed->alternate().toString(), QStringLiteral("fast"));
    QCOMPARE(speed->paintedValue(), QStringLiteral("12.5 km/h"));
    // The events are sent straight to the item, so the test does not depend on where the real
    // pointer is. While hovered, the item paints its alternate text with the same units after it.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(speed, &enter);
    QCOMPARE(speed->paintedValue(), QStringLiteral("fast km/h"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(speed, &leave);
    QCOMPARE(speed->paintedValue(), QStringLiteral("12.5 km/h"));
    QVERIFY(m_router->route("_Speed", Variant(), {}, ElementGreen));
    QCOMPARE(speed->height(), 0);
}

void TestRouting::itemsAndSensorsAddedAtRunTime()
{
    // A display item joins an existing section, once; nothing joins a missing one.
    QVERIFY(m_router->ensureDisplayItem("_Fuel9", "_InputOutput", "Fuel 9"));
    DisplayItem *fuel = item("_Fuel9");
    QVERIFY(fuel && fuel->autoHide());
    QCOMPARE(fuel->parentWidget(), section("_InputOutput")->body());
    // Asking again for an existing item succeeds and must leave the same object in place, with no
    // second one under that name.
    QVERIFY(m_router->ensureDisplayItem("_Fuel9", "_InputOutput", "again"));
    QCOMPARE(item("_Fuel9"), fuel);
    QVERIFY(!m_router->ensureDisplayItem("_Fuel10", "no such section", "Fuel 10"));
    // The target section exists, but the name already belongs to a section, so no display item can
    // take it.
    QVERIFY(!m_router->ensureDisplayItem("_GSMModem", "_InputOutput", "a section"));
    m_router->setItemCaption("_Fuel9", "Fuel level 9");
    m_router->setItemUnits("_Fuel9", "l");
    QCOMPARE(fuel->caption(), QStringLiteral("Fuel level 9"));
    // Units alone are not painted: without a value the item shows the translated Nodata text and
    // no "l" after it.
    QCOMPARE(fuel->paintedValue(), translate(1, "Nodata"));

    // The search list needs its section.
    QVERIFY(!m_router->clearSensorResults());
    // The router looks the list up by this ident, so a section named SensorResult must exist
    // before results are added or cleared.
    auto *results = new Section(m_page.get(), m_host);
    results->setIdent("SensorResult");
    m_router->addSensorResult("FindResultSensors1", "TH 1");
    m_router->addSensorResult("FindResultSensors2", "TH 2");
    QCOMPARE(results->body()->findChildren<TextEditor *>().size(), 2);
    // A text editor takes a routed value as well, so hits are not limited to display items.
    QVERIFY(m_router->route("FindResultSensors2", Variant(QStringLiteral("00AB")), {}, 0));
    QVERIFY(m_router->clearSensorResults());
    // Checked without running the event loop: the editors must be out of the section by the time
    // clearSensorResults() returns.
    QVERIFY(results->body()->findChildren<TextEditor *>().isEmpty());
}

void TestRouting::clearingKeepsTheElements()
{
    m_router->route("_Speed", Variant(12), {}, ElementGreen);
    // Only the values go. The item is still found by name afterwards, and the next route() reaches
    // it.
    ValueRouter::clearValues(m_page.get());
    QVERIFY(item("_Speed")->value().isEmpty());
    QVERIFY(m_router->route("_Speed", Variant(13), {}, ElementGreen));
}

void TestRouting::fourthColumnAppearsWithContent()
{
    auto *fourth = m_page->findChild<QWidget *>(QStringLiteral("PanelS4"));
    auto *first = m_page->findChild<QWidget *>(QStringLiteral("PanelS1"));
    QVERIFY(!fourth->isVisibleTo(m_page.get()));
    // Three columns share the width less two gaps of 5: at 1100 pixels, (1100 - 10) / 3 gives 363.
    // The comparison is >= because the last column also takes the pixels left by the division.
    QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("PanelS3"))->width() >=
            (m_page->width() - 10) / 3);
    m_router->route("_CanSpeed", Variant(80), {}, ElementGreen);
    QTRY_VERIFY(fourth->isVisibleTo(m_page.get()));
    // Four columns have three gaps of 5 between them: at 1100 pixels, (1100 - 15) / 4 gives 271.
    // The first column never gets the remainder, so equality holds.
    QCOMPARE(first->width(), (m_page->width() - 15) / 4);
    // An empty value leaves the panel with nothing to show, and the column must go away again.
    m_router->route("_CanSpeed", Variant(), {}, ElementGreen);
    QTRY_VERIFY(!fourth->isVisibleTo(m_page.get()));
}

void TestRouting::tallColumnsScroll()
{
    m_page->resize(800, 60); // shorter than the sections' headers alone
    auto *scroll = m_page->findChild<QScrollArea *>(QStringLiteral("InfoScrollBox"));
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Scrolled to the end, the last section of the first column is on show.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto *first = m_page->findChild<QWidget *>(QStringLiteral("PanelS1"));
    // The first column fills the full height of the scrolled content, so if the content's bottom
    // can be reached, so can the column's.
    QCOMPARE(first->height(), scroll->widget()->height());
    QVERIFY(scroll->widget()->height() <=
            scroll->viewport()->height() + scroll->verticalScrollBar()->maximum());
    m_page->resize(1100, 700);
}

void TestRouting::flowPanels_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QRect>>("panels");
    const QList<int> four{300, 200, 100, 400};
    // Columns are (1260 - 15) / 4 = 311 wide, and the last one takes the remainder: 1260 - 948 =
    // 312. No panel is taller than the 500 of the page, so all are stretched to 500.
    QTest::newRow("four side by side, as tall as the page")
        << four << 1260
        << QList<QRect>{
               {0, 0, 311, 500}, {316, 0, 311, 500}, {632, 0, 311, 500}, {948, 0, 312, 500}};
    // Columns are (690 - 5) / 2 = 342 and 343 wide. Panels keep their own heights here, and each
    // column stacks on its own: the third starts at 300 + 5 = 305, the fourth at 200 + 5 = 205.
    QTest::newRow("two columns, the third and fourth under the first and second")
        << four << 690
        << QList<QRect>{
               {0, 0, 342, 300}, {347, 0, 343, 200}, {0, 305, 342, 100}, {347, 205, 343, 400}};
    // Each panel starts 5 below the one before: 300 + 5 = 305, then 305 + 200 + 5 = 510.
    QTest::newRow("one column") << QList<int>{300, 200, 100} << 250
                                << QList<QRect>{
                                       {0, 0, 250, 300}, {0, 305, 250, 200}, {0, 510, 250, 100}};
    // The second panel needs 900, more than the page's 500, so all three become 900 tall. The
    // widths are (800 - 10) / 3 = 263, and 264 for the last.
    QTest::newRow("three side by side, the tallest sets the height")
        << QList<int>{300, 900, 100} << 800
        << QList<QRect>{{0, 0, 263, 900}, {268, 0, 263, 900}, {536, 0, 264, 900}};
}

void TestRouting::flowPanels()
{
    QFETCH(QList<int>, heights);
    QFETCH(int, width);
    QFETCH(QList<QRect>, panels);
    // The last argument is the page height, 500 for each row.
    QCOMPARE(MonitorPage::flowPanels(heights, width, 500), panels);
}

void TestRouting::narrowPageKeepsLongValuesWhole()
{
    // The page as an 800-pixel window leaves it, with its longest values and all four panels.
    m_page->resize(710, 560);
    // A value for this item brings up the fourth panel, which leaves the others less room. The
    // long values are sent only after it is there.
    m_router->route("_CanSpeed", Variant(80), {}, ElementGreen);
    QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("PanelS4"))->isVisibleTo(m_page.get()));
    const QList<std::pair<QString, QString>> values{{"_DeviceIMEI", "861536030196437"},
                                                    {"_InternalTtime", "14.12.2026 03:41:22"},
                                                    {"_ModemSIMICCID0", "89701010000012345678"},
                                                    {"_BluetoothMAC", "00:1A:7D:DA:71:13"}};
    for (const auto &[ident, value] : values)
        m_router->route(ident, Variant(value), {}, ElementGreen);
    for (const auto &[ident, value] : values) {
        DisplayItem *shown = item(ident);
        QTRY_VERIFY(shown->isVisible());
        // paintedRow() tells what would be drawn at the item's present width. Equality with the
        // full value and caption means that neither was shortened to fit.
        const DisplayItem::PaintedRow row = shown->paintedRow(shown->width());
        QCOMPARE(row.value, value);
        QCOMPARE(row.caption, shown->caption());
    }
    m_page->resize(1100, 700);
}

void TestRouting::layoutBuildsTheShippedPage()
{
    // Units: translated for items.
    QCOMPARE(item("_Altitude")->unitsKey(), QStringLiteral("Units_M"));
    QCOMPARE(item("_Altitude")->units(), QStringLiteral("m"));
    QCOMPARE(item("_Azimuth")->units(), QStringLiteral("°"));
    QCOMPARE(item("3 _InOut")->caption(), QStringLiteral("PIN 3. In / Out"));
    Section *io = section("_InputOutput");
    QVERIFY(!io->autoHide());
    QCOMPARE(io->fullHeight(), 24 + 16); // header only while empty
    Section *can = section("_CanSensors");
    QVERIFY(can->autoHide());
    // An empty section that hides itself takes no height at all, not even for its header, unlike
    // the one above.
    QCOMPARE(can->fullHeight(), 0);
    // The button and the line of the layout build nothing.
    QVERIFY(!m_router->find("OUT0"));
    QVERIFY(m_page->findChildren<CommandButton *>().isEmpty());
}

// The tests defined below still run: QtTest finds them through the slots declared in the class,
// wherever their bodies stand.
QTEST_MAIN(TestRouting)
#include "tst_routing.moc"

void TestRouting::numbersShownJoinTheHistory()
{
    ValueHistory history;
    const QDateTime start(QDate(2024, 5, 6), QTime(7, 8, 9));
    Timestamp now = toTimestamp(start);
    // The router keeps looking at both objects: a later change of now dates the next sample
    // without another call. Both must therefore outlive the route() calls that follow.
    m_router->keepHistory(history, now);
    QVERIFY(m_router->route("_Speed", Variant(QStringLiteral("12.5")), {}, ElementGreen));
    // A Timestamp counts in days, so 2.0 / 86400 is two seconds. Converted to milliseconds it must
    // come to exactly 2000 after the start.
    now += 2.0 / 86400; // two seconds on
    // Any letter case reaches the item, and the sample is kept under the item's own name.
    QVERIFY(m_router->route("_SPEED", Variant(qint32(14)), {}, ElementGreen));
    now += 2.0 / 86400;
    // Both calls hit the item, but a text that is no number and an empty value add no sample.
    QVERIFY(m_router->route("_Speed", Variant(QStringLiteral("no fix")), {}, ElementGreen));
    QVERIFY(m_router->route("_Speed", Variant(), {}, ElementGreen));
    const qint64 at = start.toMSecsSinceEpoch();
    // The range runs 10 seconds on, so a sample wrongly taken at 4 seconds would show. The text
    // "12.5" must have been stored as the number 12.5.
    QCOMPARE(history.samples("_Speed", at, at + 10'000),
             (QList<ValueHistory::Sample>{{at, 12.5}, {at + 2000, 14}}));
    // Only display items keep a history: nothing else was recorded.
    QVERIFY(!m_router->route("no such element", Variant(1), {}, ElementGreen));
    QCOMPARE(history.idents(), QStringList{"_Speed"});
}

void TestRouting::itemPutsItsValueOnThePlot()
{
    DisplayItem *speed = item("_Speed");
    QVERIFY(speed);
    m_router->route("_Speed", Variant(qint32(40)), {}, ElementGreen); // it shows once it has one
    QTRY_VERIFY(speed->isVisible() && speed->height() > 0);
    // Keyboard focus needs an active window; without this wait the click below might not give the
    // item focus.
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    QTest::mouseClick(speed, Qt::LeftButton);
    QVERIFY(speed->hasFocus());
    QTest::keyClick(speed, Qt::Key_P);
    QCOMPARE(m_host.plotted, QStringList{"_Speed"});
    // Key P switches the plot on and off. If Ctrl+P counted too, it would take the item off, the
    // next P would put it back, and the final check for an empty list would fail.
    QTest::keyClick(speed, Qt::Key_P, Qt::ControlModifier); // not the plot's key
    QTest::keyClick(speed, Qt::Key_P);
    QVERIFY(m_host.plotted.isEmpty());
}
