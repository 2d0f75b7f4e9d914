#include "link/SerialDriver.h"

#include "link/LineReader.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <cstring>

namespace {

// The shortest period the platform's window timers run at; the driver polls at least this
// often apart.
constexpr int MinimumPollMs = 10;

constexpr qint32 BaudRates[] = {110,   300,   600,   1200,  2400,  4800,  9600,
                                14400, 19200, 38400, 56000, 57600, 115200};

// What one poll takes in at most: far more than a serial line delivers in a poll, and a bound
// on the work of one pass of the event loop when something delivers faster.
constexpr qint64 MostPerPoll = 1 << 20;
// A read at least this large is taken for a burst, not a trickle.
constexpr qint64 LargeRead = 1024;
// How long a read waits for more of a burst.
constexpr int ReadTimeoutMs = 1;

} // namespace

SerialDriver::SerialDriver(QObject *parent)
    : QObject(parent)
    , m_serial(new QSerialPort(this))
    , m_reader(LineReader::create())
    , m_pollTimer(new QTimer(this))
    , m_frame(m_inputBufferSize, '\0')
{
    m_pollTimer->setTimerType(Qt::CoarseTimer);
    connect(m_pollTimer, &QTimer::timeout, this, &SerialDriver::poll);
    connect(m_reader.get(), &LineReader::arrived, this, &SerialDriver::bytesArrived);
    connect(m_reader.get(), &LineReader::hungUp, this, &SerialDriver::lineFailed);
    connect(m_serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { handleError(error); });
}

SerialDriver::~SerialDriver()
{
    close();
}

bool SerialDriver::isOpen() const
{
    return m_serial->isOpen() && m_reader->isOpen();
}

void SerialDriver::applySettings()
{
    if (!isOpen())
        return;
    // Results are ignored: a pseudo-terminal, for one, refuses some of them.
    m_serial->setBaudRate(BaudRates[m_baudRate]);
    m_serial->setDataBits(QSerialPort::DataBits(m_dataBits));
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    m_serial->setParity(parities[m_parity]);
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    m_serial->setStopBits(stops[m_stopBits]);
    m_serial->setFlowControl(m_hardwareHandshake == RtsCts    ? QSerialPort::HardwareControl
                             : m_softwareHandshake == XonXoff ? QSerialPort::SoftwareControl
                                                              : QSerialPort::NoFlowControl);
    m_serial->setDataTerminalReady(true);
    m_serial->clearError();
    m_reader->lineConfigured();
}

bool SerialDriver::open()
{
    if (isOpen())
        return true;
    if (m_portName.isEmpty())
        return false;
    m_serial->setPortName(m_portName);
    if (!m_reader->open(*m_serial, m_portName)) {
        m_serial->clearError();
        return false;
    }
    applySettings();
    m_pollTimer->start(qMax<int>(m_pollingDelay, MinimumPollMs));
    return true;
}

void SerialDriver::close()
{
    m_pollTimer->stop();
    m_reader->close();
    if (m_serial->isOpen())
        m_serial->close();
    m_serial->clearError();
}

void SerialDriver::handleError(int error)
{
    // A vanished device shows up as a resource error of a write, or, where the port object
    // reads, as a read error of the line that hung up.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        lineFailed();
}

void SerialDriver::lineFailed()
{
    // Close once and let the owner rescan.
    if (!isOpen())
        return;
    close();
    Q_EMIT portFailed();
}

void SerialDriver::bytesArrived()
{
    m_pollTimer->start(qMax<int>(m_pollingDelay, MinimumPollMs));
}

void SerialDriver::rest()
{
    // A quiet line costs no wake-ups: the poll rests until the next byte arrives.
    m_pollTimer->stop();
    m_reader->watchArrival(true);
}

void SerialDriver::poll()
{
    if (!isOpen())
        return;
    QMutexLocker lock(&m_mutex);
    // What has arrived by now is taken in, in pieces of the input buffer's size. A large read
    // means a burst with more on its way, and the line's read time-out is given for it, for
    // one poll period at most; bytes that trickle in meanwhile wait for the next poll.
    const QDeadlineTimer burstEnds(qMax<int>(m_pollingDelay, MinimumPollMs));
    qint64 taken = 0;
    for (bool burst = false; taken < MostPerPoll && isOpen(); burst = true) {
        if (burst && (burstEnds.hasExpired() || !m_reader->waitForMore(ReadTimeoutMs)))
            break;
        if (m_frameLength == m_inputBufferSize)
            deliverOverlongFrame();
        const qint64 room = m_inputBufferSize - m_frameLength;
        const qint64 read = m_reader->read(m_frame.data() + m_frameLength, room);
        if (read < 0) {
            lineFailed();
            return;
        }
        if (read == 0)
            break;
        taken += read;
        deliver(int(read));
        if (read < qMin(room, LargeRead))
            break;
    }
    if (taken == 0 && isOpen())
        rest();
}

void SerialDriver::deliver(int read)
{
    if (!m_receiveHandler)
        return;
    if (m_endByte < 0) {
        m_receiveHandler(this, m_frame.constData(), read);
        return;
    }
    // Framing: hand out every complete frame, end byte included, and keep the rest.
    m_frameLength += quint16(read);
    while (const void *end = std::memchr(m_frame.constData(), m_endByte, m_frameLength)) {
        const int frame = int(static_cast<const char *>(end) - m_frame.constData()) + 1;
        m_receiveHandler(this, m_frame.constData(), frame);
        std::memmove(m_frame.data(), m_frame.constData() + frame, m_frameLength - frame);
        m_frameLength -= quint16(frame);
    }
}

void SerialDriver::deliverOverlongFrame()
{
    // A frame that fills the whole buffer without its end byte is handed out as it stands,
    // rather than leaving no room to read into.
    if (m_receiveHandler)
        m_receiveHandler(this, m_frame.constData(), m_frameLength);
    m_frameLength = 0;
}

bool SerialDriver::write(const char *data, qint64 size)
{
    QMutexLocker lock(&m_mutex);
    if (!isOpen())
        return false;
    if (m_serial->write(data, size) != size) {
        m_serial->clear(QSerialPort::Output);
        return false;
    }
    // Synchronous, as the line's own time-outs allow: 2 ms plus 2 ms per byte.
    const int budgetMs = int(qMin<qint64>(2 + 2 * size, 60000));
    QElapsedTimer clock;
    clock.start();
    while (m_serial->bytesToWrite() > 0) {
        const int left = budgetMs - int(clock.elapsed());
        if (left <= 0 || !m_serial->waitForBytesWritten(left)) {
            m_serial->clear(QSerialPort::Output);
            return false;
        }
    }
    return true;
}

void SerialDriver::setPortName(const QString &port)
{
    if (!isOpen())
        m_portName = port;
}

void SerialDriver::setBaudRate(BaudRate rate)
{
    m_baudRate = rate;
    applySettings();
}

void SerialDriver::setDataBits(int bits)
{
    m_dataBits = quint8(qBound(5, bits, 8));
    applySettings();
}

void SerialDriver::setStopBits(StopBits bits)
{
    m_stopBits = bits;
    applySettings();
}

void SerialDriver::setParity(Parity parity)
{
    m_parity = parity;
    applySettings();
}

void SerialDriver::setHardwareHandshake(HardwareHandshake mode)
{
    m_hardwareHandshake = mode;
    applySettings();
}

void SerialDriver::setSoftwareHandshake(SoftwareHandshake mode)
{
    m_softwareHandshake = mode;
    applySettings();
}

void SerialDriver::setInputBufferSize(quint16 size)
{
    m_inputBufferSize = size;
    m_frame = QByteArray(size, '\0');
    m_frameLength = 0;
    applySettings();
}

void SerialDriver::setOutputBufferSize(quint16 size)
{
    m_outputBufferSize = size;
    applySettings();
}

void SerialDriver::setPollingDelay(quint16 delayMs)
{
    if (delayMs == m_pollingDelay)
        return;
    m_pollingDelay = delayMs;
    if (isOpen())
        m_pollTimer->start(qMax<int>(m_pollingDelay, MinimumPollMs));
}

void SerialDriver::setEndByte(int value)
{
    m_endByte = value < 0 ? -1 : qMin(value, 255);
}
