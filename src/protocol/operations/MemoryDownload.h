#pragma once

#include <QByteArray>

#include <optional>

// The download of a terminal's memory, block by block: one request at a time, the next only
// once the reply to the last one was taken, so a terminal that drops input while it sends a
// block never misses a request. A reply that is not the block asked for, or not a good one,
// has that block asked for again at once; a late second answer to a block already taken asks
// nothing. After a silence the block is asked for again; without a new block for too long the
// download is over.
//
// A request is ">D 18;<block>\r\n"; a reply is the line ">FD=<block>,…"<Base64>"…" whose
// Base64 holds 256 data bytes and their CRC-16/CCITT-FALSE, high byte first. Times are
// milliseconds of a monotonic clock.
class MemoryDownload
{
public:
    static constexpr int BlockSize = 256;
    static constexpr qint64 RepeatMs = 3000;  // silence after which a request goes again
    static constexpr qint64 GiveUpMs = 15000; // time without a new block after which it stops

    // Blocks `first` to `first` + `count` - 1.
    MemoryDownload(qint32 first, qint32 count, qint64 nowMs);

    // The first request.
    QByteArray start();

    enum class Reply
    {
        Accepted,  // a block taken
        Duplicate, // a block taken before: ignored, nothing asked
        Rejected,  // not the block asked for, or not a good one: asked for again
    };
    // Takes a reply line; `request` gets what to send now (nothing: left empty).
    Reply take(QByteArrayView line, qint64 nowMs, QByteArray *request);

    enum class Watch
    {
        Waiting,
        Repeated, // the block asked for again after a silence
        Expired,  // no new block for too long: the download is over
    };
    Watch check(qint64 nowMs, QByteArray *request);

    bool complete() const { return m_accepted == m_count; }
    qint32 accepted() const { return m_accepted; }
    qint32 count() const { return m_count; }
    // The data bytes of every block, in block order.
    const QByteArray &data() const { return m_data; }

    // The block number a reply line names, or -1; the 256 data bytes when the reply's text,
    // length and check are good.
    static qint64 blockNumber(QByteArrayView line);
    static std::optional<QByteArray> blockData(QByteArrayView line);
    static QByteArray request(qint64 block);

private:
    // Asks for the next block not taken.
    QByteArray askNext(qint64 nowMs);

    qint32 m_first;
    qint32 m_count;
    qint32 m_accepted = 0; // also the index of the block asked for
    QByteArray m_data;
    qint64 m_lastRequestMs;
    qint64 m_lastBlockMs;
};
