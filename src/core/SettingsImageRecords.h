#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The framing of a settings image, which needs no setting table:
//   length (2, big-endian) | CRC-16/CCITT-FALSE of the payload (2, big-endian) | records
// with each record "#" | setting number | value length L | L value bytes.
// How a record's bytes read as a value is the settings' business (settings/SettingsImage.h).
namespace SettingsImage {

struct Record
{
    quint8 number = 0;
    QByteArray data;
};

// Header plus the records in the order given.
QByteArray compose(const QList<Record> &records);
// The records after the header. A record cut short by the end of the data ends the list.
QList<Record> parse(QByteArrayView image);
// True when the header's length and check match the payload.
bool headerIsValid(QByteArrayView image);

} // namespace SettingsImage
