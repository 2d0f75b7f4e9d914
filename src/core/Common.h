#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Date-time as the device protocols and logs carry it: days since 1899-12-30, local time.
using Timestamp = double;

Timestamp timestampNow();
Timestamp toTimestamp(const QDateTime &local);
QDateTime fromTimestamp(Timestamp value);
// The moment a local timestamp stands for, in milliseconds since the epoch.
qint64 msecsSinceEpoch(Timestamp local);

// Byte-string conversions; an "8-bit string" is a QByteArray.
QByteArray byteToBytes(int value);
QByteArray wordToBytes(quint16 value);
QByteArray intToBytes(qint32 value);
QByteArray reversed(const QByteArray &bytes);
// Spaces are dropped, then every pair of hex digits becomes a byte; an odd last digit is
// ignored. A pair that is not hexadecimal makes the whole conversion fail.
std::optional<QByteArray> hexToBytes(const QByteArray &text);
QString toBase64(const QByteArray &bytes);
// Text as the terminals store it: one byte per character in the ANSI code page, Windows-1251,
// which holds both of the program's languages. Every byte reads back as the byte it was.
QByteArray toAnsi(const QString &text);
QString fromAnsi(QByteArrayView bytes);
// Text as a terminal prints it safely: control characters (a line break, an escape that could
// rewrite the screen) written as \n, \r, \t or \xHH, a backslash as \\.
QString printableText(QStringView text);

// CRC-8/MAXIM: reflected polynomial 0x8C, initial 0, no final XOR.
quint8 crc8(const QByteArray &bytes);
QByteArray appendCrc8(const QByteArray &bytes);
// CRC-16/CCITT-FALSE over bytes[first..last]; 0xFFFF for an empty range.
quint16 crc16(const QByteArray &bytes, int first, int last);
quint16 crc16(const char *data, qsizetype size);

Timestamp timestampFromUnix(quint32 seconds, qint32 minutes);
// Cosine ease from `from` to `to`: the position at `step` of `steps`. Pauses `pauseMs` first
// unless it is the last step.
int easeStep(int from, int to, int steps, int pauseMs, int step);
// One character per position first..last: "|" below `limit`, "." from it on.
QString signalBar(int first, int last, int limit);
QString iconPrefix(bool active);
QString environmentVariable(const QString &name);
bool setFileDate(const QString &fileName, Timestamp localTime);

// Banker's rounding, as the device tools round halves.
qint64 roundHalfEven(double value);
