#pragma once

#include "link/LineReader.h"

class QSocketNotifier;

// Reads the line through a descriptor of its own, at the poll's pace: the port object's
// read-ahead would wake the program at every fragment that arrives, which at the line rate
// costs several times the CPU. The port object, opened for writing only, configures the line.
class PosixLineReader : public LineReader
{
    Q_OBJECT

public:
    ~PosixLineReader() override;

    bool open(QSerialPort &port, const QString &portName) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    void lineConfigured() override;
    qint64 read(char *data, qint64 room) override;
    bool waitForMore(int timeoutMs) override;
    void watchArrival(bool watching) override;

private:
    void activity();
    // The line's poll events, waiting up to `timeoutMs`.
    short lineState(int timeoutMs) const;

    int m_fd = -1;
    QSocketNotifier *m_arrival = nullptr;
};
