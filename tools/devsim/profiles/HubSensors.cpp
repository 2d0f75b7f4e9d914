/*
 * Turns a text list of sensors into the records a hub search reports; the first bad item rejects
 * the whole list.
 */
#include "profiles/HubSensors.h"

#include "core/Common.h"

#include <QStringList>

std::optional<QList<FoundSensor>> parseSensorList(const QString &text)
{
    QList<FoundSensor> sensors;
    if (text.trimmed().compare(u"none", Qt::CaseInsensitive) == 0)
        return sensors;
    for (const QString &item : text.split(u',')) {
        const QStringList parts = item.trimmed().split(u':');
        // Twelve hex digits make the 6 address bytes. An empty text fails here too, as it splits
        // into one item with a single part.
        if (parts.size() != 3 || parts[1].size() != 12)
            return std::nullopt;
        bool kindOk = false;
        bool signalOk = false;
        const uint kind = parts[0].toUInt(&kindOk);
        const int signal = parts[2].toInt(&signalOk);
        const auto address = hexToBytes(parts[1].toLatin1());
        if (!kindOk || kind > 255 || !signalOk || signal < -128 || signal > 127 || !address)
            return std::nullopt;
        sensors.append({quint8(kind), reversed(*address), qint8(signal)});
    }
    return sensors;
}
