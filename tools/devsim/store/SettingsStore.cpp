/*
 * Settings sit in a map by number; an image is checked whole before its first record is stored.
 */
#include "store/SettingsStore.h"

QByteArray SettingsStore::image() const
{
    QList<SettingsImage::Record> records;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        records.append({it.key(), it.value()});
    return SettingsImage::compose(records);
}

bool SettingsStore::applyImage(QByteArrayView image)
{
    if (!SettingsImage::headerIsValid(image))
        return false;
    const QList<SettingsImage::Record> records = SettingsImage::parse(image);
    // Without a layout, no number or length is refused here.
    if (m_layout && !m_layout->accepts(records))
        return false;
    apply(records);
    return true;
}

bool SettingsStore::applyBase64Image(const QByteArray &base64)
{
    // Stray characters fail the decoding instead of being skipped.
    const auto image =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return image && applyImage(*image);
}

void SettingsStore::apply(const QList<SettingsImage::Record> &records)
{
    // Settings not among the records keep their values; of repeated numbers the last wins.
    for (const SettingsImage::Record &record : records)
        m_values.insert(record.number, record.data);
}
