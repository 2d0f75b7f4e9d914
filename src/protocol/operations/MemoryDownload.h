#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <set>

// The download of a terminal's memory, block by block: the requests to send, the replies to
// take and the blocks taken so far. Two requests stay in flight so that the line never waits
// for the program, and every block is taken once. The terminal answers in the order it was
// asked: a block that comes back while one asked for before it is still missing tells that
// the earlier request or its answer was lost, and that block is asked for again at once.
//
// A request is ">D 18;<block>\r\n"; a reply is the line ">FD=<block>,…"<Base64>"…" whose
// Base64 holds 256 data bytes and their CRC-16/CCITT-FALSE, high byte first. Times are
// milliseconds of a monotonic clock.
class MemoryDownload
{
public:
    static constexpr int BlockSize = 256;
    static constexpr int InFlight = 2;
    static constexpr qint64 RepeatMs = 3000;  // silence after which a request goes again
    static constexpr qint64 GiveUpMs = 15000; // time without a new block after which it stops

    // Blocks `first` to `first` + `count` - 1.
    MemoryDownload(qint32 first, qint32 count, qint64 nowMs);

    // The first requests.
    QList<QByteArray> start();

    enum class Reply
    {
        Accepted,  // a block taken
        Duplicate, // a block taken before: ignored, nothing asked
        Rejected,  // not a good block: asked for again
    };
    // Takes a reply line; `requests` gets what to send now.
    Reply take(QByteArrayView line, qint64 nowMs, QList<QByteArray> *requests);

    enum class Watch
    {
        Waiting,
        Repeated, // the first missing block asked for again after a silence
        Expired,  // no new block for too long: the download is over
    };
    Watch check(qint64 nowMs, QList<QByteArray> *requests);

    bool complete() const { return m_accepted == m_count; }
    qint32 accepted() const { return m_accepted; }
    qint32 count() const { return m_count; }
    // The data bytes of every block, in block order.
    QByteArray data() const;

    // The block number a reply line names, or -1; the 256 data bytes when the reply's text,
    // length and check are good.
    static qint64 blockNumber(QByteArrayView line);
    static std::optional<QByteArray> blockData(QByteArrayView line);
    static QByteArray request(qint64 block);

private:
    // The lowest block not taken: one asked for, or else the next never asked for.
    qint32 firstMissing() const;
    QByteArray ask(qint32 index, qint64 nowMs);

    qint32 m_first;
    qint32 m_count;
    qint32 m_next = 0; // the lowest index never asked for
    qint32 m_accepted = 0;
    QList<QByteArray> m_blocks; // null until taken
    QList<quint64> m_askedAs;   // the number of the request that last asked for each block
    quint64 m_requests = 0;     // requests made so far
    std::set<qint32> m_awaited; // asked for and not taken
    qint64 m_lastRequestMs;
    qint64 m_lastBlockMs;
};
