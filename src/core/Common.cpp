/*
 * Converts the program's basic values from one form to another: day-count timestamps,
 * little-endian integers, hex and ANSI text, and CRCs. Both timestamp directions work in local
 * wall-clock time, with the date in the whole part and the time of day in the fraction. Most
 * functions depend only on their arguments, but timestampNow and msecsSinceEpoch each keep a
 * cached UTC offset between calls. The byte-range crc16 clamps its range and hands it to the
 * pointer version, and appendCrc8 builds on crc8.
 */
#include "core/Common.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Day zero of a Timestamp. 1970-01-01 is day 25569 on this scale, the constant that the Unix
// conversions below add or subtract.
const QDate DelphiEpoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;

// Entry i is the CRC of the single byte i, shifted out lowest bit first. For 0x80, seven shifts
// bring the set bit down to 0x01 and the eighth drops it and applies the polynomial, so the entry
// is 0x8C.
constexpr std::array<quint8, 256> makeCrc8Table()
{
    std::array<quint8, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint8 c = quint8(i);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? quint8((c >> 1) ^ 0x8C) : quint8(c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr auto Crc8Table = makeCrc8Table();

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Days before the epoch count negative while the time of day still adds: 06:00 on 1899-12-31 is
// 1.25, and 06:00 on 1899-12-29 is -1 + 0.25 = -0.75.
Timestamp toTimestamp(const QDateTime &local)
{
    const QDateTime naive = local.toLocalTime();
    const qint64 days = DelphiEpoch.daysTo(naive.date());
    return double(days) + naive.time().msecsSinceStartOfDay() / MsPerDay;
}

Timestamp timestampNow()
{
    // Every chunk is stamped: asking the system for the local offset each time would cost a
    // look at the time-zone files. The offset is taken again at each new minute, which keeps
    // summer-time changes (on whole hours) exact.
    static qint64 offsetValidUntil = 0;
    static qint64 offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    if (utcMs >= offsetValidUntil) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
        // The start of the next UTC minute: at 125000 ms this gives 125000 - 5000 + 60000 =
        // 180000.
        offsetValidUntil = utcMs - utcMs % 60000 + 60000;
    }
    return 25569.0 + double(utcMs + offsetMs) / MsPerDay;
}

QDateTime fromTimestamp(Timestamp value)
{
    // Floor, not truncation, keeps the fraction positive before the epoch: -0.75 splits into day
    // -1 and 0.25, which is 06:00, matching toTimestamp.
    const double wholeDays = std::floor(value);
    // Rounding absorbs the error of the binary fraction, which could otherwise lose a millisecond.
    const qint64 ms = qRound64((value - wholeDays) * MsPerDay);
    return QDateTime(DelphiEpoch.addDays(qint64(wholeDays)), QTime(0, 0)).addMSecs(ms);
}

qint64 msecsSinceEpoch(Timestamp local)
{
    // Called for every value shown: as in timestampNow, the offset is looked up once a minute.
    static qint64 offsetMinute = std::numeric_limits<qint64>::min();
    static qint64 offsetMs = 0;
    // Wall-clock milliseconds counted as if local time were UTC; the offset is subtracted at the
    // end to reach the real moment.
    const qint64 localMs = qRound64((local - 25569.0) * MsPerDay);
    const qint64 minute = localMs / 60000;
    if (minute != offsetMinute) {
        offsetMs = qint64(fromTimestamp(local).offsetFromUtc()) * 1000;
        offsetMinute = minute;
    }
    return localMs - offsetMs;
}

QByteArray byteToBytes(int value)
{
    return QByteArray(1, char(value & 0xFF));
}

QByteArray wordToBytes(quint16 value)
{
    // Low byte first: 0x1234 becomes 34 12.
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    return QByteArray(bytes, 2);
}

QByteArray intToBytes(qint32 value)
{
    // Unsigned, so that shifting a negative value brings in no sign bits: -2 becomes FE FF FF FF.
    const quint32 v = quint32(value);
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char(v >> 24)};
    return QByteArray(bytes, 4);
}

QByteArray reversed(const QByteArray &bytes)
{
    QByteArray reversed = bytes;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// Empty input succeeds with an empty array, so callers must tell that apart from nullopt. "1A 2"
// becomes "1A2" and yields the one byte 0x1A.
std::optional<QByteArray> hexToBytes(const QByteArray &text)
{
    QByteArray digits = text;
    digits.replace(' ', QByteArray());
    QByteArray result;
    result.reserve(digits.size() / 2);
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        result.append(char(high * 16 + low));
    }
    return result;
}

QString toBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Doubling the backslash keeps the output unambiguous: a typed backslash and n cannot be mistaken
// for a line break. The C1 range 0x80 to 0x9F is escaped too, as some terminals act on it.
QString printableText(QStringView text)
{
    QString printable;
    printable.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            printable += QStringLiteral("\\\\");
        else if (u == u'\n')
            printable += QStringLiteral("\\n");
        else if (u == u'\r')
            printable += QStringLiteral("\\r");
        else if (u == u'\t')
            printable += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            printable += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            printable += c;
    }
    return printable;
}

QByteArray toAnsi(const QString &text)
{
    QStringEncoder ansi("windows-1251");
    return ansi.encode(text);
}

QString fromAnsi(QByteArrayView bytes)
{
    QStringDecoder ansi("windows-1251");
    return ansi.decode(bytes);
}

quint8 crc8(const QByteArray &bytes)
{
    quint8 c = 0;
    for (char b : bytes)
        c = Crc8Table[c ^ quint8(b)];
    return c;
}

// Running crc8 over the result gives 0, since the last step looks up the checksum XORed with
// itself, and entry 0 is 0.
QByteArray appendCrc8(const QByteArray &bytes)
{
    return bytes + char(crc8(bytes));
}

// Takes the highest bit first, unlike crc8. The ASCII digits "123456789" give 0x29B1.
quint16 crc16(const char *data, qsizetype size)
{
    quint16 c = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i) {
        c ^= quint16(quint8(data[i])) << 8;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x8000) ? quint16((c << 1) ^ 0x1021) : quint16(c << 1);
    }
    return c;
}

// Both ends are inclusive and clamped to the array: -2 to 100 over four bytes covers all four.
quint16 crc16(const QByteArray &bytes, int first, int last)
{
    first = qMax(first, 0);
    last = qMin<int>(last, int(bytes.size()) - 1);
    if (last < first)
        return 0xFFFF;
    return crc16(bytes.constData() + first, last - first + 1);
}

// The minutes are subtracted, so a zone east of UTC needs a negative value: 129600 seconds with
// -180 gives 25569 + 1 + 0.5 + 0.125 = 25570.625.
Timestamp timestampFromUnix(quint32 seconds, qint32 minutes)
{
    return 25569.0 + double(seconds / 86400) + double(seconds % 86400) / 86400.0 -
           double(minutes) / 1440.0;
}

qint64 roundHalfEven(double value)
{
    return qint64(std::nearbyint(value)); // default FP rounding mode: to nearest, ties to even
}

// The last step returns the target itself, free of rounding, and also avoids dividing by zero when
// both counts are 0. From 0 to 100 in 4 steps, step 1 gives 14.64, rounded to 15, and step 2 gives
// 50. The pause blocks the calling thread.
int easeStep(int from, int to, int steps, int pauseMs, int step)
{
    if (step == steps)
        return to;
    if (pauseMs > 0)
        QThread::msleep(pauseMs);
    const double eased = (1.0 - std::cos(step * M_PI / steps)) * (to - from) * 0.5;
    return from + int(roundHalfEven(eased));
}

QString signalBar(int first, int last, int limit)
{
    // Widened to 64 bits so that extreme bounds cannot overflow. Positions 1 to 5 with limit 4
    // give length 5 and 3 filled, "|||.."; a reversed range gives an empty bar.
    const qint64 length = qMax<qint64>(0, qint64(last) - first + 1);
    const qint64 filled = qBound<qint64>(0, qint64(limit) - first, length);
    QString bar(length, u'.');
    std::fill_n(bar.data(), filled, u'|');
    return bar;
}

QString iconPrefix(bool active)
{
    return active ? QStringLiteral("E_") : QStringLiteral("D_");
}

QString environmentVariable(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

bool setFileDate(const QString &fileName, Timestamp localTime)
{
    // The file must be open for its time to be set, and ExistingOnly keeps a missing file from
    // being created.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return file.setFileTime(fromTimestamp(localTime), QFileDevice::FileModificationTime);
}
