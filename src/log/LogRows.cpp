#include "log/LogRows.h"

#include "i18n/Dictionary.h"

namespace LogRows {

namespace {

// A list row shows this much of its entry: an entry that never closed (noise, a line without its
// end) may be very long, and the list draws its rows many times. The terminal and a saved file
// take the whole entry.
constexpr qsizetype ShownInList = 1024;

} // namespace

QString timeText(const Packet &packet, Use use)
{
    const QString time = fromTimestamp(packet.time).toString(QStringLiteral("hh:mm:ss.zzz"));
    if (packet.state == Packet::Sent)
        return time + (use == Use::File ? QStringLiteral(" PC > DEVICE") : QStringLiteral(" →"));
    if (packet.isNote() && use == Use::File)
        return time + QStringLiteral(" --");
    return time;
}

QString dataText(const TrafficBuffer &buffer, const Packet &packet, const Style &style, Use use)
{
    switch (packet.state) {
    case Packet::Dropped:
        return translate(style.language, QStringLiteral("LogDropped"))
            .arg(double(buffer.base()) / (1024 * 1024), 0, 'f', 1);
    case Packet::DeviceLost:
        return translate(style.language, QStringLiteral("mes_devicelost"));
    case Packet::DeviceFound:
        return translate(style.language, QStringLiteral("LogDeviceFound"));
    default:
        break;
    }
    QByteArrayView bytes = buffer.view(packet.position, packet.size);
    const qsizetype hidden = use == Use::List ? qMax<qsizetype>(0, bytes.size() - ShownInList) : 0;
    bytes.chop(hidden);
    const QString more = hidden > 0 ? QStringLiteral(" … +%1 B").arg(hidden) : QString();
    if (style.hex) {
        static const char digits[] = "0123456789ABCDEF";
        QString text(bytes.size() * 3, Qt::Uninitialized);
        QChar *out = text.data();
        for (const char byte : bytes) {
            *out++ = QLatin1Char(digits[quint8(byte) >> 4]);
            *out++ = QLatin1Char(digits[quint8(byte) & 0x0F]);
            *out++ = u' ';
        }
        return text + more;
    }
    QString text = QString::fromLatin1(bytes.data(), bytes.size());
    const qsizetype lineBreak = text.indexOf(QStringLiteral("\r\n"));
    if (lineBreak >= 0) {
        if (use == Use::List && style.showEnter)
            text.replace(lineBreak, 2, u'¶');
        else if (use != Use::List)
            text.remove(lineBreak, 2);
    }
    return text + more;
}

QString fileLine(const TrafficBuffer &buffer, const Packet &packet, const Style &style)
{
    return timeText(packet, Use::File) + u'\t' + dataText(buffer, packet, style, Use::File);
}

} // namespace LogRows
