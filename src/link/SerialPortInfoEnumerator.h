#pragma once

#include "link/PortDiscovery.h"

#include <functional>
#include <optional>

// A serial port as QSerialPortInfo describes it.
struct SerialPortRecord
{
    QString portName;       // COM5, ttyACM0
    QString systemLocation; // \\.\COM5, /dev/ttyACM0
    QString description;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

// The hardware ID "USB\VID_vvvv&PID_pppp", followed by "\<serial number>" where the device has
// one (as a Windows device instance path is), and the friendly name "<description> (<port>)",
// the port being the system location where that is a path and the port name (COM5) elsewhere.
// Nothing for a port without a USB identity.
std::optional<PortDescriptor> describeSerialPort(const SerialPortRecord &port);

// Every USB serial port QSerialPortInfo lists, on every platform Qt serves. It knows no
// revision nor interface, so the identities that name them are not found this way (UsbIdentity).
class SerialPortInfoEnumerator : public PortEnumerator
{
public:
    using Source = std::function<QList<SerialPortRecord>()>;

    // `source` lists the ports; QSerialPortInfo unless a test gives its own.
    explicit SerialPortInfoEnumerator(Source source = availablePorts);
    QList<PortDescriptor> enumerate() override;

    static QList<SerialPortRecord> availablePorts();

private:
    Source m_source;
};
