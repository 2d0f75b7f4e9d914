/*
 * Runs small XML layouts through MonitorLayout and checks the elements that come out under one
 * panel widget. init() makes a new panel for each test, build() registers it as panels1 and
 * returns its direct child elements, and the tests then index that list and cast by what the tag
 * should have built. The fake host is a member of the test object, so it lasts through the whole
 * run while panels come and go.
 */
#include "monitor/MonitorLayout.h"
#include "settings/SettingEditors.h"
#include "support/FakeElementHost.h"
#include "ui/Elements.h"

#include <QLabel>
#include <QtTest>

class TestMonitorLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void panelNameIgnoresCase();
    void hideNeedsTheInteger1_data();
    void hideNeedsTheInteger1();
    void singleJoinsTheAccordion_data();
    void singleJoinsTheAccordion();
    void unitsOfItemsAndIntegers();
    void unknownThingsAreSkipped();
    void malformedLayoutBuildsNothing();

private:
    QList<Element *> build(const QByteArray &xml);
    FakeElementHost m_host;
    QWidget *m_panel = nullptr;
};

void TestMonitorLayout::init()
{
    m_panel = new QWidget;
}

void TestMonitorLayout::cleanup()
{
    // The elements are Qt children of the panel and go with it, so no pointer returned by build()
    // may outlive its test.
    delete m_panel;
}

QList<Element *> TestMonitorLayout::build(const QByteArray &xml)
{
    QString error;
    // The result and the error text are dropped here, so a layout that fails shows up only as a
    // short list. A test about failure has to call MonitorLayout itself.
    MonitorLayout({{QStringLiteral("panels1"), m_panel}}, m_host).build(xml, &error);
    return m_panel->findChildren<Element *>(Qt::FindDirectChildrenOnly);
}

void TestMonitorLayout::panelNameIgnoresCase()
{
    // Tag and attribute names vary in case too: ROOT, NAME and Item must work like root, name and
    // item. PanelX is not in the map, so its item is built nowhere and the count stays at 1.
    const auto built = build(R"(<ROOT><panel NAME="panels1"><Item ident="_Speed"/></panel>
                                <panel name="PanelX"><item ident="_Lost"/></panel></ROOT>)");
    QCOMPARE(built.size(), 1);
    QCOMPARE(built[0]->ident(), QStringLiteral("_Speed"));
    QCOMPARE(built[0]->caption(), QStringLiteral("Speed"));
}

void TestMonitorLayout::hideNeedsTheInteger1_data()
{
    QTest::addColumn<QString>("hide");
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("word") << "yes" << false;
    QTest::newRow("missing") << "" << false;
}

void TestMonitorLayout::hideNeedsTheInteger1()
{
    QFETCH(QString, hide);
    QFETCH(bool, autoHide);
    // The empty row leaves the attribute out altogether instead of writing hide="". For "1" the
    // text is a space and then hide="1"; without that space it would run into the ident attribute.
    const QByteArray attribute = hide.isEmpty() ? QByteArray() : " hide=\"" + hide.toUtf8() + '"';
    const auto built =
        build("<root><panel name=\"PanelS1\"><item ident=\"a\"" + attribute + "/></panel></root>");
    QCOMPARE(built[0]->autoHide(), autoHide);
}

void TestMonitorLayout::singleJoinsTheAccordion_data()
{
    QTest::addColumn<QString>("single");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<bool>("collapsed");
    QTest::newRow("1: collapsed") << "1" << true << true;
    QTest::newRow("2: expanded") << "2" << true << false;
    QTest::newRow("0") << "0" << false << false;
}

void TestMonitorLayout::singleJoinsTheAccordion()
{
    QFETCH(QString, single);
    QFETCH(bool, inGroup);
    QFETCH(bool, collapsed);
    const auto built = build("<root><panel name=\"PanelS1\"><section ident=\"s\" single=\"" +
                             single.toUtf8() + "\"/></panel></root>");
    // The cast is unchecked and relies on the section tag having built a Section.
    auto *section = static_cast<Section *>(built[0]);
    QCOMPARE(section->isSingle(), inGroup);
    QCOMPARE(section->isFlipped(), collapsed);
}

void TestMonitorLayout::unitsOfItemsAndIntegers()
{
    const auto built = build(R"(<root><panel name="PanelS1">
        <item ident="_Speed" units="Units_KMH"/>
        <integer ident="_Speed" units="Units_KMH"/>
        <string ident="_Speed" units="Units_KMH"/></panel></root>)");
    QCOMPARE(built.size(), 3);
    // The same units key gives different results by kind: the item and the string show the
    // translated km/h, while the integer keeps Units_KMH as written.
    QCOMPARE(static_cast<DisplayItem *>(built[0])->units(), QStringLiteral("km/h"));
    QCOMPARE(built[1]->kind(), ElementKind::Integer);
    QCOMPARE(static_cast<SettingEditor *>(built[1])->units(), QStringLiteral("Units_KMH"));
    QCOMPARE(static_cast<SettingEditor *>(built[2])->units(), QStringLiteral("km/h"));
    // The layout names no setting for the integer, which must read as 0.
    QCOMPARE(static_cast<SettingEditor *>(built[1])->setting(), 0);
}

void TestMonitorLayout::unknownThingsAreSkipped()
{
    const auto built = build(R"(<root><panel name="PanelS1"><!-- note -->text
        <button ident="OUT0" ru="x"/><line/><column><item ident="a"><item ident="inner"/></item>
        <separator/></column></panel></root>)");
    QCOMPARE(built.size(), 1);
    auto *column = static_cast<Column *>(built[0]);
    QVERIFY(column->hasEqualHeights());
    // findChildren() searches the whole subtree here, so a count of 2 also proves that the item
    // nested in another item was not built at any depth.
    QCOMPARE(column->body()->findChildren<Element *>().size(), 2); // item and separator only
}

void TestMonitorLayout::malformedLayoutBuildsNothing()
{
    QString error;
    // The item is never closed, so the error comes only after the opening tags of the panel and
    // the item have been read. The panel must still end up without elements.
    QVERIFY(!MonitorLayout({{QStringLiteral("panels1"), m_panel}}, m_host)
                 .build("<root><panel name=\"PanelS1\"><item></root>", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m_panel->findChildren<Element *>().isEmpty());
    // This one is well-formed XML, but its root is layout instead of root, and build() must refuse
    // it as well.
    QVERIFY(!MonitorLayout({{QStringLiteral("panels1"), m_panel}}, m_host)
                 .build("<layout><panel name=\"PanelS1\"><item/></panel></layout>", &error));
}

QTEST_MAIN(TestMonitorLayout)
#include "tst_monitorlayout.moc"
