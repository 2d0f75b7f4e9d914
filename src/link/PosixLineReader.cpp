#include "link/PosixLineReader.h"

#include <QFile>
#include <QSerialPort>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The device node of a port given by name ("ttyACM0") or by path.
QByteArray devicePath(const QString &port)
{
    const bool isPath = port.startsWith(u'/') || port.startsWith(u'.');
    return QFile::encodeName(isPath ? port : QStringLiteral("/dev/") + port);
}

} // namespace

PosixLineReader::~PosixLineReader()
{
    close();
}

bool PosixLineReader::open(QSerialPort &port, const QString &portName)
{
    // The descriptor is opened first: the port object then claims the line for itself.
    const int fd =
        ::open(devicePath(portName).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!port.open(QIODevice::WriteOnly)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_arrival = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_arrival->setEnabled(false);
    connect(m_arrival, &QSocketNotifier::activated, this, &PosixLineReader::activity);
    return true;
}

void PosixLineReader::close()
{
    delete std::exchange(m_arrival, nullptr);
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

void PosixLineReader::lineConfigured()
{
    // The port object, opened for writing, leaves the receiver off: the line is read here.
    termios line{};
    if (tcgetattr(m_fd, &line) == 0 && !(line.c_cflag & CREAD)) {
        line.c_cflag |= CREAD;
        tcsetattr(m_fd, TCSANOW, &line);
    }
}

qint64 PosixLineReader::read(char *data, qint64 room)
{
    for (;;) {
        const ssize_t read = ::read(m_fd, data, size_t(room));
        if (read >= 0)
            return read;
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

bool PosixLineReader::waitForMore(int timeoutMs)
{
    return lineState(timeoutMs) & POLLIN;
}

void PosixLineReader::watchArrival(bool watching)
{
    if (m_arrival)
        m_arrival->setEnabled(watching);
}

void PosixLineReader::activity()
{
    // A line that hangs up stays readable for good, with nothing to read.
    if (lineState(0) & (POLLHUP | POLLERR | POLLNVAL)) {
        Q_EMIT hungUp();
        return;
    }
    m_arrival->setEnabled(false);
    Q_EMIT arrived();
}

short PosixLineReader::lineState(int timeoutMs) const
{
    pollfd state{m_fd, POLLIN, 0};
    return ::poll(&state, 1, timeoutMs) < 0 ? short(POLLERR) : state.revents;
}
