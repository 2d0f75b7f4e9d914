#include "link/CommPortDriver.h"
#include "link/DeviceList.h"
#include "link/PortInfo.h"
#include "support/FakePorts.h"

#include <QSignalSpy>
#include <QtTest>

class TestDeviceList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstToSpeakBecomesCurrent();
    void lostDeviceReturnsOnTheSameEntry();
    void newDeviceAfterLoss();
    void writesToClosedPortAreDropped();
    void identityChangesAreAnnouncedOnce();
    void consoleTypeFollowsTheUsbIdentity();
    void locks();
};

namespace {

// The supported ports of `plugged`, as the platform lists them.
QList<TPortDescriptor> portsOf(const QList<const PtyPair *> &plugged)
{
    FakePorts ports;
    for (const PtyPair *pty : plugged)
        ports.Plug(*pty);
    return ports.Enumerate();
}

} // namespace

void TestDeviceList::firstToSpeakBecomesCurrent()
{
    PtyPair first, second;
    DeviceList list;
    QList<TPortInfo *> speakers;
    connect(&list, &DeviceList::received, this,
            [&speakers](TPortInfo *device, QByteArrayView) { speakers.append(device); });
    list.rescan(portsOf({&first, &second}));
    QCOMPARE(list.presentCount(), 2);
    QCOMPARE(list.currentIndex(), -1); // two candidates: neither is chosen unasked
    QVERIFY(list.device(0)->FCom->Connected());
    QVERIFY(list.device(1)->FCom->Connected());

    QVERIFY(second.Send(">DN=12345\r\n"));
    QTRY_COMPARE(list.currentIndex(), 1);
    QVERIFY(!list.device(0)->FCom->Connected());
    QVERIFY(list.device(1)->FCom->Connected());
    QTRY_VERIFY(!speakers.isEmpty());
    QCOMPARE(speakers.first(), list.device(1));
}

void TestDeviceList::lostDeviceReturnsOnTheSameEntry()
{
    PtyPair pty;
    DeviceList list;
    QSignalSpy lost(&list, &DeviceList::currentLost);
    list.rescan(portsOf({&pty}));
    QCOMPARE(list.currentIndex(), 0); // the only device is current at once
    TPortInfo *entry = list.current();

    list.rescan({});
    QCOMPARE(lost.size(), 1);
    QVERIFY(!entry->Exist());
    QVERIFY(!entry->FCom->Connected());
    QCOMPARE(list.currentIndex(), -1);

    list.rescan(portsOf({&pty}));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.current(), entry);
    QVERIFY(entry->FCom->Connected());
}

void TestDeviceList::newDeviceAfterLoss()
{
    PtyPair a, b;
    DeviceList list;
    QSignalSpy added(&list, &DeviceList::deviceAdded);
    list.rescan(portsOf({&a}));
    list.rescan(portsOf({&b}));
    QCOMPARE(added.size(), 2);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(list.current()->PortName(), b.Path());
    QVERIFY(!list.device(0)->Exist());
}

void TestDeviceList::writesToClosedPortAreDropped()
{
    PtyPair pty;
    DeviceList list;
    list.rescan(portsOf({&pty}));
    TPortInfo *device = list.current();
    QSignalSpy sent(device, &TPortInfo::sent);
    device->SendAnsiString(">I 0\r\n");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(pty.Receive(6), QByteArray(">I 0\r\n"));

    device->SetStoped(true);
    device->SendAnsiString(">I 0\r\n");
    QVERIFY(device->FLetters.isEmpty());
    QCOMPARE(sent.size(), 1);
}

void TestDeviceList::identityChangesAreAnnouncedOnce()
{
    TPortInfo device{QStringLiteral("/dev/ttyACM0")};
    QStringList said;
    connect(&device, &TPortInfo::settingsTypeChanged, this,
            [&said](const QString &type) { said.append("settings " + type); });
    connect(&device, &TPortInfo::commandsChanged, this, [&said] { said.append("commands"); });
    connect(&device, &TPortInfo::identityChanged, this, [&said] { said.append("identity"); });
    connect(&device, &TPortInfo::nameChanged, this, [&said] { said.append("name"); });

    device.SetDeviceVer(QStringLiteral("206"));
    device.SetDeviceVer(QStringLiteral("206"));
    device.SetDeviceName(QStringLiteral("10512345"));
    device.SetDeviceName(QStringLiteral("10512345"));
    device.SetDeviceIMEI(QStringLiteral("861536030207512"));
    device.SetDeviceVer(QString());
    QCOMPARE(said, QStringList({"settings 206", "commands", "identity", "identity", "name",
                                "identity", "settings ", "settings ", "commands", "identity"}));
}

void TestDeviceList::consoleTypeFollowsTheUsbIdentity()
{
    TPortInfo device{QStringLiteral("/dev/ttyACM0")};
    QSignalSpy notices(&device, &TPortInfo::notice);
    QSignalSpy types(&device, &TPortInfo::settingsTypeChanged);
    device.SetDevicePID_VID(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    QCOMPARE(device.DeviceVer(), QStringLiteral("1"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().at(1).toString(), QStringLiteral("mes_firmwareold"));
    // Named, the console is type "1" and its settings page follows.
    device.SetDeviceName(QStringLiteral("10512345"));
    QCOMPARE(device.FDeviceVer, QStringLiteral("1"));
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.first().at(0).toString(), QStringLiteral("1"));
    QCOMPARE(notices.size(), 1); // the type was "1" already
}

void TestDeviceList::locks()
{
    TPortInfo device{QStringLiteral("/dev/ttyACM0")};
    QCOMPARE(device.UserPassword(), QStringLiteral("470913"));
    QCOMPARE(device.DevicePassword(), QStringLiteral("\r\n\r\n\r\n"));
    QVERIFY(device.WriteLocked());
    device.SetDeviceVer(QStringLiteral("5"));
    QVERIFY(!device.ReadLocked());
    device.SetDevicePID_VID(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    QCOMPARE(device.DeviceVer(), QStringLiteral("1"));
    QVERIFY(device.ReadLocked());
    QSignalSpy passwordTaken(&device, &TPortInfo::devicePasswordChanged);
    device.SetDevicePassword(QStringLiteral("470913"));
    QCOMPARE(passwordTaken.size(), 1);
    QVERIFY(!device.WriteLocked());
    QVERIFY(!device.ReadLocked());
}

QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
