#include "protocol/operations/MemoryDownload.h"

#include "core/Common.h"

namespace {

const QByteArray ReplyStart = ">FD=";
constexpr int CheckedSize = MemoryDownload::BlockSize + 2;

} // namespace

MemoryDownload::MemoryDownload(qint32 first, qint32 count, qint64 nowMs)
    : m_first(first)
    , m_count(qMax(0, count))
    , m_blocks(m_count)
    , m_askedAs(m_count)
    , m_lastRequestMs(nowMs)
    , m_lastBlockMs(nowMs)
{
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
    if (quint8(bytes[BlockSize]) != check >> 8 || quint8(bytes[BlockSize + 1]) != (check & 0xFF))
        return std::nullopt;
    return bytes.first(BlockSize);
}

QByteArray MemoryDownload::ask(qint32 index, qint64 nowMs)
{
    m_lastRequestMs = nowMs;
    m_next = qMax(m_next, index + 1);
    m_askedAs[index] = ++m_requests;
    m_awaited.insert(index);
    return request(qint64(m_first) + index);
}

QList<QByteArray> MemoryDownload::start()
{
    QList<QByteArray> requests;
    while (m_next < m_count && m_next < InFlight)
        requests.append(ask(m_next, m_lastRequestMs));
    return requests;
}

qint32 MemoryDownload::firstMissing() const
{
    return m_awaited.empty() ? m_next : *m_awaited.begin();
}

MemoryDownload::Reply MemoryDownload::take(QByteArrayView line, qint64 nowMs,
                                           QList<QByteArray> *requests)
{
    const qint64 number = blockNumber(line);
    const qint64 index = number < 0 ? -1 : number - m_first;
    const bool asked = index >= 0 && index < m_next;
    if (asked && !m_blocks[index].isNull())
        return Reply::Duplicate; // a late answer to a request made again
    const std::optional<QByteArray> data = asked ? blockData(line) : std::nullopt;
    if (!data) {
        // The block the reply names, when it is one in flight; else the first one missing.
        const qint32 again = asked ? qint32(index) : firstMissing();
        if (again < m_count)
            requests->append(ask(again, nowMs));
        return Reply::Rejected;
    }
    m_blocks[index] = *data;
    m_awaited.erase(qint32(index));
    ++m_accepted;
    m_lastBlockMs = nowMs;
    // What was asked for before this block and is still missing will not come any more.
    QList<qint32> lost;
    for (const qint32 awaited : m_awaited) {
        if (m_askedAs[awaited] < m_askedAs[index])
            lost.append(awaited);
    }
    for (const qint32 again : std::as_const(lost))
        requests->append(ask(again, nowMs));
    if (m_next < m_count)
        requests->append(ask(m_next, nowMs));
    return Reply::Accepted;
}

MemoryDownload::Watch MemoryDownload::check(qint64 nowMs, QList<QByteArray> *requests)
{
    if (complete())
        return Watch::Waiting;
    if (nowMs - m_lastBlockMs > GiveUpMs)
        return Watch::Expired;
    if (nowMs - m_lastRequestMs <= RepeatMs)
        return Watch::Waiting;
    requests->append(ask(firstMissing(), nowMs));
    return Watch::Repeated;
}

QByteArray MemoryDownload::data() const
{
    QByteArray data;
    data.reserve(qsizetype(m_accepted) * BlockSize);
    for (const QByteArray &block : m_blocks)
        data += block;
    return data;
}
