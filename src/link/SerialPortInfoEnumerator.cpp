/*
 * Turns what a port source lists into port descriptors: enumerate() calls the source anew each
 * time and passes its records through describeSerialPort(), which drops those lacking either USB
 * ID. The default source, availablePorts(), copies Qt's list into plain records, so the describing
 * itself needs neither hardware nor Qt's port class.
 */
#include "link/SerialPortInfoEnumerator.h"

#include <QSerialPortInfo>

namespace {

QString hex4(quint16 value)
{
    // Zero-padded to four digits, as hardware IDs write them: 0x2A becomes 002A.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<PortDescriptor> describeSerialPort(const SerialPortRecord &port)
{
    if (!port.vendorId || !port.productId)
        return std::nullopt;
    QString id = QStringLiteral("USB\\VID_") + hex4(*port.vendorId) + QStringLiteral("&PID_") +
                 hex4(*port.productId);
    if (!port.serialNumber.isEmpty())
        id += u'\\' + port.serialNumber;
    const QString description =
        port.description.isEmpty() ? QStringLiteral("USB serial") : port.description;
    const QString name = port.systemLocation.startsWith(u'/') ? port.systemLocation : port.portName;
    return PortDescriptor{id, description + QStringLiteral(" (") + name + u')'};
}

SerialPortInfoEnumerator::SerialPortInfoEnumerator(Source source)
    : m_source(std::move(source))
{
}

QList<PortDescriptor> SerialPortInfoEnumerator::enumerate()
{
    QList<PortDescriptor> ports;
    for (const SerialPortRecord &record : m_source()) {
        if (const std::optional<PortDescriptor> port = describeSerialPort(record))
            ports.append(*port);
    }
    return ports;
}

QList<SerialPortRecord> SerialPortInfoEnumerator::availablePorts()
{
    QList<SerialPortRecord> records;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord record;
        record.portName = info.portName();
        record.systemLocation = info.systemLocation();
        record.description = info.description();
        record.serialNumber = info.serialNumber();
        // Qt returns 0 for a missing ID, so the optional is filled only when there is one; an
        // empty one makes describeSerialPort() skip the port.
        if (info.hasVendorIdentifier())
            record.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            record.productId = info.productIdentifier();
        records.append(record);
    }
    return records;
}
