#pragma once

#include "core/Common.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Traffic recorded earlier, as a replay plays it back: every chunk received and every string
// written, with the time it happened, from a --trace file, a saved data log or a file of raw
// bytes.
struct Capture
{
    enum class Format
    {
        Trace,   // the "recv" and "sent" events of a --trace file, paced by their "ts"
        DataLog, // a saved data log: hexadecimal byte for byte, text line by line
        Raw      // anything else: bytes received, paced at the serial line's rate
    };

    // A chunk received or a string written, at `time`: `size` bytes at `position` of `bytes`.
    struct Chunk
    {
        Timestamp time;
        qsizetype position;
        qsizetype size;
        bool sent = false;
    };

    Format format = Format::Raw;
    QByteArray bytes; // of every chunk, in order
    QList<Chunk> chunks;

    QByteArrayView bytesOf(const Chunk &chunk) const
    {
        return QByteArrayView(bytes).sliced(chunk.position, chunk.size);
    }
    void append(Timestamp time, QByteArrayView data, bool sent = false);
    qint64 receivedBytes() const;

    // Reads `path`; nothing, with the reason in `error`, when it cannot be read or holds no
    // received byte.
    static std::optional<Capture> read(const QString &path, QString *error);
    // The same from a file's contents. `written`, when the file was written, dates the rows of a
    // data log (which hold only the time of day) and times raw bytes and a trace that lacks its
    // start.
    static std::optional<Capture> parse(const QByteArray &contents, Timestamp written,
                                        QString *error);
};
