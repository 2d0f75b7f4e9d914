#include "link/SerialDriver.h"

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

// Between polls the port object reads one byte ahead and then stops listening: bytes that
// trickle in wake the program once per poll, not at every fragment, and whatever else arrives
// waits in the system's buffer rather than in ours.
constexpr qint64 ReadAhead = 1;
// What one poll takes in at most: far more than a serial line delivers in a poll, and a bound
// on the work of one pass of the event loop when something delivers faster.
constexpr qint64 MostPerPoll = 1 << 20;
// A read of the system's buffer at least this large is taken for a burst, not a trickle.
constexpr qint64 LargeRead = 1024;

// While it lives the port object reads all that arrives: a poll takes it in, and a write,
// which waits for the line, goes on however many bytes wait to be read.
class ReadingWide
{
public:
    explicit ReadingWide(QSerialPort &port)
        : m_port(port)
    {
        m_port.setReadBufferSize(MostPerPoll);
    }
    ~ReadingWide() { m_port.setReadBufferSize(ReadAhead); }
    ReadingWide(const ReadingWide &) = delete;
    ReadingWide &operator=(const ReadingWide &) = delete;

private:
    QSerialPort &m_port;
};

} // namespace

SerialDriver::SerialDriver(QObject *parent)
    : QObject(parent)
    , m_serial(new QSerialPort(this))
    , m_pollTimer(new QTimer(this))
    , m_frame(m_inputBufferSize, '\0')
{
    // The poll runs every period while bytes keep coming and rests once a poll finds none, so a
    // quiet port costs no wake-ups; the first byte to arrive starts it again.
    m_pollTimer->setTimerType(Qt::CoarseTimer);
    connect(m_pollTimer, &QTimer::timeout, this, &SerialDriver::poll);
    connect(m_serial, &QSerialPort::readyRead, this, [this] {
        if (!m_pollTimer->isActive())
            m_pollTimer->start(qMax<int>(m_pollingDelay, MinimumPollMs));
    });
    connect(m_serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { handleError(error); });
}

SerialDriver::~SerialDriver()
{
    close();
}

bool SerialDriver::isOpen() const
{
    return m_serial->isOpen();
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
    m_serial->setReadBufferSize(ReadAhead);
    m_serial->setDataTerminalReady(true);
    m_serial->clearError();
}

bool SerialDriver::open()
{
    if (isOpen())
        return true;
    if (m_portName.isEmpty())
        return false;
    m_serial->setPortName(m_portName);
    if (!m_serial->open(QIODevice::ReadWrite)) {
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
    if (m_serial->isOpen())
        m_serial->close();
    m_serial->clearError();
}

void SerialDriver::handleError(int error)
{
    // A vanished device shows up as a resource error, or (a pseudo-terminal whose other end
    // closed) as an endless stream of read errors. Close once and let the owner rescan.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (!isOpen())
        return;
    close();
    Q_EMIT portFailed();
}

void SerialDriver::poll()
{
    if (!isOpen())
        return;
    if (m_serial->bytesAvailable() == 0) {
        m_pollTimer->stop();
        return;
    }
    QMutexLocker lock(&m_mutex);
    const ReadingWide wide(*m_serial);
    // A read that comes back large means more waits behind it; bytes that trickle in while the
    // poll runs wait for the next one rather than being chased a few at a time.
    for (qint64 before = m_serial->bytesAvailable();
         before < MostPerPoll && m_serial->waitForReadyRead(0);) {
        const qint64 now = m_serial->bytesAvailable();
        if (now - before < LargeRead)
            break;
        before = now;
    }
    while (m_serial->bytesAvailable() > 0 && isOpen())
        takePiece();
}

void SerialDriver::takePiece()
{
    const qint64 room = m_inputBufferSize - m_frameLength;
    const qint64 read = room > 0 ? m_serial->read(m_frame.data() + m_frameLength, room) : 0;
    if (read <= 0 || !m_receiveHandler)
        return;
    if (m_endByte < 0) {
        m_receiveHandler(this, m_frame.constData(), int(read));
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

bool SerialDriver::write(const char *data, qint64 size)
{
    QMutexLocker lock(&m_mutex);
    if (!isOpen())
        return false;
    const ReadingWide wide(*m_serial);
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
