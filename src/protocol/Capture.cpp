#include "protocol/Capture.h"

#include "core/HugePages.h"
#include "core/SafeFile.h"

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

// The value of the member `key` in a line the trace wrote, looked for from `*end`: a number, or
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

// Every line of a trace starts so.
constexpr QByteArrayView TraceStart = R"({"t":)";
// The shortest line of traffic the trace writes, {"t":"recv","hex":"00","ts":0}, bounds how
// many chunks a trace holds.
constexpr qsizetype ShortestTraceLine = 30;
// A trace this long is read in two halves at once.
constexpr qsizetype ReadInHalvesFrom = 1024 * 1024;
// A trace file is read a block at a time into the same memory, not all at once.
constexpr qsizetype FileBlockBytes = 256 * 1024;

// Takes one line of a trace: an event that carries traffic, its bytes to `out`, or a start event.
// The trace writes the type first and the time after the bytes, which finds them without parsing
// every line as JSON.
void takeTraceLine(QByteArrayView line, TracePart &part, char *out)
{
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

// Reads the lines of the text that `nextPiece` hands out a piece at a time (an empty piece ends
// it); a line may run on from one piece into the next. `length` is the text's size.
template <typename NextPiece>
TracePart readTracePart(NextPiece nextPiece, qsizetype length, char *out)
{
    TracePart part;
    part.chunks.reserve(length / ShortestTraceLine + 1);
    adviseHugePages(part.chunks.data(), part.chunks.capacity() * qsizetype(sizeof(Capture::Chunk)));
    QByteArray carried; // the start of a line the last piece ended in
    for (QByteArrayView piece = nextPiece(); !piece.isEmpty(); piece = nextPiece()) {
        qsizetype from = 0;
        if (!carried.isEmpty()) {
            const qsizetype end = piece.indexOf('\n');
            carried += piece.first(end < 0 ? piece.size() : end);
            if (end < 0)
                continue;
            takeTraceLine(carried, part, out);
            carried.clear();
            from = end + 1;
        }
        for (qsizetype end; (end = piece.indexOf('\n', from)) >= 0; from = end + 1)
            takeTraceLine(piece.sliced(from, end - from), part, out);
        carried = piece.sliced(from).toByteArray();
    }
    if (!carried.isEmpty())
        takeTraceLine(carried, part, out);
    return part;
}

// The "recv" and "sent" events of a trace of `length` bytes, which `pieces(from, to)` hands out
// as readTracePart() takes them. The latest "start" event before each dates its "ts", the time
// the file was written those before the first. A long trace is read in two halves on two
// threads, split after the line end at `middle`, each into its own end of the buffer, and joined.
template <typename Pieces>
void readTrace(Capture &capture, qsizetype length, qsizetype middle, Pieces pieces,
               Timestamp written)
{
    // Room for every byte the file can hold (two digits each), taken once; memory is used only
    // as the bytes are written.
    capture.bytes.resize(length / 2);
    char *out = capture.bytes.data();
    adviseHugePages(out, capture.bytes.size());
    TracePart first;
    TracePart second;
    if (middle < 0) {
        first = readTracePart(pieces(0, length), length, out);
    } else {
        const qsizetype split = middle + 1;
        const qsizetype secondAt = split / 2;
        std::thread other(
            [&] { second = readTracePart(pieces(split, length), length - split, out + secondAt); });
        first = readTracePart(pieces(0, split), split, out);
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

// A trace in memory.
void readTrace(Capture &capture, QByteArrayView contents, Timestamp written)
{
    const qsizetype middle =
        contents.size() >= ReadInHalvesFrom ? contents.indexOf('\n', contents.size() / 2) : -1;
    const auto pieces = [contents](qsizetype from, qsizetype to) {
        return [piece = contents.sliced(from, to - from)]() mutable {
            return std::exchange(piece, QByteArrayView());
        };
    };
    readTrace(capture, contents.size(), middle, pieces, written);
}

// The pieces of [from, to) of the file `path`, a block at a time into the same memory.
class FileBlocks
{
public:
    FileBlocks(const QString &path, qint64 from, qint64 to)
        : m_file(path)
        , m_left(to - from)
        , m_block(FileBlockBytes, Qt::Uninitialized)
    {
        if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(from))
            m_left = 0;
    }
    QByteArrayView operator()()
    {
        const qint64 read = m_file.read(m_block.data(), qMin<qint64>(m_left, m_block.size()));
        m_left -= qMax<qint64>(read, 0);
        return read > 0 ? QByteArrayView(m_block.constData(), read) : QByteArrayView();
    }

private:
    QFile m_file;
    qint64 m_left;
    QByteArray m_block;
};

// A trace in the open file `file` at `path`, read a block at a time.
void readTrace(Capture &capture, QFile &file, const QString &path, Timestamp written)
{
    const qint64 length = file.size();
    qint64 middle = -1;
    if (length >= ReadInHalvesFrom && file.seek(length / 2)) {
        QByteArray block(FileBlockBytes, Qt::Uninitialized);
        for (qint64 at = length / 2, read;
             middle < 0 && (read = file.read(block.data(), block.size())) > 0; at += read) {
            const qsizetype end = QByteArrayView(block.constData(), read).indexOf('\n');
            if (end >= 0)
                middle = at + end;
        }
    }
    const auto pieces = [&path](qint64 from, qint64 to) { return FileBlocks(path, from, to); };
    readTrace(capture, length, middle, pieces, written);
}

const QRegularExpression &dataLogRow()
{
    static const QRegularExpression row(
        QStringLiteral(R"(^(\d\d:\d\d:\d\d\.\d\d\d)( PC > DEVICE| --)?\t(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return row;
}

// A saved data log: a row per entry, its time of day, "PC > DEVICE" for a written string or "--"
// for a note of the program's own (no traffic), a tab and the data. Hexadecimal data is the bytes
// themselves; text lost the entry's first line break, which ends a line, and a later one breaks the
// row in the file.
void readDataLog(Capture &capture, QByteArrayView contents, Timestamp written)
{
    static const QRegularExpression hexData(QStringLiteral("^([0-9A-F]{2} )+$"));
    static const QRegularExpression dropped(
        QStringLiteral(R"(^. [\d.]+ MB of earlier traffic let go)"));
    struct Row
    {
        QTime time;
        bool sent;
        bool note;
        QString data;
    };
    QList<Row> rows;
    for (const QString &text : QString::fromLatin1(contents).split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch match = dataLogRow().match(text);
        if (match.hasMatch())
            rows.append({QTime::fromString(match.captured(1), QStringLiteral("hh:mm:ss.zzz")),
                         match.captured(2) == u" PC > DEVICE", match.captured(2) == u" --",
                         match.captured(3)});
        else if (!rows.isEmpty())
            rows.last().data += QStringLiteral("\r\n") + text;
    }
    // The file's last line break leaves an empty line, taken as the end of the last row's text.
    if (!rows.isEmpty() && rows.last().data.endsWith(QStringLiteral("\r\n")))
        rows.last().data.chop(2);
    // Notes hold no traffic; a file saved before they were marked tells the dropped one by text.
    rows.removeIf([](const Row &row) { return row.note || dropped.match(row.data).hasMatch(); });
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
    capture.chunks.reserve(contents.size() / RawChunk + 1);
    adviseHugePages(capture.chunks.data(),
                    capture.chunks.capacity() * qsizetype(sizeof(Capture::Chunk)));
    for (qsizetype at = 0; at < contents.size(); at += RawChunk)
        capture.chunks.append({written + at / LineBytesPerSecond / 86400.0, at,
                               qMin(RawChunk, contents.size() - at)});
}

// The whole of `file`, read into memory taken at once.
QByteArray readWhole(QFile &file)
{
    if (file.size() == 0)
        return file.readAll(); // a device or a pipe tells no size
    QByteArray contents(file.size(), Qt::Uninitialized);
    adviseHugePages(contents.data(), contents.size());
    contents.truncate(qMax<qint64>(0, file.read(contents.data(), contents.size())));
    return contents;
}

// `capture`, unless it holds no received byte.
std::optional<Capture> holdingTraffic(Capture capture, QString *error)
{
    if (capture.receivedBytes() > 0)
        return capture;
    *error = QStringLiteral("no received traffic in the file");
    return std::nullopt;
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
    const std::unique_ptr<QFile> opened = SafeFile::openRegular(path, SafeFile::CaptureCap, error);
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, *error);
        return std::nullopt;
    }
    QFile &file = *opened;
    const Timestamp written = toTimestamp(QFileInfo(path).lastModified());
    std::optional<Capture> capture;
    // A trace, the longest of the formats, is read from the file a block at a time.
    if (file.size() > 0 && file.peek(TraceStart.size()) == TraceStart) {
        Capture trace;
        trace.format = Format::Trace;
        readTrace(trace, file, path, written);
        capture = holdingTraffic(std::move(trace), error);
    } else {
        capture = parse(readWhole(file), written, error);
    }
    if (!capture)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return capture;
}

std::optional<Capture> Capture::parse(const QByteArray &contents, Timestamp written, QString *error)
{
    if (contents.isEmpty()) {
        *error = QStringLiteral("the file is empty");
        return std::nullopt;
    }
    Capture capture;
    if (contents.startsWith(TraceStart)) {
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
    return holdingTraffic(std::move(capture), error);
}
