/*
 * Tests how the list of devices follows the ports plugged in, which device it makes current, and
 * how a single Device reports changes of its identity and locks. The list tests pass the ports of
 * a scan to rescan, which adds entries, marks missing ones as absent and opens or closes their
 * drivers. Pseudo-terminals stand behind those ports, so data sent from their far end comes in as
 * from a real terminal. The last three tests use a Device alone and need no port, since they only
 * call its setters and look at the signals and state that follow.
 */
#include "link/Device.h"
#include "link/DeviceList.h"
#include "link/SerialDriver.h"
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
QList<PortDescriptor> portsOf(const QList<const PtyPair *> &plugged)
{
    FakePorts ports;
    for (const PtyPair *pty : plugged)
        ports.plug(*pty);
    return ports.enumerate();
}

} // namespace

void TestDeviceList::firstToSpeakBecomesCurrent()
{
    // Declared before the list, so the pseudo-terminals outlive the drivers that have them open.
    PtyPair first, second;
    DeviceList list;
    QList<Device *> speakers;
    connect(&list, &DeviceList::received, this,
            [&speakers](Device *device, QByteArrayView) { speakers.append(device); });
    list.rescan(portsOf({&first, &second}));
    QCOMPARE(list.presentCount(), 2);
    QCOMPARE(list.currentIndex(), -1); // two candidates: neither is chosen unasked
    // Both ports are open while no device is current, as the list has to listen on each to learn
    // which one speaks.
    QVERIFY(list.device(0)->driver()->isOpen());
    QVERIFY(list.device(1)->driver()->isOpen());

    QVERIFY(second.send(">DN=12345\r\n"));
    QTRY_COMPARE(list.currentIndex(), 1);
    // Once the second device is chosen, the port of the other is closed again.
    QVERIFY(!list.device(0)->driver()->isOpen());
    QVERIFY(list.device(1)->driver()->isOpen());
    QTRY_VERIFY(!speakers.isEmpty());
    // Only one line was sent, so the data that decided the choice is itself passed on and not
    // lost.
    QCOMPARE(speakers.first(), list.device(1));
}

void TestDeviceList::lostDeviceReturnsOnTheSameEntry()
{
    PtyPair pty;
    DeviceList list;
    QSignalSpy lost(&list, &DeviceList::currentLost);
    list.rescan(portsOf({&pty}));
    QCOMPARE(list.currentIndex(), 0); // the only device is current at once
    // Kept across the rescans below: the list must hold on to the entry of an unplugged device and
    // not delete it.
    Device *entry = list.current();

    // An empty scan means the device was unplugged. Its entry stays, marked absent with its port
    // closed, and no device is current.
    list.rescan({});
    QCOMPARE(lost.size(), 1);
    QVERIFY(!entry->isPresent());
    QVERIFY(!entry->driver()->isOpen());
    QCOMPARE(list.currentIndex(), -1);

    list.rescan(portsOf({&pty}));
    QCOMPARE(list.count(), 1);
    // The same port brings back the same object, so pointers to it and what it holds survive the
    // unplugging.
    QCOMPARE(list.current(), entry);
    QVERIFY(entry->driver()->isOpen());
}

void TestDeviceList::newDeviceAfterLoss()
{
    PtyPair a, b;
    DeviceList list;
    QSignalSpy added(&list, &DeviceList::deviceAdded);
    list.rescan(portsOf({&a}));
    // One scan both loses the first port and brings the second. The new port gets an entry of its
    // own at index 1 and becomes current, as the only device present.
    list.rescan(portsOf({&b}));
    QCOMPARE(added.size(), 2);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(list.current()->portName(), b.path());
    QVERIFY(!list.device(0)->isPresent());
}

void TestDeviceList::writesToClosedPortAreDropped()
{
    PtyPair pty;
    DeviceList list;
    list.rescan(portsOf({&pty}));
    Device *device = list.current();
    QSignalSpy sent(device, &Device::sent);
    device->send(">I 0\r\n");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(pty.receive(6), QByteArray(">I 0\r\n"));

    // Pausing closes the port. A command sent meanwhile is neither queued nor reported as sent, so
    // it will not go out later on.
    device->setPaused(true);
    device->send(">I 0\r\n");
    QVERIFY(device->queue().isEmpty());
    QCOMPARE(sent.size(), 1);
}

void TestDeviceList::identityChangesAreAnnouncedOnce()
{
    Device device{QStringLiteral("/dev/ttyACM0")};
    QStringList said;
    // All four handlers append to one list, so the test checks the order between different signals
    // as well as their number.
    connect(&device, &Device::settingsTypeChanged, this,
            [&said](const QString &type) { said.append("settings " + type); });
    connect(&device, &Device::commandsChanged, this, [&said] { said.append("commands"); });
    connect(&device, &Device::identityChanged, this, [&said] { said.append("identity"); });
    connect(&device, &Device::nameChanged, this, [&said] { said.append("name"); });

    device.setType(QStringLiteral("206"));
    device.setType(QStringLiteral("206"));
    device.setName(QStringLiteral("10512345"));
    device.setName(QStringLiteral("10512345"));
    device.setImei(QStringLiteral("861536030207512"));
    device.setType(QString());
    // The first setType gives "settings 206", "commands" and "identity", setName gives "identity"
    // and "name", and setImei gives "identity". Repeating a value adds nothing. Clearing the type
    // announces the empty settings type twice, then "commands" and "identity".
    QCOMPARE(said, QStringList({"settings 206", "commands", "identity", "identity", "name",
                                "identity", "settings ", "settings ", "commands", "identity"}));
}

void TestDeviceList::consoleTypeFollowsTheUsbIdentity()
{
    Device device{QStringLiteral("/dev/ttyACM0")};
    QSignalSpy notices(&device, &Device::notice);
    QSignalSpy types(&device, &Device::settingsTypeChanged);
    // The USB identity alone sets the type to "1", before the device has said anything, and raises
    // one notice.
    device.setUsbId(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    QCOMPARE(device.type(), QStringLiteral("1"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().at(1).toString(), QStringLiteral("mes_firmwareold"));
    // Named, the console is type "1" and its settings page follows.
    device.setName(QStringLiteral("10512345"));
    QCOMPARE(device.reportedType(), QStringLiteral("1"));
    // Counted over both setUsbId and setName: together they announce the settings type a single
    // time.
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.first().at(0).toString(), QStringLiteral("1"));
    QCOMPARE(notices.size(), 1); // the type was "1" already
}

void TestDeviceList::locks()
{
    Device device{QStringLiteral("/dev/ttyACM0")};
    QCOMPARE(device.userPassword(), QStringLiteral("470913"));
    QCOMPARE(device.devicePassword(), QStringLiteral("\r\n\r\n\r\n"));
    // The two default passwords differ, and the device starts out locked for writing.
    QVERIFY(device.isWriteLocked());
    device.setType(QStringLiteral("5"));
    // Reading is open for type "5" but locked for type "1", which the USB identity sets below.
    QVERIFY(!device.isReadLocked());
    device.setUsbId(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    QCOMPARE(device.type(), QStringLiteral("1"));
    QVERIFY(device.isReadLocked());
    QSignalSpy passwordTaken(&device, &Device::devicePasswordChanged);
    // Now equal to the user password, which opens both locks at once.
    device.setDevicePassword(QStringLiteral("470913"));
    QCOMPARE(passwordTaken.size(), 1);
    QVERIFY(!device.isWriteLocked());
    QVERIFY(!device.isReadLocked());
}

QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
