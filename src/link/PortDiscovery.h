#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One present serial device as the platform describes it.
struct PortDescriptor
{
    QString hardwareId;   // first hardware-ID string, e.g. USB\VID_0483&PID_5740&REV_0200
    QString friendlyName; // ends in the port in brackets, e.g. "Terminal (/dev/ttyACM0)"
};

// Yields the serial devices present now.
class PortEnumerator
{
public:
    virtual ~PortEnumerator() = default;
    virtual QList<PortDescriptor> enumerate() = 0;
};

// USB properties of a tty device, as udev reports them.
struct UsbTtyProperties
{
    QString devNode;         // /dev/ttyACM0
    QString vendorId;        // idVendor, four hex digits
    QString productId;       // idProduct
    QString revision;        // bcdDevice
    QString interfaceNumber; // bInterfaceNumber of the tty's interface, two hex digits
    int interfaceCount = 1;  // bNumInterfaces of the device
    QString product;         // product string of the device
};

// The hardware ID in the form the supported-device table uses, with "&MI_nn" for an interface
// of a composite device, and the friendly name "<product> (<node>)".
PortDescriptor describeUsbTty(const UsbTtyProperties &usb);

// A USB identity the program takes for a terminal: vendor and product, and the revision and
// the interface where only those of a device are the terminal's port. Such an identity matches
// only a hardware ID that tells them: a discovery that knows neither (QSerialPortInfo) cannot
// tell the terminal's port from the device's other ports, and does not take any of them.
struct UsbIdentity
{
    QString vendorId;             // idVendor, four upper-case hex digits as in a hardware ID
    QString productId;            // idProduct
    QString revision = {};        // bcdDevice; empty: any
    QString interfaceNumber = {}; // bInterfaceNumber, two hex digits; empty: any
    bool usbBusOnly = false;      // only in a hardware ID that starts with "USB"

    // "VID_vvvv&PID_pppp", then "&REV_rrrr" and "&MI_nn" where given, as a hardware ID has them.
    QString hardwareIdPart() const;
};

// Every USB identity of a supported terminal: the device recognition and the udev rule that
// gives the user the port are both made from it.
const QList<UsbIdentity> &supportedUsbIdentities();

// True when the hardware ID holds a supported identity.
bool isSupportedHardwareId(const QString &hardwareId);
// The port name a friendly name ends in: "COMn" on Windows, the device node elsewhere; empty
// when it has no usable bracketed port.
QString portNameFromFriendlyName(const QString &friendlyName);

// Ports given by hand ("PATH" or "PATH=HWID"), present while PATH exists.
class ManualPortEnumerator : public PortEnumerator
{
public:
    explicit ManualPortEnumerator(const QStringList &specs);
    QList<PortDescriptor> enumerate() override;

private:
    QList<PortDescriptor> m_ports;
    QStringList m_paths;
};

// The union of several enumerators.
class CombinedPortEnumerator : public PortEnumerator
{
public:
    void add(std::unique_ptr<PortEnumerator> source) { m_sources.push_back(std::move(source)); }
    QList<PortDescriptor> enumerate() override;

private:
    std::vector<std::unique_ptr<PortEnumerator>> m_sources;
};

// Announces serial devices coming and going, where the platform tells of it.
class DeviceMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void devicesChanged();
};

// The platform's own discovery of serial devices: udev on Linux, QSerialPortInfo elsewhere and
// in the portable build.
std::unique_ptr<PortEnumerator> createSystemPortEnumerator();
// The ports given by hand ("PATH[=HWID]") and, with `scan`, the platform's.
std::unique_ptr<PortEnumerator> createPortEnumerator(const QStringList &manualPorts, bool scan);
// The platform's announcements of devices coming and going; nullptr where it makes none, and
// the ports are then compared at an interval (PortPoller).
DeviceMonitor *createDeviceMonitor(QObject *parent);
