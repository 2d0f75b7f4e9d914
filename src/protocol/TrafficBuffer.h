#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The receive buffer: every byte received and sent, in order. Positions count from the first
// byte of the run and stay valid; only the oldest bytes may be dropped, after which reading them
// gives what reading past the end gives.
//
// Readers take absolute positions and are little-endian. A numeric reader whose bytes are not
// all inside the written data returns 0; text and hex readers return only the part that lies
// inside; searches look only inside the written data.
class TrafficBuffer
{
public:
    // Bytes a reader read: where a decoded value came from.
    struct Read
    {
        qint64 position;
        qint64 size;
        friend bool operator==(const Read &, const Read &) = default;
    };

    // Room for `bytes` without moving what is held; memory is used only as bytes arrive.
    void reserve(qint64 bytes);
    void write(const char *data, qsizetype size) { m_data.append(data, size); }
    void write(const QByteArray &bytes) { m_data.append(bytes); }
    // The position after the last byte written.
    qint64 size() const { return m_base + m_data.size(); }
    // The first byte still held: how many were dropped.
    qint64 base() const { return m_base; }
    // Drops the bytes before `position`.
    void dropBefore(qint64 position);
    // Bytes [pos, pos + length) clipped to the written data; valid until the next write.
    QByteArrayView view(qint64 pos, qint64 length) const;

    quint8 readUInt8(qint64 position) const;
    qint8 readInt8(qint64 position) const;
    quint16 readUInt16(qint64 position) const;
    qint32 readInt32(qint64 position) const;
    quint32 readUInt32(qint64 position) const;
    float readFloat(qint64 position) const;
    double readDouble(qint64 position) const;
    QByteArray readBytes(qint64 position, qint64 length) const;
    // Two hex digits a byte, `separator` between them; the last byte first when `descending`.
    QString readHex(qint64 position, qint64 length, const QByteArray &separator,
                    bool descending) const;
    // Where `needle` first starts in [position, position + length); -1 for nowhere.
    qint64 indexOf(qint64 position, qint64 length, const QByteArray &needle) const;
    qint64 indexOf(qint64 position, qint64 length, const char *needle, qint64 needleLength) const;

    // While `reads` is set, the numeric, text and hex readers add what they read to it (nullptr:
    // they note nothing). How the bytes of a decoded field are found.
    void noteReads(QList<Read> *reads) { m_reads = reads; }

private:
    bool contains(qint64 pos, qint64 length) const
    {
        return pos >= m_base && length >= 0 && pos <= size() - length;
    }
    template <typename T>
    T read(qint64 pos) const;

    void note(qint64 pos, qint64 length) const
    {
        if (m_reads)
            m_reads->append({pos, length});
    }

    QByteArray m_data;
    qint64 m_base = 0;
    QList<Read> *m_reads = nullptr;
};
