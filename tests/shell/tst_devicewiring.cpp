#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/CommPortDriver.h"
#include "link/DeviceList.h"
#include "link/PortInfo.h"
#include "monitor/MonitorPage.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/DeviceTile.h"
#include "shell/MainWindow.h"
#include "support/FakePorts.h"
#include "ui/Elements.h"
#include "ui/HintPanel.h"
#include "ui/Theme.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestDeviceWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void lostDeviceEmptiesTheBar();
    void pauseAndResumeByTile();
    void hubWaitsForTheReply();
    void sentStringIsLogged();
    void captionAndRefusals();
    void traceShapes();
    void tileText_data();
    void tileText();
    void consoleDeviceGetsFirmwareNotice();
    void nothingWhileDetecting();
    void identityReachesTheDevice();
    void valuesGoToTheTrace();

private:
    static TItemClass *Item(TMF *window, const QString &ident);
    TMF *Start(FakePorts *&ports, const QList<const PtyPair *> &plugged);
    QTemporaryDir m_dir;
    TMF *m_window = nullptr;
};

void TestDeviceWiring::initTestCase()
{
    Process::InitDataFolder(m_dir.filePath("data"));
}

void TestDeviceWiring::cleanup()
{
    delete m_window;
    m_window = nullptr;
    Trace::close();
}

TMF *TestDeviceWiring::Start(FakePorts *&ports, const QList<const PtyPair *> &plugged)
{
    auto fake = std::make_unique<FakePorts>();
    ports = fake.get();
    for (const PtyPair *pty : plugged)
        ports->Plug(*pty);
    TOptions options;
    options.Language = 1;
    m_window = new TMF(options, std::move(fake));
    m_window->show();
    // Let the tiles' first type queries go out, so tests start from a quiet line.
    QTest::qWait(50);
    for (const PtyPair *pty : plugged)
        const_cast<PtyPair *>(pty)->Drain();
    return m_window;
}

void TestDeviceWiring::lostDeviceEmptiesTheBar()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    DeviceTile *tile = window->findChild<DeviceTile *>();
    auto *empty = window->findChild<QWidget *>(QStringLiteral("EmptyPanel"));
    QVERIFY(tile->isVisible());
    QVERIFY(!empty->isVisible());
    window->act_PageInfoExecute();
    QCOMPARE(window->PageOnShow(), window->Monitor());

    ports->Unplug(pty);
    window->UpdatePortListUSB();
    QCOMPARE(window->LastHint(), QStringLiteral("Connection to device lost"));
    QVERIFY(!tile->isVisible());
    QVERIFY(empty->isVisible());
    QVERIFY(!window->Q());
    window->act_PageInfoExecute(); // nothing to monitor since the device went
    QCOMPARE(window->LastHint(), Translate(1, QStringLiteral("mes_infonodevice")));

    ports->Plug(pty);
    window->UpdatePortListUSB();
    QVERIFY(tile->isVisible());
    QVERIFY(!empty->isVisible());
}
void TestDeviceWiring::pauseAndResumeByTile()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    TPortInfo *device = window->Q();
    DeviceTile *frame = window->findChild<DeviceTile *>();
    auto *face = frame->findChild<QWidget *>(QStringLiteral("DeviceTile"));
    QCOMPARE(frame->frameColor(), QColor(ElementGreen));

    QTest::mouseClick(face, Qt::LeftButton);
    QVERIFY(device->Stoped());
    QVERIFY(!device->FCom->Connected());
    QCOMPARE(window->LastHint(), QStringLiteral("Communication with the device stopped"));
    QCOMPARE(frame->frameColor(), QColor(255, 0, 0));

    QTest::mouseClick(face, Qt::LeftButton);
    QVERIFY(!device->Stoped());
    QVERIFY(device->FCom->Connected());
    QCOMPARE(window->LastHint(), QStringLiteral("Communication with the device resumed"));
    QCOMPARE(frame->frameColor(), QColor(ElementGreen));

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(face, &enter);
    QCOMPARE(frame->frameColor(), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(face, &leave);
    QCOMPARE(frame->frameColor(), QColor(ElementGreen));
}

void TestDeviceWiring::hubWaitsForTheReply()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    TPortInfo *hub = window->Q();
    hub->SetDeviceVer(QStringLiteral("250"));
    // The hub's settings page asked for its settings; this test sends its own requests.
    hub->FLetters.clear();
    pty.Drain();
    window->Receive().RawChunks.clear(); // a fresh log, as after Clear

    const QByteArray probe = QByteArray::fromHex("3110B0AB");
    const QByteArray settings = QByteArray::fromHex("3110B1");
    hub->SendAnsiString(probe); // nothing shown yet: written at once
    hub->SendAnsiString(settings);
    QCOMPARE(pty.Receive(4), probe);
    QCOMPARE(hub->FLetters.size(), 1);
    QCOMPARE(pty.Drain(), QByteArray());

    QVERIFY(pty.Send(QByteArray::fromHex("3E10B0")));
    QTRY_COMPARE(window->Receive().ShownLog->constLast().State, quint8(TPacket::Received));
    hub->InnerSend(); // the reply has been taken in
    QCOMPARE(pty.Receive(3), settings);
    QVERIFY(hub->FLetters.isEmpty());
}

void TestDeviceWiring::sentStringIsLogged()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    const qint64 sentBefore = window->Receive().BytesSent;
    const qint64 sizeBefore = window->Receive().Buffer.Size();
    window->Q()->SendAnsiString(">I 0\r\n");
    QCOMPARE(window->Receive().BytesSent, sentBefore + 6);
    const TPacket last = window->Receive().RawChunks.constLast();
    QCOMPARE(last.Size, qint64(6));
    QCOMPARE(last.State, quint8(TPacket::Sent));
    QCOMPARE(last.Position, sizeBefore);
    QCOMPARE(window->Receive().Buffer.AsText(sizeBefore, 6), QByteArray(">I 0\r\n"));
    QCOMPARE(pty.Receive(6), QByteArray(">I 0\r\n"));
}

void TestDeviceWiring::captionAndRefusals()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    window->Q()->SetDeviceName(QStringLiteral("A1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("A1 - Configurator [230809]"));

    window->Q()->SetDeviceVer(QStringLiteral("99"));
    QVERIFY(!window->Settings()->FCanShowSettings); // type 99 has no description
    window->act_PageSettingsExecute();
    QCOMPARE(window->LastHint(),
             QStringLiteral("Missing settings structure for device version 99"));
    QCOMPARE(window->PageOnShow(), window->WellcomePanel);

    window->Q()->SetDeviceVer(QStringLiteral("250"));
    window->act_PageInfoExecute();
    QCOMPARE(window->LastHint(), QStringLiteral("Not allow for this device"));
    QCOMPARE(window->PageOnShow(), window->WellcomePanel);
}

void TestDeviceWiring::traceShapes()
{
    const QString path = m_dir.filePath("trace.jsonl");
    QVERIFY(Trace::open(path));
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    QVERIFY(pty.Send(">DN=1"));
    QTRY_COMPARE(window->Receive().BytesReceived, qint64(5));
    window->Q()->SendAnsiString(">I 0\r\n");
    window->Devices()->setCurrent(-1);
    Trace::close();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QJsonObject> events;
    for (const QByteArray &line : file.readAll().trimmed().split('\n'))
        events.append(QJsonDocument::fromJson(line).object());
    const auto find = [&events](const QString &type) {
        QList<QJsonObject> found;
        for (const QJsonObject &event : events)
            if (event.value("t").toString() == type)
                found.append(event);
        return found;
    };
    const QList<QJsonObject> current = find("current");
    QCOMPARE(current.size(), 2);
    QCOMPARE(current[0].value("port").toString(), pty.Path());
    QVERIFY(current[1].value("port").isNull());
    QCOMPARE(find("recv").value(0).value("hex").toString(), QStringLiteral("3E444E3D31"));
    QCOMPARE(find("sent").constLast().value("hex").toString(), QStringLiteral("3E4920300D0A"));
    QCOMPARE(find("sent").constLast().value("port").toString(), pty.Path());
}

void TestDeviceWiring::tileText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("size");
    QTest::newRow("11 characters") << "12345678901" << 7;
    QTest::newRow("10 characters") << "1234567890" << 10;
    QTest::newRow("9 characters") << "123456789" << 10;
    QTest::newRow("8 characters") << "12345678" << 12;
}

void TestDeviceWiring::tileText()
{
    QFETCH(QString, id);
    QFETCH(int, size);
    QCOMPARE(DeviceTile::idFontSize(id), size);
    QCOMPARE(DeviceTile::modelLabel("77"), QStringLiteral("v. 77"));
    QCOMPARE(DeviceTile::modelLabel("250"), QStringLiteral("BLE Hub"));
}

void TestDeviceWiring::consoleDeviceGetsFirmwareNotice()
{
    PtyPair pty;
    auto fake = std::make_unique<FakePorts>();
    fake->Plug(pty, QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    TOptions options;
    options.Language = 1;
    m_window = new TMF(options, std::move(fake));
    // Shown while the window is being built, already in the language asked for.
    QCOMPARE(m_window->LastHint(), Translate(1, QStringLiteral("mes_firmwareold")));
    QCOMPARE(m_window->Q()->DeviceVer(), QStringLiteral("1"));
}

TItemClass *TestDeviceWiring::Item(TMF *window, const QString &ident)
{
    TBaseClass *element = window->VisualFind(window, ident);
    return element && element->Kind() == TElementKind::Item ? static_cast<TItemClass *>(element)
                                                            : nullptr;
}

void TestDeviceWiring::nothingWhileDetecting()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    QCOMPARE(window->Pipeline()->version(), vtDetect);
    QVERIFY(
        !window->VisualSetValue("_DeviceID", Variant(QStringLiteral("12345")), {}, ElementGreen));
    QVERIFY(window->Q()->DeviceName().isEmpty());
    QVERIFY(Item(window, "_DeviceID")->FValue.isEmpty());
}

void TestDeviceWiring::identityReachesTheDevice()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    window->Pipeline()->setVersion(vtVersion1);
    QVERIFY(!window->VisualSetValue("_devicetype", Variant(QStringLiteral("206")), {},
                                    ElementGreen)); // no element of that name
    QCOMPARE(window->Q()->FDeviceVer, QStringLiteral("206"));
    QVERIFY(window->VisualSetValue("_DEVICEIMEI", Variant(QStringLiteral("356938035643809")), {},
                                   ElementGreen));
    QCOMPARE(window->Q()->DeviceIMEI(), QStringLiteral("356938035643809"));
    window->Devices()->setCurrent(-1);
    QVERIFY(window->VisualSetValue("_DeviceID", Variant(QStringLiteral("777")), {}, ElementGreen));
    QCOMPARE(Item(window, "_DeviceID")->FValue.toString(), QStringLiteral("777"));
    QVERIFY(window->Devices()->device(0)->DeviceName().isEmpty());
}

void TestDeviceWiring::valuesGoToTheTrace()
{
    PtyPair pty;
    FakePorts *ports = nullptr;
    TMF *window = Start(ports, {&pty});
    window->Pipeline()->setVersion(vtVersion1);
    const QString path = m_dir.filePath("values.jsonl");
    QVERIFY(Trace::open(path));
    window->VisualSetValue("_Speed", Variant(12.5), {}, ElementGreen);
    window->VisualSetValue("_Nothing", Variant(QStringLiteral("x")), "alt", ElementGrey);
    Trace::close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(
        lines[0],
        QByteArray(
            R"({"t":"value","ident":"_Speed","text":"12.5","color":"#5AB762","alt":"","hit":true})"));
    const QJsonObject miss = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(miss.value("hit").toBool(), false);
    QCOMPARE(miss.value("color").toString(), QStringLiteral("#4B565C"));
    QCOMPARE(miss.value("alt").toString(), QStringLiteral("alt"));
}

QTEST_MAIN(TestDeviceWiring)
#include "tst_devicewiring.moc"
