#include "protocol/Capture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace {

constexpr double MsPerDay = 86400.0 * 1000.0;
constexpr double LineBytesPerSecond = 115200.0 / 10.0;
constexpr qsizetype RawChunk = 64;

// The value of the member `key` in a line the trace wrote, looked for from `from`: a number, or
// the text of a string (which for these members holds no escaped character). Empty when the
// member is missing; `end` is then left as it was, else set past the value.
QByteArrayView member(QByteArrayView line, QByteArrayView key, qsizetype *end)
{
    const qsizetype at = line.indexOf(key, *end);
    if (at < 0)
        return {};
    qsizetype from = at + key.size();
    qsizetype to = from;
    if (from < line.size() && line[from] == '"') {
        to = line.indexOf('"', ++from);
        if (to < 0)
            to = line.size();
    } else {
        while (to < line.size() && line[to] != ',' && line[to] != '}')
            ++to;
    }
    *end = to;
    return line.sliced(from, to - from);
}

// Values of the hexadecimal digits, -1 for any other character.
constexpr std::array<qint8, 256> HexDigits = [] {
    std::array<qint8, 256> digits{};
    for (int c = 0; c < 256; ++c)
        digits[c] = c >= '0' && c <= '9'   ? qint8(c - '0')
                    : c >= 'A' && c <= 'F' ? qint8(c - 'A' + 10)
                    : c >= 'a' && c <= 'f' ? qint8(c - 'a' + 10)
                                           : qint8(-1);
    return digits;
}();

// Writes the bytes `hex` spells, up to its first character that is not a digit pair, to `out`;
// how many.
qsizetype decodeHex(QByteArrayView hex, char *out)
{
    const auto *in = reinterpret_cast<const uchar *>(hex.data());
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2, ++count) {
        const int high = HexDigits[in[i]];
        const int low = HexDigits[in[i + 1]];
        if ((high | low) < 0)
            break;
        out[count] = char(high << 4 | low);
    }
    return count;
}

// A stretch of a trace read on its own: `used` bytes written, and the chunks timed by their
// "ts" alone, in ms. `starts` dates them: from the chunk at `first` on, by the "start" event's
// `time`.
struct TracePart
{
    struct Start
    {
        qsizetype first;
        Timestamp time;
    };
    qsizetype used = 0;
    QList<Capture::Chunk> chunks;
    QList<Start> starts;
};

// The shortest line of traffic the trace writes, {"t":"recv","hex":"00","ts":0}, bounds how
// many chunks a trace holds.
constexpr qsizetype ShortestTraceLine = 30;
// A trace this long is read in two halves at once.
constexpr qsizetype ReadInHalvesFrom = 1024 * 1024;

// Reads the events of `contents` that carry traffic, their bytes to `out`. The trace writes the
// type first and the time after the bytes, which finds them without parsing every line as JSON.
TracePart readTracePart(QByteArrayView contents, char *out)
{
    TracePart part;
    part.chunks.reserve(contents.size() / ShortestTraceLine + 1);
    for (qsizetype from = 0; from < contents.size();) {
        qsizetype end = contents.indexOf('\n', from);
        if (end < 0)
            end = contents.size();
        const QByteArrayView line = contents.sliced(from, end - from);
        from = end + 1;
        const bool received = line.startsWith(R"({"t":"recv")");
        // A trace cut off in the middle of a line (the program was killed) loses that line only.
        if ((received || line.startsWith(R"({"t":"sent")")) && line.endsWith('}')) {
            qsizetype after = 0;
            const qsizetype size = decodeHex(member(line, R"("hex":)", &after), out + part.used);
            QByteArrayView ms = member(line, R"("ts":)", &after);
            if (ms.isNull()) {
                after = 0;
                ms = member(line, R"("ts":)", &after);
            }
            if (size > 0)
                part.chunks.append({ms.toDouble(), part.used, size, !received});
            part.used += size;
        } else if (line.startsWith(R"({"t":"start")")) {
            const QDateTime time = QDateTime::fromString(
                QJsonDocument::fromJson(line.toByteArray()).object().value(u"time").toString(),
                Qt::ISODateWithMs);
            if (time.isValid())
                part.starts.append({part.chunks.size(), toTimestamp(time)});
        }
    }
    return part;
}

// The "recv" and "sent" events of a --trace file; the latest "start" event before each dates its
// "ts", the time the file was written those before the first. A long trace is read in two
// halves on two threads, each into its own end of the buffer, and joined.
void readTrace(Capture &capture, QByteArrayView contents, Timestamp written)
{
    // Room for every byte the file can hold (two digits each), taken once; memory is used only
    // as the bytes are written.
    capture.bytes.resize(contents.size() / 2);
    char *out = capture.bytes.data();
    const qsizetype middle =
        contents.size() >= ReadInHalvesFrom ? contents.indexOf('\n', contents.size() / 2) : -1;
    TracePart first;
    TracePart second;
    if (middle < 0) {
        first = readTracePart(contents, out);
    } else {
        const qsizetype secondAt = (middle + 1) / 2;
        std::thread other(
            [&] { second = readTracePart(contents.sliced(middle + 1), out + secondAt); });
        first = readTracePart(contents.first(middle + 1), out);
        other.join();
        std::memmove(out + first.used, out + secondAt, size_t(second.used));
        for (TracePart::Start &start : second.starts)
            start.first += first.chunks.size();
        first.starts += second.starts;
        first.chunks.reserve(first.chunks.size() + second.chunks.size());
        for (Capture::Chunk chunk : std::as_const(second.chunks)) {
            chunk.position += first.used;
            first.chunks.append(chunk);
        }
        first.used += second.used;
    }
    // The room left over was never touched, and takes no memory.
    capture.bytes.truncate(first.used);
    capture.chunks = std::move(first.chunks);

    Timestamp start = written;
    auto nextStart = first.starts.cbegin();
    for (qsizetype i = 0; i < capture.chunks.size(); ++i) {
        for (; nextStart != first.starts.cend() && nextStart->first <= i; ++nextStart)
            start = nextStart->time;
        capture.chunks[i].time = start + capture.chunks[i].time / MsPerDay;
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
void readDataLog(Capture &capture, QByteArrayView contents, Timestamp written)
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
void readRaw(Capture &capture, QByteArrayView contents, Timestamp written)
{
    capture.bytes = contents.toByteArray();
    capture.chunks.reserve(contents.size() / RawChunk + 1);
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
    // A capture may be large: read in place where the file can be mapped.
    QByteArray whole;
    QByteArrayView contents;
    if (const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        contents = QByteArrayView(mapped, file.size());
    } else {
        whole = file.readAll();
        contents = whole;
    }
    std::optional<Capture> capture =
        parse(contents, toTimestamp(QFileInfo(file).lastModified()), error);
    if (!capture)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return capture;
}

std::optional<Capture> Capture::parse(QByteArrayView contents, Timestamp written, QString *error)
{
    Capture capture;
    if (contents.startsWith("{\"t\":")) {
        capture.format = Format::Trace;
        readTrace(capture, contents, written);
    } else if (dataLogRow()
                   .match(QString::fromLatin1(contents.first(qMin<qsizetype>(64, contents.size()))))
                   .hasMatch()) {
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
