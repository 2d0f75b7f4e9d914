#pragma once

#include <QFile>
#include <QList>

#include <unistd.h>

// What another process has used so far, from /proc.
struct ProcessUsage
{
    double cpuSeconds = 0;
    qint64 switches = 0; // context switches: each is a wake-up of the program's thread
    qint64 residentKb = 0;
    qint64 bytesRead = 0; // by read calls of any kind: for a program on a port, mostly the port

    static ProcessUsage of(qint64 pid)
    {
        ProcessUsage now;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
            // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
            now.cpuSeconds =
                (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
        }
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                const QByteArray value = line.split(':').last().trimmed();
                if (line.contains("ctxt_switches:"))
                    now.switches += value.toLongLong();
                else if (line.startsWith("VmRSS:"))
                    now.residentKb = value.split(' ').first().toLongLong();
            }
        }
        QFile io(QStringLiteral("/proc/%1/io").arg(pid));
        if (io.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : io.readAll().split('\n')) {
                if (line.startsWith("rchar:"))
                    now.bytesRead = line.split(':').last().trimmed().toLongLong();
            }
        }
        return now;
    }
};
