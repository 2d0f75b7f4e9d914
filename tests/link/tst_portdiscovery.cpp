/*
 * Tests the way from a port the system reports to an open device. Port records or udev properties
 * become descriptors with a hardware id and a friendly name, the id decides whether the port is
 * supported, and the port name is read back out of the friendly name's brackets. Most tests are
 * tables of such conversions. The last one joins the pieces: an enumerator is read by a poller,
 * whose changed signal drives DeviceList::rescan, and the test calls poll itself in place of
 * waiting for a timer.
 */
#include "link/Device.h"
#include "link/DeviceList.h"
#include "link/PortDiscovery.h"
#include "link/PortPoller.h"
#include "link/SerialDriver.h"
#include "link/SerialPortInfoEnumerator.h"
#include "support/PtyPair.h"

#include <QTemporaryDir>
#include <QtTest>

// Needed for the test tables: QTest columns and QFETCH store values as Qt meta types.
Q_DECLARE_METATYPE(UsbTtyProperties)
Q_DECLARE_METATYPE(SerialPortRecord)

class TestPortDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describe_data();
    void describe();
    void supportedIds_data();
    void supportedIds();
    void portNames_data();
    void portNames();
    void manualPorts();
    void serialPortRecords_data();
    void serialPortRecords();
    void intervalHotPlug();
};

void TestPortDiscovery::describe_data()
{
    // Property sets as udev reports them for real adapters.
    QTest::addColumn<UsbTtyProperties>("usb");
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<QString>("friendlyName");
    // The interface number goes into the id as MI_00 because the device has two interfaces. The
    // next row also has interface 00, but as its only one, and gets no MI part.
    QTest::newRow("CDC terminal")
        << UsbTtyProperties{"/dev/ttyACM0", "0483", "5740", "0200", "00", 2, "Quorvel Terminal"}
        << "USB\\VID_0483&PID_5740&REV_0200&MI_00"
        << "Quorvel Terminal (/dev/ttyACM0)";
    // The hexadecimal digits arrive in lower case and are written in upper case: 303a becomes
    // 303A.
    QTest::newRow("single-interface adapter")
        << UsbTtyProperties{"/dev/ttyUSB0", "303a", "1001", "0100", "00", 1, "USB JTAG/serial"}
        << "USB\\VID_303A&PID_1001&REV_0100"
        << "USB JTAG/serial (/dev/ttyUSB0)";
    // The product text is empty here, so the friendly name falls back to "USB serial".
    QTest::newRow("composite modem, interface 4")
        << UsbTtyProperties{"/dev/ttyUSB3", "1e0e", "9011", "0100", "04", 6, ""}
        << "USB\\VID_1E0E&PID_9011&REV_0100&MI_04"
        << "USB serial (/dev/ttyUSB3)";
}

void TestPortDiscovery::describe()
{
    QFETCH(UsbTtyProperties, usb);
    QFETCH(QString, hardwareId);
    QFETCH(QString, friendlyName);
    const PortDescriptor port = describeUsbTty(usb);
    QCOMPARE(port.hardwareId, hardwareId);
    QCOMPARE(port.friendlyName, friendlyName);
    // The friendly name is the only place the device node is kept for later, so it must read back
    // unchanged.
    QCOMPARE(portNameFromFriendlyName(port.friendlyName), usb.devNode);
}

void TestPortDiscovery::supportedIds_data()
{
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<bool>("supported");
    QTest::newRow("0483:5740") << "USB\\VID_0483&PID_5740&REV_0200" << true;
    // The same ids as the row above, refused only because of the prefix.
    QTest::newRow("0483:5740 not beginning with USB") << "HID\\VID_0483&PID_5740&REV_0200" << false;
    // Accepted with another prefix, so the demand for USB at the start does not hold for every id.
    QTest::newRow("2E3C:5740") << "ACPI\\VID_2E3C&PID_5740" << true;
    QTest::newRow("303A:1001") << "USB\\VID_303A&PID_1001&REV_0100" << true;
    QTest::newRow("0E8D:0003") << "USB\\VID_0E8D&PID_0003" << true;
    QTest::newRow("1E0E:9011 interface 4") << "USB\\VID_1E0E&PID_9011&REV_0100&MI_04" << true;
    // The same modem as the row above: only its interface 4 counts as a terminal, so the ids alone
    // do not settle it.
    QTest::newRow("1E0E:9011 interface 2") << "USB\\VID_1E0E&PID_9011&REV_0100&MI_02" << false;
    QTest::newRow("0483:5742 console") << "USB\\VID_0483&PID_5742&REV_0200" << true;
    QTest::newRow("1CBE:0009") << "USB\\VID_1CBE&PID_0009&REV_0100" << true;
    QTest::newRow("unknown FTDI") << "USB\\VID_0403&PID_6001&REV_0600" << false;
}

void TestPortDiscovery::supportedIds()
{
    QFETCH(QString, hardwareId);
    QFETCH(bool, supported);
    QCOMPARE(isSupportedHardwareId(hardwareId), supported);
}

void TestPortDiscovery::portNames_data()
{
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<QString>("portName");
    QTest::newRow("Windows COM port") << "STMicroelectronics Virtual COM Port (COM5)"
                                      << "COM5";
    // Port numbers start at 1, so COM0 gives an empty name like the other texts without a port.
    QTest::newRow("COM0 is no port") << "Device (COM0)"
                                     << "";
    QTest::newRow("COM without number") << "Device (COMx)"
                                        << "";
    QTest::newRow("device node") << "Terminal (/dev/ttyACM0)"
                                 << "/dev/ttyACM0";
    QTest::newRow("no bracket") << "Terminal"
                                << "";
    // Brackets alone are not enough: their content must look like a port.
    QTest::newRow("bracket without a port") << "Terminal (rev 2)"
                                            << "";
}

void TestPortDiscovery::portNames()
{
    QFETCH(QString, friendlyName);
    QFETCH(QString, portName);
    QCOMPARE(portNameFromFriendlyName(friendlyName), portName);
}

void TestPortDiscovery::manualPorts()
{
    QTemporaryDir dir;
    const QString present = dir.filePath("ttyA");
    const QString later = dir.filePath("ttyB");
    // An ordinary empty file will do, as the enumerator lists a path once it exists. The temporary
    // QFile closes it at the end of the statement.
    QFile(present).open(QIODevice::WriteOnly);
    // An entry is either a path alone, which gets the id with PID_5740, or a path with its own id
    // after "=".
    ManualPortEnumerator ports({present, later + "=USB\\VID_0483&PID_5742&REV_0200"});
    QList<PortDescriptor> found = ports.enumerate();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].hardwareId, QStringLiteral("USB\\VID_0483&PID_5740&REV_0200"));
    QCOMPARE(portNameFromFriendlyName(found[0].friendlyName), present);
    QFile(later).open(QIODevice::WriteOnly);
    // The same enumerator now finds the second file, so it looks at the paths anew on each call
    // and not just when it is made.
    found = ports.enumerate();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[1].hardwareId, QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
}

void TestPortDiscovery::serialPortRecords_data()
{
    // Records as QSerialPortInfo gives them on Linux and on Windows.
    QTest::addColumn<SerialPortRecord>("record");
    QTest::addColumn<QString>("hardwareId"); // empty: not listed
    QTest::addColumn<QString>("portName");
    QTest::addColumn<bool>("supported");
    // The serial number follows the ids after a backslash. Ids are padded to four digits, so
    // 0x0483 gives 0483, and there is no REV part, as the record holds no revision.
    QTest::newRow("CDC terminal on Linux")
        << SerialPortRecord{"ttyACM0",   "/dev/ttyACM0", "Quorvel Terminal",
                            "206000123", 0x0483,         0x5740}
        << "USB\\VID_0483&PID_5740\\206000123"
        << "/dev/ttyACM0" << true;
    // The short name COM5 is the result here, not the path \\.\COM5, while the Linux rows give the
    // full device path.
    QTest::newRow("console terminal on Windows, no description nor serial")
        << SerialPortRecord{"COM5", "\\\\.\\COM5", "", "", 0x0483, 0x5742}
        << "USB\\VID_0483&PID_5742"
        << "COM5" << true;
    QTest::newRow("lower-case digits of an ESP32 bridge")
        << SerialPortRecord{"ttyUSB0", "/dev/ttyUSB0", "USB JTAG/serial", "", 0x303a, 0x1001}
        << "USB\\VID_303A&PID_1001"
        << "/dev/ttyUSB0" << true;
    // Only interface 4 of this modem is the terminal's port, and nothing here tells which.
    QTest::newRow("composite modem, interface unknown")
        << SerialPortRecord{"COM9", "\\\\.\\COM9", "Modem", "", 0x1e0e, 0x9011}
        << "USB\\VID_1E0E&PID_9011"
        << "COM9" << false;
    QTest::newRow("unknown FTDI adapter")
        << SerialPortRecord{"ttyUSB1", "/dev/ttyUSB1", "FT232R", "A50285BI", 0x0403, 0x6001}
        << "USB\\VID_0403&PID_6001\\A50285BI"
        << "/dev/ttyUSB1" << false;
    // Without vendor and product ids the port is not listed at all, unlike the unknown adapter
    // above, which is listed but not supported.
    QTest::newRow("built-in port without USB identity")
        << SerialPortRecord{"ttyS0", "/dev/ttyS0", "", "", std::nullopt, std::nullopt} << ""
        << "" << false;
}

void TestPortDiscovery::serialPortRecords()
{
    QFETCH(SerialPortRecord, record);
    QFETCH(QString, hardwareId);
    QFETCH(QString, portName);
    QFETCH(bool, supported);
    // The function passed in takes the place of the system's port list, so the test needs no
    // hardware and can play both platforms.
    SerialPortInfoEnumerator enumerator([&record] { return QList<SerialPortRecord>{record}; });
    const QList<PortDescriptor> ports = enumerator.enumerate();
    QCOMPARE(ports.size(), hardwareId.isEmpty() ? 0 : 1);
    // Nothing was listed, as the size check has just confirmed for this row, and ports[0] below
    // would be out of range.
    if (ports.isEmpty())
        return;
    QCOMPARE(ports[0].hardwareId, hardwareId);
    QCOMPARE(portNameFromFriendlyName(ports[0].friendlyName), portName);
    QCOMPARE(isSupportedHardwareId(ports[0].hardwareId), supported);
}

// Where no device event tells of a terminal plugged in, the poller finds it at its next look,
// and the looks come at most two seconds apart. Time is the count of looks the test takes.
void TestPortDiscovery::intervalHotPlug()
{
    PtyPair terminal;
    QList<SerialPortRecord> plugged;
    // Captured by reference, so plugging in and unplugging below are just changes to the list,
    // seen at the next poll.
    SerialPortInfoEnumerator enumerator([&plugged] { return plugged; });
    PortPoller poller(enumerator);
    QVERIFY(poller.intervalMs() <= 2000);
    DeviceList devices;
    // Both objects live in this thread, so rescan runs inside poll and the devices are up to date
    // when poll returns.
    connect(&poller, &PortPoller::changed, &devices, &DeviceList::rescan);
    poller.poll();
    QCOMPARE(devices.count(), 0);

    // Counts the polls needed until the condition holds. It is checked before each poll, so 0
    // means it held already, and the limit of 10 keeps a failure from looping forever.
    const auto looksUntil = [&poller](const std::function<bool()> &seen) {
        int looks = 0;
        for (; !seen() && looks < 10; ++looks)
            poller.poll();
        return looks;
    };
    plugged.append({"pts", terminal.path(), "Quorvel Terminal", "206000123", 0x0483, 0x5740});
    // One look must be enough, so a terminal is found within one interval, at most 2000 ms.
    QCOMPARE(looksUntil([&devices] { return devices.presentCount() == 1; }), 1);
    QCOMPARE(devices.device(0)->portName(), terminal.path());
    QVERIFY(devices.device(0)->driver()->isOpen());

    // Nothing changed: no rescan, which would restart the current device's exchange.
    QSignalSpy rescans(&devices, &DeviceList::presenceChanged);
    poller.poll();
    QCOMPARE(rescans.size(), 0);

    // Unplugging is noticed at the next look too. The entry itself stays in the list, so device(0)
    // can still be asked whether its port is closed.
    plugged.clear();
    QCOMPARE(looksUntil([&devices] { return devices.presentCount() == 0; }), 1);
    QVERIFY(!devices.device(0)->driver()->isOpen());
}

QTEST_GUILESS_MAIN(TestPortDiscovery)
#include "tst_portdiscovery.moc"
