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

// The events of a --trace file that carry traffic; the "start" event dates their "ts".
QList<Capture::Chunk> traceChunks(const QByteArray &contents, Timestamp written)
{
    QList<Capture::Chunk> chunks;
    Timestamp start = written;
    for (const QByteArray &line : contents.split('\n')) {
        // A trace cut off in the middle of a line (the program was killed) loses that line only.
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        const QString type = event.value(QStringLiteral("t")).toString();
        if (type == u"start") {
            const QDateTime time = QDateTime::fromString(
                event.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
            if (time.isValid())
                start = toTimestamp(time);
        } else if (type == u"recv" || type == u"sent") {
            const double ms = event.value(QStringLiteral("ts")).toDouble();
            chunks.append(
                {start + ms / MsPerDay,
                 QByteArray::fromHex(event.value(QStringLiteral("hex")).toString().toLatin1()),
                 type == u"sent"});
        }
    }
    return chunks;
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
QList<Capture::Chunk> dataLogChunks(const QByteArray &contents, Timestamp written)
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

    QList<Capture::Chunk> chunks;
    QDate day = fromTimestamp(written).date();
    QTime previous;
    for (const Row &row : std::as_const(rows)) {
        if (previous.isValid() && row.time.msecsTo(previous) > 12 * 3600 * 1000)
            day = day.addDays(1); // the log ran past midnight
        previous = row.time;
        const QByteArray bytes = hex ? QByteArray::fromHex(row.data.toLatin1())
                                     : row.data.toLatin1() + QByteArrayLiteral("\r\n");
        chunks.append({toTimestamp(QDateTime(day, row.time)), bytes, row.sent});
    }
    return chunks;
}

// Bytes with nothing to time them by: received in serial-sized chunks at the line's rate.
QList<Capture::Chunk> rawChunks(const QByteArray &contents, Timestamp written)
{
    QList<Capture::Chunk> chunks;
    for (qsizetype at = 0; at < contents.size(); at += RawChunk)
        chunks.append({written + at / LineBytesPerSecond / 86400.0, contents.mid(at, RawChunk)});
    return chunks;
}

} // namespace

qint64 Capture::receivedBytes() const
{
    qint64 total = 0;
    for (const Chunk &chunk : chunks)
        total += chunk.sent ? 0 : chunk.bytes.size();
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
        capture.chunks = traceChunks(contents, written);
    } else if (dataLogRow().match(QString::fromLatin1(contents.left(64))).hasMatch()) {
        capture.format = Format::DataLog;
        capture.chunks = dataLogChunks(contents, written);
    } else {
        capture.chunks = rawChunks(contents, written);
    }
    if (capture.receivedBytes() == 0) {
        *error = contents.isEmpty() ? QStringLiteral("the file is empty")
                                    : QStringLiteral("no received traffic in the file");
        return std::nullopt;
    }
    return capture;
}
