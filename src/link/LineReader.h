#pragma once

#include <QObject>

#include <memory>

class QSerialPort;

// How a serial driver takes in what its line received. The driver polls the reader at its own
// pace; between polls on a quiet line it rests, and the reader wakes it when bytes arrive.
class LineReader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the line `portName` names through `port`, the driver's port object, which
    // configures the line and writes to it.
    virtual bool open(QSerialPort &port, const QString &portName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The port object has just applied the line's settings.
    virtual void lineConfigured() {}
    // Reads what has arrived, at most `room` bytes: their count, 0 when none has, -1 when the
    // line failed.
    virtual qint64 read(char *data, qint64 room) = 0;
    // Waits up to `timeoutMs` for something to read; true when there is.
    virtual bool waitForMore(int timeoutMs) = 0;
    // While watching, the first byte to arrive emits `arrived`.
    virtual void watchArrival(bool watching) = 0;

    // The reader this build takes: the POSIX descriptor where it is built, unless the
    // environment's QUORVEL_LINE_READER is "port" (to measure one beside the other); else the
    // port object's own reading.
    static std::unique_ptr<LineReader> create();

Q_SIGNALS:
    void arrived();
    // The line hung up (a device unplugged, a pseudo-terminal whose other end closed).
    void hungUp();
};
