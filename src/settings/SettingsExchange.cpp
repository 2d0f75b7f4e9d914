#include "settings/SettingsExchange.h"

#include "core/MyTypes.h"
#include "protocol/HubFrames.h"

#include <algorithm>

namespace SettingsExchange {

namespace {

constexpr int AddressSize = 6;

bool isAsciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}
const QByteArray HubRequest = QByteArray::fromHex("3110");

quint32 low32(const Variant &value)
{
    return quint32(value.toInteger().value_or(0));
}

QByteArray masterFrame(int slot, const QByteArray &address, const THubMaster &master)
{
    QByteArray frame = HubRequest + char(HubFrames::SlotWrite) + char(slot) + address;
    frame += ByteToBin(int(low32(master.Network)));
    frame += ByteToBin(int(low32(master.SensorType)));
    frame += QByteArray(8, '\0');
    return AppendCrc8(frame);
}

QByteArray sensorFrame(int slot, const THubSensor &sensor)
{
    const auto &[depth, top, bottom, full, empty] = sensor.Values;
    QByteArray frame = HubRequest + char(HubFrames::SensorWrite) + char(slot);
    frame += ByteToBin(int(low32(depth)));
    frame += WordToBin(quint16(low32(top)));
    frame += WordToBin(quint16(low32(bottom)));
    frame += IntToBin(qint32(low32(full)));
    frame += IntToBin(qint32(low32(empty)));
    frame += QByteArray(19, '\0');
    return AppendCrc8(frame);
}

} // namespace

QByteArray WriteCommand(const QString &effectiveType, const QString &password,
                        const QString &imageBase64)
{
    const QByteArray image = imageBase64.toLatin1();
    if (effectiveType == u"1")
        return "settings set " + image + "\r\n";
    return ToAnsi(password) + "*CONF*" + image + "\r\n";
}

std::optional<QByteArray> HubAddress(const QString &text)
{
    const auto notHex = [](QChar c) { return c != u' ' && !isAsciiHexDigit(c); };
    if (std::any_of(text.cbegin(), text.cend(), notHex))
        return std::nullopt;
    std::optional<QByteArray> bytes = HexToBin(text.toLatin1());
    if (!bytes)
        return std::nullopt;
    if (bytes->size() < AddressSize)
        bytes->append(QByteArray(AddressSize - bytes->size(), '\0'));
    return ReverseBin(bytes->left(AddressSize));
}

THubWrite HubWrite(const std::array<std::optional<THubMaster>, HubSlots> &masters,
                   const std::array<std::optional<THubSensor>, HubSlots> &sensors)
{
    THubWrite write;
    for (int slot = 0; slot < HubSlots; ++slot) {
        const std::optional<THubMaster> &master = masters[slot];
        if (!master || !master->Changed)
            continue;
        const std::optional<QByteArray> address = HubAddress(master->Address);
        if (!address || master->SensorType.isEmptyOrNull()) {
            write.Frames.clear();
            write.ErrorKey =
                address ? QStringLiteral("mes_hubsensortype") : QStringLiteral("mes_hubaddress");
            write.ErrorSlot = slot + 1;
            return write;
        }
        write.Frames.append(masterFrame(slot, *address, *master));
    }
    for (int slot = 0; slot < HubSlots; ++slot) {
        if (sensors[slot] && sensors[slot]->Changed)
            write.Frames.append(sensorFrame(slot, *sensors[slot]));
    }
    return write;
}

TSettingsAccess Access(bool writeLocked, bool readLocked, bool validationError)
{
    TSettingsAccess access;
    access.PasswordPanel = writeLocked;
    access.Apply = !writeLocked && !validationError;
    access.Open = !writeLocked;
    access.Save = !readLocked;
    access.Tools = !readLocked;
    access.EditorsOn = !writeLocked;
    access.MaskPassword = writeLocked;
    return access;
}

} // namespace SettingsExchange
