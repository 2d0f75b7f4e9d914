#include "protocol/TrafficBuffer.h"

#include "core/HugePages.h"

#include <QtEndian>

#include <cstring>

template <typename T>
T TrafficBuffer::read(qint64 pos) const
{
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
    const qint64 dropped = qBound<qint64>(0, position - m_base, m_data.size());
    m_data.remove(0, dropped);
    m_base += dropped;
}

QByteArrayView TrafficBuffer::view(qint64 pos, qint64 length) const
{
    const qint64 begin = qBound<qint64>(m_base, pos, size());
    const qint64 end = qBound<qint64>(begin, pos + qMax<qint64>(length, 0), size());
    return QByteArrayView(m_data.constData() + (begin - m_base), end - begin);
}

quint8 TrafficBuffer::asByte(qint64 aPos) const
{
    return read<quint8>(aPos);
}

qint8 TrafficBuffer::asShortInt(qint64 aPos) const
{
    return read<qint8>(aPos);
}

quint16 TrafficBuffer::asWord(qint64 aPos) const
{
    return read<quint16>(aPos);
}

qint32 TrafficBuffer::asInteger(qint64 aPos) const
{
    return read<qint32>(aPos);
}

quint32 TrafficBuffer::asCardinal(qint64 aPos) const
{
    return read<quint32>(aPos);
}

float TrafficBuffer::asSingle(qint64 aPos) const
{
    const quint32 bits = read<quint32>(aPos);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TrafficBuffer::asDouble(qint64 aPos) const
{
    const quint64 bits = read<quint64>(aPos);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray TrafficBuffer::asText(qint64 aPos, qint64 aLength) const
{
    note(aPos, aLength);
    return view(aPos, aLength).toByteArray();
}

QString TrafficBuffer::asHex(qint64 aPos, qint64 aLength, const QByteArray &aSeparator,
                             bool aDesc) const
{
    static const char digits[] = "0123456789ABCDEF";
    note(aPos, aLength);
    const QByteArrayView bytes = view(aPos, aLength);
    QString text;
    text.reserve(bytes.size() * (2 + aSeparator.size()));
    const QString separator = QString::fromLatin1(aSeparator);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(aDesc ? bytes[bytes.size() - 1 - i] : bytes[i]);
        if (i > 0)
            text += separator;
        text += QLatin1Char(digits[b >> 4]);
        text += QLatin1Char(digits[b & 0x0F]);
    }
    return text;
}

qint64 TrafficBuffer::stringPosition(qint64 aPos, qint64 aSize, const QByteArray &aSign) const
{
    return arrayPosition(aPos, aSize, aSign.constData(), aSign.size());
}

qint64 TrafficBuffer::arrayPosition(qint64 aPos, qint64 aSize, const char *aSign,
                                    qint64 aSignLength) const
{
    if (aPos + aSize - aSignLength < aPos)
        return -1;
    const QByteArrayView haystack = view(aPos, aSize);
    if (haystack.data() != m_data.constData() + (aPos - m_base))
        return -1; // the window starts outside the held data
    const qsizetype found = haystack.indexOf(QByteArrayView(aSign, aSignLength));
    return found < 0 ? -1 : aPos + found;
}
