/*
 * Builds, splits and checks settings images. The parser does not verify the header, so a caller
 * that needs an intact image calls headerIsValid first.
 */
#include "core/SettingsImageRecords.h"

#include "core/Common.h"

#include <QtEndian>

namespace SettingsImage {

QByteArray compose(const QList<Record> &records)
{
    // Reserves the header, filled in last because it depends on the finished payload.
    QByteArray image(4, '\0');
    for (const Record &record : records) {
        image.append('#');
        image.append(char(record.number));
        image.append(char(record.data.size() & 0xFF));
        image.append(record.data);
    }
    // The header's own four bytes are not counted: one record with two value bytes gives 5.
    const quint16 length = quint16(image.size() - 4);
    const quint16 check = crc16(image.constData() + 4, image.size() - 4);
    qToBigEndian(length, image.data());
    qToBigEndian(check, image.data() + 2);
    return image;
}

QList<Record> parse(QByteArrayView image)
{
    QList<Record> records;
    qsizetype offset = 4;
    while (offset + 3 <= image.size()) {
        const qsizetype length = quint8(image[offset + 2]);
        if (offset + 3 + length > image.size())
            break;
        // A block with another marker is left out, but its length byte still leads to the next
        // one.
        if (image[offset] == '#')
            records.append(
                {quint8(image[offset + 1]), image.sliced(offset + 3, length).toByteArray()});
        offset += 3 + length;
    }
    return records;
}

bool headerIsValid(QByteArrayView image)
{
    if (image.size() < 4)
        return false;
    const quint16 length = qFromBigEndian<quint16>(image.data());
    const quint16 check = qFromBigEndian<quint16>(image.data() + 2);
    // The size is cut to 16 bits as in compose, so both sides wrap alike.
    return length == quint16(image.size() - 4) &&
           check == crc16(image.data() + 4, image.size() - 4);
}

} // namespace SettingsImage
