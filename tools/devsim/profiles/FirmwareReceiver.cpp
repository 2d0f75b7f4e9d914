/*
 * Collects a firmware image by asking for one offset at a time. Bytes gather in m_pending until a
 * whole frame is there; a sound frame moves the offset on, a damaged one repeats the request, and
 * an empty piece completes the image.
 */
#include "profiles/FirmwareReceiver.h"

#include "core/Common.h"

#include <QtEndian>

namespace {

constexpr qsizetype HeaderSize = 4;
constexpr qsizetype CheckSize = 2;

} // namespace

QByteArray FirmwareReceiver::request(quint32 offset)
{
    QByteArray bytes(5, '\0');
    qToLittleEndian(offset, bytes.data());
    return bytes;
}

QByteArray FirmwareReceiver::firstRequest()
{
    m_offset = 0;
    return request(m_offset);
}

std::optional<QByteArray> FirmwareReceiver::receive(const QByteArray &bytes)
{
    if (m_complete)
        return std::nullopt;
    m_pending.append(bytes);
    if (m_pending.size() < HeaderSize)
        return std::nullopt;
    const quint16 size = qFromLittleEndian<quint16>(m_pending.constData());
    const bool headerIsSound = size <= MaxPiece && m_pending[2] == 0 && m_pending[3] == 0;
    if (!headerIsSound)
        return repeat();
    // A full piece of 1024 bytes makes a frame of 1030.
    const qsizetype frameSize = HeaderSize + size + CheckSize;
    if (m_pending.size() < frameSize)
        return std::nullopt;
    QByteArray frame = m_pending.left(frameSize);
    m_pending.clear();
    // Damage is done before the check, so a simulated fault takes the same repeat path as a real
    // transmission error.
    m_faults.maybeCorrupt(frame);
    const quint16 check = qFromLittleEndian<quint16>(frame.constData() + HeaderSize + size);
    if (check != crc16(frame.constData(), HeaderSize + size))
        return repeat();
    // Only failures in a row count: the sixth without a sound frame between them gives up.
    m_repeats = 0;
    if (size == 0) {
        m_complete = true;
        return std::nullopt;
    }
    m_image.truncate(m_offset);
    m_image.append(frame.mid(HeaderSize, size));
    m_offset += size;
    return request(m_offset);
}

std::optional<QByteArray> FirmwareReceiver::repeat()
{
    m_pending.clear();
    if (++m_repeats > MaxRepeats)
        return std::nullopt;
    return request(m_offset);
}
