#include "i18n/Dictionary.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueRouter.h"
#include "settings/SettingEditors.h"
#include "support/FakeElementHost.h"
#include "ui/Elements.h"
#include "ui/Theme.h"

#include <QLabel>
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
    void layoutBuildsTheShippedPage();

private:
    TItemClass *Item(const QString &ident) const;
    TCaptionClass *Section(const QString &ident) const;
    FakeElementHost m_host;
    std::unique_ptr<MonitorPage> m_page;
    std::unique_ptr<ValueRouter> m_router;
};

void TestRouting::init()
{
    m_host = FakeElementHost();
    m_page = std::make_unique<MonitorPage>(m_host);
    m_page->resize(1100, 700);
    m_page->build();
    m_page->show();
    m_router = std::make_unique<ValueRouter>(*m_page, m_host);
}

void TestRouting::cleanup()
{
    m_router.reset();
    m_page.reset();
}

TItemClass *TestRouting::Item(const QString &ident) const
{
    TBaseClass *element = m_router->find(ident);
    return element && element->Kind() == TElementKind::Item ? static_cast<TItemClass *>(element)
                                                            : nullptr;
}

TCaptionClass *TestRouting::Section(const QString &ident) const
{
    TBaseClass *element = m_router->find(ident);
    return element && element->Kind() == TElementKind::Caption
               ? static_cast<TCaptionClass *>(element)
               : nullptr;
}

void TestRouting::sectionsAndButtonsAreNeverHit()
{
    QVERIFY(!m_router->route("_GSMModem", Variant(1), {}, ElementGreen));
    TCaptionClass *section = Section("_GSMModem");
    QVERIFY(section->FValue.isEmpty());
    auto *button = new TButtonClass(section->FBody, m_host);
    button->AssignIdent("FindSensors250");
    QVERIFY(!m_router->route("FindSensors250", Variant(1), {}, ElementGreen));
    QVERIFY(!m_router->route("no such element", Variant(1), {}, ElementGreen));
}

void TestRouting::shallowerAndEarlierWin()
{
    TCaptionClass *section = Section("_GSMModem");
    // A deeper item of the same name, created before a shallower one.
    auto *inner = new TCaptionClass(section->FBody, m_host);
    auto *deep = new TItemClass(inner->FBody, m_host);
    deep->AssignIdent("twin");
    auto *shallow = new TItemClass(section->FBody, m_host);
    shallow->AssignIdent("TWIN");
    auto *later = new TItemClass(section->FBody, m_host);
    later->AssignIdent("twin");
    QVERIFY(m_router->route("Twin", Variant(5), {}, ElementGreen));
    QCOMPARE(shallow->FValue.toString(), QStringLiteral("5"));
    QVERIFY(deep->FValue.isEmpty());
    QVERIFY(later->FValue.isEmpty());
    delete shallow;
    QVERIFY(m_router->route("twin", Variant(6), {}, ElementGreen));
    QCOMPARE(later->FValue.toString(), QStringLiteral("6"));
    QVERIFY(deep->FValue.isEmpty());
}

void TestRouting::indexFollowsRenameAndDestruction()
{
    // The same name objects, routed again and again as the decoders do.
    const QString speed = QStringLiteral("_Speed");
    const QString renamed = QStringLiteral("_speedrenamed");
    QVERIFY(m_router->route(speed, Variant(1), {}, ElementGreen));
    TItemClass *item = Item(speed);
    item->AssignIdent("_SpeedRenamed");
    QVERIFY(!m_router->route(speed, Variant(1), {}, ElementGreen));
    QVERIFY(m_router->route(renamed, Variant(2), {}, ElementGreen));
    QCOMPARE(item->FValue.toString(), QStringLiteral("2"));
    delete item;
    QVERIFY(!m_router->route(renamed, Variant(3), {}, ElementGreen));
    auto *newcomer = new TItemClass(Section("_GSMModem")->FBody, m_host);
    newcomer->AssignIdent(speed);
    QVERIFY(m_router->route(speed, Variant(4), {}, ElementGreen));
    QCOMPARE(newcomer->FValue.toString(), QStringLiteral("4"));
}

void TestRouting::emptyValueHidesTheItem()
{
    TItemClass *speed = Item("_Speed");
    QCOMPARE(speed->height(), 0);
    QVERIFY(m_router->route("_Speed", Variant(12.5), "fast", ElementRed));
    QCOMPARE(speed->height(), 22);
    QCOMPARE(speed->FColor, QColor(ElementRed));
    QCOMPARE(speed->FValueAlter.toString(), QStringLiteral("fast"));
    QCOMPARE(speed->PaintedValue(), QStringLiteral("12.5 km/h"));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(speed, &enter);
    QCOMPARE(speed->PaintedValue(), QStringLiteral("fast km/h"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(speed, &leave);
    QCOMPARE(speed->PaintedValue(), QStringLiteral("12.5 km/h"));
    QVERIFY(m_router->route("_Speed", Variant(), {}, ElementGreen));
    QCOMPARE(speed->height(), 0);
}

void TestRouting::itemsAndSensorsAddedAtRunTime()
{
    // A display item joins an existing section, once; nothing joins a missing one.
    QVERIFY(m_router->ensureDisplayItem("_Fuel9", "_InputOutput", "Fuel 9"));
    TItemClass *fuel = Item("_Fuel9");
    QVERIFY(fuel && fuel->FAutoHide);
    QCOMPARE(fuel->parentWidget(), Section("_InputOutput")->FBody);
    QVERIFY(m_router->ensureDisplayItem("_Fuel9", "_InputOutput", "again"));
    QCOMPARE(Item("_Fuel9"), fuel);
    QVERIFY(!m_router->ensureDisplayItem("_Fuel10", "no such section", "Fuel 10"));
    QVERIFY(!m_router->ensureDisplayItem("_GSMModem", "_InputOutput", "a section"));
    m_router->setItemCaption("_Fuel9", "Fuel level 9");
    m_router->setItemUnits("_Fuel9", "l");
    QCOMPARE(fuel->FCaption, QStringLiteral("Fuel level 9"));
    QCOMPARE(fuel->PaintedValue(), Translate(1, "Nodata"));

    // The search list needs its section.
    QVERIFY(!m_router->clearSensorResults());
    auto *results = new TCaptionClass(m_page.get(), m_host);
    results->AssignIdent("SensorResult");
    m_router->addSensorResult("FindResultSensors1", "TH 1");
    m_router->addSensorResult("FindResultSensors2", "TH 2");
    QCOMPARE(results->FBody->findChildren<TStringClass *>().size(), 2);
    QVERIFY(m_router->route("FindResultSensors2", Variant(QStringLiteral("00AB")), {}, 0));
    QVERIFY(m_router->clearSensorResults());
    QVERIFY(results->FBody->findChildren<TStringClass *>().isEmpty());
}

void TestRouting::clearingKeepsTheElements()
{
    m_router->route("_Speed", Variant(12), {}, ElementGreen);
    ValueRouter::clearValues(m_page.get());
    QVERIFY(Item("_Speed")->FValue.isEmpty());
    QVERIFY(m_router->route("_Speed", Variant(13), {}, ElementGreen));
}

void TestRouting::fourthColumnAppearsWithContent()
{
    auto *fourth = m_page->findChild<QWidget *>(QStringLiteral("PanelS4"));
    auto *first = m_page->findChild<QWidget *>(QStringLiteral("PanelS1"));
    QVERIFY(!fourth->isVisibleTo(m_page.get()));
    QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("PanelS3"))->width() >=
            (m_page->width() - 10) / 3);
    m_router->route("_CanSpeed", Variant(80), {}, ElementGreen);
    QTRY_VERIFY(fourth->isVisibleTo(m_page.get()));
    QCOMPARE(first->width(), (m_page->width() - 15) / 4);
    m_router->route("_CanSpeed", Variant(), {}, ElementGreen);
    QTRY_VERIFY(!fourth->isVisibleTo(m_page.get()));
}

void TestRouting::layoutBuildsTheShippedPage()
{
    // Units: translated for items.
    QCOMPARE(Item("_Altitude")->F_Units, QStringLiteral("Units_M"));
    QCOMPARE(Item("_Altitude")->FUnits, QStringLiteral("m"));
    QCOMPARE(Item("_Azimuth")->FUnits, QStringLiteral("°"));
    QCOMPARE(Item("3 _InOut")->FCaption, QStringLiteral("PIN 3. In / Out"));
    TCaptionClass *io = Section("_InputOutput");
    QVERIFY(!io->FAutoHide);
    QCOMPARE(io->FullHeight(), 24 + 16); // header only while empty
    TCaptionClass *can = Section("_CanSensors");
    QVERIFY(can->FAutoHide);
    QCOMPARE(can->FullHeight(), 0);
    // The button and the line of the layout build nothing.
    QVERIFY(!m_router->find("OUT0"));
    QVERIFY(m_page->findChildren<TButtonClass *>().isEmpty());
}

QTEST_MAIN(TestRouting)
#include "tst_routing.moc"
