/*
 * Keeps the bytes in one array and turns absolute positions into indices by subtracting m_base,
 * which dropBefore() raises as it removes bytes from the front. Numeric readers go through read(),
 * which gives 0 unless the whole value is held; the other readers and the searches go through
 * view(), which clips. Reads are noted when a list is set, searches are not.
 */
#include "protocol/TrafficBuffer.h"

#include "core/HugePages.h"

#include <QtEndian>

#include <cstring>

template <typename T>
T TrafficBuffer::read(qint64 pos) const
{
    // Noted before the range check, so a read that gives 0 for want of bytes is listed too.
    note(pos, sizeof(T));
    if (!contains(pos, sizeof(T)))
        return T(0);
    return qFromLittleEndian<T>(m_data.constData() + (pos - m_base));
}

void TrafficBuffer::reserve(qint64 bytes)
{
    m_data.reserve(bytes);
    adviseHugePages(m_data.data(), m_data.capacity());
}

void TrafficBuffer::dropBefore(qint64 position)
{
    // Clamped: a position already dropped removes nothing, and one past the end empties the
    // buffer. Either way size() stays the same.
    const qint64 dropped = qBound<qint64>(0, position - m_base, m_data.size());
    m_data.remove(0, dropped);
    m_base += dropped;
}

QByteArrayView TrafficBuffer::view(qint64 pos, qint64 length) const
{
    // With base 100 and size 150, view(90, 20) covers positions 100 to 109 and view(140, 20)
    // covers 140 to 149.
    const qint64 begin = qBound<qint64>(m_base, pos, size());
    const qint64 end = qBound<qint64>(begin, pos + qMax<qint64>(length, 0), size());
    return QByteArrayView(m_data.constData() + (begin - m_base), end - begin);
}

quint8 TrafficBuffer::readUInt8(qint64 position) const
{
    return read<quint8>(position);
}

qint8 TrafficBuffer::readInt8(qint64 position) const
{
    return read<qint8>(position);
}

quint16 TrafficBuffer::readUInt16(qint64 position) const
{
    return read<quint16>(position);
}

qint32 TrafficBuffer::readInt32(qint64 position) const
{
    return read<qint32>(position);
}

quint32 TrafficBuffer::readUInt32(qint64 position) const
{
    return read<quint32>(position);
}

float TrafficBuffer::readFloat(qint64 position) const
{
    // Read as an integer so that the byte order is settled first; memcpy then keeps the bit
    // pattern, where a conversion would change it.
    const quint32 bits = read<quint32>(position);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TrafficBuffer::readDouble(qint64 position) const
{
    const quint64 bits = read<quint64>(position);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray TrafficBuffer::readBytes(qint64 position, qint64 length) const
{
    note(position, length);
    return view(position, length).toByteArray();
}

QString TrafficBuffer::readHex(qint64 position, qint64 length, const QByteArray &separator,
                               bool descending) const
{
    static const char digits[] = "0123456789ABCDEF";
    note(position, length);
    const QByteArrayView bytes = view(position, length);
    QString text;
    text.reserve(bytes.size() * (2 + separator.size()));
    const QString between = QString::fromLatin1(separator);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The bytes 01 A2 with separator "-" give "01-A2", or "A2-01" when descending.
        const quint8 b = quint8(descending ? bytes[bytes.size() - 1 - i] : bytes[i]);
        if (i > 0)
            text += between;
        text += QLatin1Char(digits[b >> 4]);
        text += QLatin1Char(digits[b & 0x0F]);
    }
    return text;
}

qint64 TrafficBuffer::indexOf(qint64 position, qint64 length, const QByteArray &needle) const
{
    return indexOf(position, length, needle.constData(), needle.size());
}

qint64 TrafficBuffer::indexOf(qint64 position, qint64 length, const char *needle,
                              qint64 needleLength) const
{
    if (position + length - needleLength < position)
        return -1;
    const QByteArrayView haystack = view(position, length);
    // view() moves an outside start to the nearest edge, and a match counted from there would be
    // added to the wrong position.
    if (haystack.data() != m_data.constData() + (position - m_base))
        return -1; // the window starts outside the held data
    const qsizetype found = haystack.indexOf(QByteArrayView(needle, needleLength));
    return found < 0 ? -1 : position + found;
}
