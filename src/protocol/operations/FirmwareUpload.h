#pragma once

#include <QByteArray>

// The program's half of a firmware upload: a terminal asks for the image piece by piece with
// 5-byte requests (the offset, 32-bit little-endian, and a byte not looked at), and each is
// answered with
//   length n (16-bit little-endian) | 0 | 0 | n image bytes | CRC-16/CCITT-FALSE of all before,
//   low byte first
// with n at most 1024. A request at or past the end of the image gets the empty piece, the end
// frame; the upload is over once the terminal, given the end frame, asks for nothing more for a
// moment (a damaged end frame is asked for again). Times are milliseconds of a monotonic clock.
class FirmwareUpload
{
public:
    static constexpr int RequestSize = 5;
    static constexpr qint64 MaxPiece = 1024;
    static constexpr qint64 SilenceMs = 30000; // a terminal that asks nothing for this long gave up
    static constexpr qint64 SettleMs = 2000;   // after the end frame: it was taken

    FirmwareUpload(QByteArray image, qint64 nowMs);

    QByteArray answer(QByteArrayView request, qint64 nowMs);
    // The terminal has stopped asking before the end.
    bool silent(qint64 nowMs) const { return !m_endSent && nowMs - m_lastRequestMs > SilenceMs; }
    // The terminal took the end frame: it has asked for nothing since.
    bool finished(qint64 nowMs) const { return m_endSent && nowMs - m_lastRequestMs > SettleMs; }
    qint64 size() const { return m_image.size(); }
    // The offset last asked for.
    qint64 offset() const { return m_offset; }

private:
    QByteArray m_image;
    qint64 m_offset = 0;
    qint64 m_lastRequestMs;
    bool m_endSent = false; // the last answer was the end frame
};
