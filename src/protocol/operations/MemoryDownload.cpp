/*
 * Runs the block exchange without touching a link or a timer: the caller brings reply lines and
 * times, and sends the strings handed back. One counter, m_accepted, gives both the progress and
 * the next block to ask for, so m_data grows strictly in block order. take() judges replies and
 * check() judges silence; both ask through askNext(), which restarts the repeat time.
 */
#include "protocol/operations/MemoryDownload.h"

#include "core/Common.h"

namespace {

const QByteArray ReplyStart = ">FD=";
constexpr int CheckedSize = MemoryDownload::BlockSize + 2;

} // namespace

MemoryDownload::MemoryDownload(qint32 first, qint32 count, qint64 nowMs)
    : m_first(first)
    , m_count(qMax(0, count))
    , m_lastRequestMs(nowMs)
    , m_lastBlockMs(nowMs)
{
    // Widened before the multiplication, so a large count does not overflow a 32-bit int.
    m_data.reserve(qsizetype(m_count) * BlockSize);
}

QByteArray MemoryDownload::request(qint64 block)
{
    return ">D 18;" + QByteArray::number(block) + "\r\n";
}

qint64 MemoryDownload::blockNumber(QByteArrayView line)
{
    if (!line.startsWith(ReplyStart))
        return -1;
    const QByteArrayView rest = line.sliced(ReplyStart.size());
    const qsizetype comma = rest.indexOf(',');
    if (comma < 0)
        return -1;
    bool ok = false;
    const qint64 number = rest.first(comma).toLongLong(&ok);
    return ok ? number : -1;
}

std::optional<QByteArray> MemoryDownload::blockData(QByteArrayView line)
{
    const qsizetype open = line.indexOf('"');
    const qsizetype close = open < 0 ? -1 : line.indexOf('"', open + 1);
    if (close < 0)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(line.sliced(open + 1, close - open - 1).toByteArray(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != CheckedSize)
        return std::nullopt;
    const QByteArray &bytes = decoded.decoded;
    const quint16 check = crc16(bytes.constData(), BlockSize);
    // The casts matter where char is signed: a byte of 0x80 or more would turn negative and not
    // match. A check of 0x29B1 must arrive as 0x29, then 0xB1.
    if (quint8(bytes[BlockSize]) != check >> 8 || quint8(bytes[BlockSize + 1]) != (check & 0xFF))
        return std::nullopt;
    return bytes.first(BlockSize);
}

QByteArray MemoryDownload::askNext(qint64 nowMs)
{
    m_lastRequestMs = nowMs;
    return request(qint64(m_first) + m_accepted);
}

QByteArray MemoryDownload::start()
{
    return complete() ? QByteArray() : askNext(m_lastRequestMs);
}

MemoryDownload::Reply MemoryDownload::take(QByteArrayView line, qint64 nowMs, QByteArray *request)
{
    const qint64 number = blockNumber(line);
    const qint64 expected = qint64(m_first) + m_accepted;
    // With m_first 100 and 3 blocks taken, 100 to 102 are duplicates, 103 is expected, and 104 or
    // -1 is rejected.
    if (number >= m_first && number < expected)
        return Reply::Duplicate; // a late answer to a request made again
    const std::optional<QByteArray> data =
        number == expected && !complete() ? blockData(line) : std::nullopt;
    if (!data) {
        if (!complete())
            *request = askNext(nowMs);
        return Reply::Rejected;
    }
    m_data += *data;
    ++m_accepted;
    m_lastBlockMs = nowMs;
    if (!complete())
        *request = askNext(nowMs);
    return Reply::Accepted;
}

MemoryDownload::Watch MemoryDownload::check(qint64 nowMs, QByteArray *request)
{
    if (complete())
        return Watch::Waiting;
    // Tested before the repeat. Only an accepted block moves m_lastBlockMs, so repeats and
    // rejected replies do not put off the end.
    if (nowMs - m_lastBlockMs > GiveUpMs)
        return Watch::Expired;
    if (nowMs - m_lastRequestMs <= RepeatMs)
        return Watch::Waiting;
    *request = askNext(nowMs);
    return Watch::Repeated;
}
