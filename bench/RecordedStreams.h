#pragma once

#include "core/Common.h"

#include <QFile>
#include <QList>

// The traffic the receive benchmarks feed: recorded generation-1 and generation-2 sessions and
// a round of hub replies, each repeated to a long stream cut into serial-sized chunks.
namespace RecordedStreams {

constexpr double LineRate = 115200.0 / 10.0; // bytes per second on the serial line
constexpr qsizetype StreamSize = 24 * 1024 * 1024;
constexpr int Chunk = 64;

inline QByteArray recorded(const char *name)
{
    QFile file(QStringLiteral(BENCH_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The hub's replies to one round of requests: master, slots, three sensor states, a write
// result and a search with two sensors.
inline QByteArray hubReplies()
{
    const auto frame = [](const char *head, int length) {
        QByteArray bytes = QByteArray::fromHex(head);
        for (int i = int(bytes.size()); i < length - 1; ++i)
            bytes.append(char(i * 7));
        return appendCrc8(bytes);
    };
    QByteArray round = frame("3E10B0", 36) + frame("3E10B1", 52);
    for (int slot = 0; slot < 3; ++slot)
        round += frame("3E10B4", 36);
    round += frame("3E10B200", 5) + frame("3E10B70000", 6);
    round += frame("3E10B802", 2 * 8 + 5);
    return round;
}

inline QByteArray repeated(const QByteArray &round)
{
    QByteArray stream;
    stream.reserve(StreamSize + round.size());
    while (stream.size() < StreamSize)
        stream += round;
    return stream;
}

struct NamedStream
{
    const char *name;
    QByteArray bytes;
};

// The three long streams, one per generation; empty when the recordings are missing.
inline QList<NamedStream> generationStreams()
{
    const QByteArray generation1 = recorded("generation1.bin");
    const QByteArray generation2 = recorded("generation2.bin");
    if (generation1.isEmpty() || generation2.isEmpty())
        return {};
    return {{"generation 1", repeated(generation1)},
            {"generation 2", repeated(generation2)},
            {"generation 3", repeated(hubReplies())}};
}

// Hands `stream` to `receive` chunk by chunk.
template <typename Receive>
void feed(const QByteArray &stream, Receive receive)
{
    for (qsizetype at = 0; at < stream.size(); at += Chunk)
        receive(QByteArrayView(stream).sliced(at, qMin<qsizetype>(Chunk, stream.size() - at)));
}

} // namespace RecordedStreams
