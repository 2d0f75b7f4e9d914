/*
 * Adapts a port object owned elsewhere to the line reader: open() borrows it until close().
 */
#include "link/SerialPortLineReader.h"

bool SerialPortLineReader::open(QSerialPort &port, const QString &portName)
{
    Q_UNUSED(portName) // the port object has it
    port.setReadBufferSize(ReadBufferBytes);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    m_port = &port;
    m_watching = false;
    connect(&port, &QSerialPort::readyRead, this, [this] {
        // Disarmed before the signal, so one watchArrival(true) gives one arrived() at most.
        if (std::exchange(m_watching, false))
            Q_EMIT arrived();
    });
    return true;
}

void SerialPortLineReader::close()
{
    // Otherwise a reopened port would carry two readyRead connections.
    if (m_port)
        m_port->disconnect(this);
    m_port = nullptr;
    m_watching = false;
}

qint64 SerialPortLineReader::read(char *data, qint64 room)
{
    return m_port->read(data, room);
}

bool SerialPortLineReader::waitForMore(int timeoutMs)
{
    return m_port->bytesAvailable() > 0 || m_port->waitForReadyRead(timeoutMs);
}
