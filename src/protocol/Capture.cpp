#include "protocol/Capture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr double MsPerDay = 86400.0 * 1000.0;
constexpr double LineBytesPerSecond = 115200.0 / 10.0;
constexpr qsizetype RawChunk = 64;

// The value of the member `key` in a line the trace wrote: a number, or the text of a string
// (which for these members holds no escaped character).
QByteArrayView member(QByteArrayView line, QByteArrayView key)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return {};
    QByteArrayView value = line.sliced(at + key.size());
    if (value.startsWith('"')) {
        value = value.sliced(1);
        return value.first(qMax<qsizetype>(0, value.indexOf('"')));
    }
    qsizetype end = 0;
    while (end < value.size() && value[end] != ',' && value[end] != '}')
        ++end;
    return value.first(end);
}

void appendHex(QByteArray &bytes, QByteArrayView hex)
{
    const auto nibble = [](char digit) {
        return digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
    };
    const qsizetype from = bytes.size();
    bytes.resize(from + hex.size() / 2);
    char *out = bytes.data() + from;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        *out++ = char(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
}

// The events of a --trace file that carry traffic; the "start" event dates their "ts". The trace
// writes the type first, which finds them without parsing every line as JSON.
void readTrace(Capture &capture, QByteArrayView contents, Timestamp written)
{
    Timestamp start = written;
    capture.bytes.reserve(contents.size() / 2); // a byte takes two digits and more
    for (qsizetype from = 0; from < contents.size();) {
        qsizetype end = contents.indexOf('\n', from);
        if (end < 0)
            end = contents.size();
        const QByteArrayView line = contents.sliced(from, end - from);
        from = end + 1;
        const bool received = line.startsWith(R"({"t":"recv")");
        // A trace cut off in the middle of a line (the program was killed) loses that line only.
        if ((received || line.startsWith(R"({"t":"sent")")) && line.endsWith('}')) {
            const qsizetype position = capture.bytes.size();
            appendHex(capture.bytes, member(line, R"("hex":)"));
            const double ms = member(line, R"("ts":)").toDouble();
            if (capture.bytes.size() > position)
                capture.chunks.append(
                    {start + ms / MsPerDay, position, capture.bytes.size() - position, !received});
        } else if (line.startsWith(R"({"t":"start")")) {
            const QDateTime time = QDateTime::fromString(
                QJsonDocument::fromJson(line.toByteArray()).object().value(u"time").toString(),
                Qt::ISODateWithMs);
            if (time.isValid())
                start = toTimestamp(time);
        }
    }
}

const QRegularExpression &dataLogRow()
{
    static const QRegularExpression row(
        QStringLiteral(R"(^(\d\d:\d\d:\d\d\.\d\d\d)( PC > DEVICE)?\t(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return row;
}

// A saved data log: a row per entry, its time of day, "PC > DEVICE" for a written string, a tab
// and the data. Hexadecimal data is the bytes themselves; text lost the entry's first line break,
// which ends a line, and a later one breaks the row in the file.
void readDataLog(Capture &capture, const QByteArray &contents, Timestamp written)
{
    static const QRegularExpression hexData(QStringLiteral("^([0-9A-F]{2} )+$"));
    static const QRegularExpression dropped(
        QStringLiteral(R"(^. [\d.]+ MB of earlier traffic let go)"));
    struct Row
    {
        QTime time;
        bool sent;
        QString data;
    };
    QList<Row> rows;
    for (const QString &text : QString::fromLatin1(contents).split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch match = dataLogRow().match(text);
        if (match.hasMatch())
            rows.append({QTime::fromString(match.captured(1), QStringLiteral("hh:mm:ss.zzz")),
                         match.hasCaptured(2), match.captured(3)});
        else if (!rows.isEmpty())
            rows.last().data += QStringLiteral("\r\n") + text;
    }
    // The file's last line break leaves an empty line, taken as the end of the last row's text.
    if (!rows.isEmpty() && rows.last().data.endsWith(QStringLiteral("\r\n")))
        rows.last().data.chop(2);
    rows.removeIf([](const Row &row) { return dropped.match(row.data).hasMatch(); });
    const bool hex = std::all_of(rows.cbegin(), rows.cend(),
                                 [](const Row &row) { return hexData.match(row.data).hasMatch(); });

    QDate day = fromTimestamp(written).date();
    QTime previous;
    for (const Row &row : std::as_const(rows)) {
        if (previous.isValid() && row.time.msecsTo(previous) > 12 * 3600 * 1000)
            day = day.addDays(1); // the log ran past midnight
        previous = row.time;
        const QByteArray bytes = hex ? QByteArray::fromHex(row.data.toLatin1())
                                     : row.data.toLatin1() + QByteArrayLiteral("\r\n");
        capture.append(toTimestamp(QDateTime(day, row.time)), bytes, row.sent);
    }
}

// Bytes with nothing to time them by: received in serial-sized chunks at the line's rate.
void readRaw(Capture &capture, const QByteArray &contents, Timestamp written)
{
    capture.bytes = contents;
    for (qsizetype at = 0; at < contents.size(); at += RawChunk)
        capture.chunks.append({written + at / LineBytesPerSecond / 86400.0, at,
                               qMin(RawChunk, contents.size() - at)});
}

} // namespace

void Capture::append(Timestamp time, QByteArrayView data, bool sent)
{
    chunks.append({time, bytes.size(), data.size(), sent});
    bytes.append(data);
}

qint64 Capture::receivedBytes() const
{
    qint64 total = 0;
    for (const Chunk &chunk : chunks)
        total += chunk.sent ? 0 : chunk.size;
    return total;
}

std::optional<Capture> Capture::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray contents = file.readAll();
    std::optional<Capture> capture =
        parse(contents, toTimestamp(QFileInfo(file).lastModified()), error);
    if (!capture)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return capture;
}

std::optional<Capture> Capture::parse(const QByteArray &contents, Timestamp written, QString *error)
{
    Capture capture;
    if (contents.startsWith("{\"t\":")) {
        capture.format = Format::Trace;
        readTrace(capture, contents, written);
    } else if (dataLogRow().match(QString::fromLatin1(contents.left(64))).hasMatch()) {
        capture.format = Format::DataLog;
        readDataLog(capture, contents, written);
    } else {
        readRaw(capture, contents, written);
    }
    if (capture.receivedBytes() == 0) {
        *error = contents.isEmpty() ? QStringLiteral("the file is empty")
                                    : QStringLiteral("no received traffic in the file");
        return std::nullopt;
    }
    return capture;
}
