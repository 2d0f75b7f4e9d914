/*
 * Cuts an image into framed pieces on request; silent() and finished() judge by the time and end
 * flag that answer() leaves behind.
 */
#include "protocol/operations/FirmwareUpload.h"

#include "core/Common.h"

#include <QtEndian>

FirmwareUpload::FirmwareUpload(QByteArray image, qint64 nowMs)
    : m_image(std::move(image))
    , m_lastRequestMs(nowMs)
{
}

QByteArray FirmwareUpload::answer(QByteArrayView request, qint64 nowMs)
{
    m_lastRequestMs = nowMs;
    m_offset = qFromLittleEndian<quint32>(request.data());
    // For a 2500-byte image, offset 2048 gives 452 bytes, and offset 2500 or beyond gives 0, the
    // end frame.
    const qint64 length = qBound<qint64>(0, m_image.size() - m_offset, MaxPiece);
    QByteArray frame(4, '\0');
    qToLittleEndian(quint16(length), frame.data());
    if (length > 0)
        frame += QByteArrayView(m_image).sliced(m_offset, length);
    const quint16 check = crc16(frame.constData(), frame.size());
    frame += char(check & 0xFF);
    frame += char(check >> 8);
    m_endSent = length == 0;
    return frame;
}
