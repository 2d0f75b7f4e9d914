#pragma once

#include "link/LineReader.h"

#include <QPointer>
#include <QSerialPort>

// Reads the line through the port object itself, on every platform Qt serves: the port object
// reads ahead into its own buffer as bytes arrive, bounded so that a flood waits in the system
// rather than in memory, and the driver takes that buffer in at the poll's pace.
class SerialPortLineReader : public LineReader
{
    Q_OBJECT

public:
    // What the port object may hold between two polls: seconds of the line's rate.
    static constexpr qint64 ReadBufferBytes = 64 * 1024;

    bool open(QSerialPort &port, const QString &portName) override;
    void close() override;
    bool isOpen() const override { return m_port && m_port->isOpen(); }
    qint64 read(char *data, qint64 room) override;
    bool waitForMore(int timeoutMs) override;
    void watchArrival(bool watching) override { m_watching = watching; }

private:
    QPointer<QSerialPort> m_port;
    bool m_watching = false;
};
