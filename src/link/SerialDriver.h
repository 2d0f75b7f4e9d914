#pragma once

#include <QObject>
#include <QRecursiveMutex>

#include <functional>
#include <memory>

class LineReader;
class QSerialPort;
class QTimer;

enum BaudRate
{
    Baud110,
    Baud300,
    Baud600,
    Baud1200,
    Baud2400,
    Baud4800,
    Baud9600,
    Baud14400,
    Baud19200,
    Baud38400,
    Baud56000,
    Baud57600,
    Baud115200
};
enum StopBits
{
    OneStopBit,
    OneAndHalfStopBits,
    TwoStopBits
};
enum Parity
{
    NoParity,
    OddParity,
    EvenParity,
    MarkParity,
    SpaceParity
};
enum HardwareHandshake
{
    NoHardwareHandshake,
    RtsCts
};
enum SoftwareHandshake
{
    NoSoftwareHandshake,
    XonXoff
};

class SerialDriver;
// Receives one batch of bytes; the pointer is valid only during the call.
using ReceiveHandler = std::function<void(SerialDriver *sender, const char *data, int size)>;

// One serial port: opened exclusively at 115200 8N1 without flow control, polled from a timer
// on the GUI thread, written synchronously. Each poll takes in everything that has arrived and
// hands it to the receive handler in pieces of the input buffer's size, or cuts it into frames
// ending in endByte when that is set. How the bytes are read is the line reader's business
// (LineReader::create); the pace and the hand-over are the same whichever reads.
class SerialDriver : public QObject
{
    Q_OBJECT

public:
    explicit SerialDriver(QObject *parent = nullptr);
    ~SerialDriver() override;

    bool open();
    void close();
    bool isOpen() const;
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    int bufferedBytes() const { return m_frameLength; }

    QString portName() const { return m_portName; }
    void setPortName(const QString &port);
    BaudRate baudRate() const { return m_baudRate; }
    void setBaudRate(BaudRate rate);
    quint8 dataBits() const { return m_dataBits; }
    void setDataBits(int bits);
    StopBits stopBits() const { return m_stopBits; }
    void setStopBits(StopBits bits);
    Parity parity() const { return m_parity; }
    void setParity(Parity parity);
    HardwareHandshake hardwareHandshake() const { return m_hardwareHandshake; }
    void setHardwareHandshake(HardwareHandshake mode);
    SoftwareHandshake softwareHandshake() const { return m_softwareHandshake; }
    void setSoftwareHandshake(SoftwareHandshake mode);
    quint16 inputBufferSize() const { return m_inputBufferSize; }
    void setInputBufferSize(quint16 size);
    quint16 outputBufferSize() const { return m_outputBufferSize; }
    void setOutputBufferSize(quint16 size);
    quint16 pollingDelay() const { return m_pollingDelay; }
    void setPollingDelay(quint16 delayMs);
    int endByte() const { return m_endByte; }
    void setEndByte(int value);
    void setReceiveHandler(ReceiveHandler handler) { m_receiveHandler = std::move(handler); }

    // Runs one poll at once (the timer does this every period).
    void poll();

Q_SIGNALS:
    // The open port failed in a way that means the device may be gone; the port is closed.
    void portFailed();

private:
    void applySettings();
    void handleError(int error);
    void lineFailed();
    void bytesArrived();
    void rest();
    // Hands the `read` bytes just read into the buffer to the handler, framed when set so.
    void deliver(int read);
    void deliverOverlongFrame();

    QSerialPort *m_serial;
    std::unique_ptr<LineReader> m_reader;
    QTimer *m_pollTimer;
    QString m_portName;
    BaudRate m_baudRate = Baud115200;
    quint8 m_dataBits = 8;
    StopBits m_stopBits = OneStopBit;
    Parity m_parity = NoParity;
    HardwareHandshake m_hardwareHandshake = NoHardwareHandshake;
    SoftwareHandshake m_softwareHandshake = NoSoftwareHandshake;
    quint16 m_inputBufferSize = 4096;
    quint16 m_outputBufferSize = 4096;
    ReceiveHandler m_receiveHandler;
    quint16 m_pollingDelay = 0;
    int m_endByte = -1;
    QByteArray m_frame;
    quint16 m_frameLength = 0;
    QRecursiveMutex m_mutex;
};
