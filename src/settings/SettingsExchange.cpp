/*
 * Builds the bytes that carry settings to a terminal or to the hub, and derives what the page
 * allows from the lock state. `hubWrite` checks each changed pairing through `hubAddress` before
 * framing it, then adds the calibrations. Nothing is sent from here: the caller gets the frames,
 * or an error key with its slot.
 */
#include "settings/SettingsExchange.h"

#include "core/Common.h"
#include "link/Device.h"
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

// A value that is no integer becomes 0, and a wider one keeps its low 32 bits, so -1 gives
// 0xFFFFFFFF.
quint32 low32(const Variant &value)
{
    return quint32(value.toInteger().value_or(0));
}

QByteArray masterFrame(int slot, const QByteArray &address, const HubMaster &master)
{
    QByteArray frame = HubRequest + char(HubFrames::SlotWrite) + char(slot) + address;
    frame += byteToBytes(int(low32(master.network)));
    frame += byteToBytes(int(low32(master.sensorType)));
    frame += QByteArray(8, '\0');
    // The checksum goes on last, after the zero filler, when every other byte is in place.
    return appendCrc8(frame);
}

QByteArray sensorFrame(int slot, const HubSensor &sensor)
{
    // The order of `values` is fixed by this line; whoever fills the array must keep to it.
    const auto &[depth, top, bottom, full, empty] = sensor.values;
    QByteArray frame = HubRequest + char(HubFrames::SensorWrite) + char(slot);
    frame += byteToBytes(int(low32(depth)));
    // The cast keeps the low 16 bits: 65537 would go out as 1.
    frame += wordToBytes(quint16(low32(top)));
    frame += wordToBytes(quint16(low32(bottom)));
    frame += intToBytes(qint32(low32(full)));
    frame += intToBytes(qint32(low32(empty)));
    frame += QByteArray(19, '\0');
    return appendCrc8(frame);
}

} // namespace

QByteArray writeCommand(const QString &effectiveType, const QString &password,
                        const QString &imageBase64)
{
    const QByteArray image = imageBase64.toLatin1();
    if (effectiveType == Device::ConsoleType)
        return "settings set " + image + "\r\n";
    return toAnsi(password) + "*CONF*" + image + "\r\n";
}

std::optional<QByteArray> hubAddress(const QString &text)
{
    // Characters are checked before the conversion to Latin-1, so a digit of another script is
    // refused as well.
    const auto notHex = [](QChar c) { return c != u' ' && !isAsciiHexDigit(c); };
    if (std::any_of(text.cbegin(), text.cend(), notHex))
        return std::nullopt;
    std::optional<QByteArray> bytes = hexToBytes(text.toLatin1());
    if (!bytes)
        return std::nullopt;
    // Zeros are added before the reversal, so they lead in the frame: A1 B2 becomes 00 00 00 00 B2
    // A1. Bytes past the sixth are dropped.
    if (bytes->size() < AddressSize)
        bytes->append(QByteArray(AddressSize - bytes->size(), '\0'));
    return reversed(bytes->left(AddressSize));
}

HubWrite hubWrite(const std::array<std::optional<HubMaster>, HubSlots> &masters,
                  const std::array<std::optional<HubSensor>, HubSlots> &sensors)
{
    HubWrite write;
    for (int slot = 0; slot < HubSlots; ++slot) {
        const std::optional<HubMaster> &master = masters[slot];
        if (!master || !master->changed)
            continue;
        const std::optional<QByteArray> address = hubAddress(master->address);
        // The address is judged first, so a slot with both faults reports its address.
        if (!address || master->sensorType.isEmptyOrNull()) {
            // Frames of earlier slots are dropped too, so a refused write never goes out in part.
            write.frames.clear();
            write.errorKey =
                address ? QStringLiteral("mes_hubsensortype") : QStringLiteral("mes_hubaddress");
            write.errorSlot = slot + 1;
            return write;
        }
        write.frames.append(masterFrame(slot, *address, *master));
    }
    // A second loop keeps the pairings ahead: with pairings 0 and 2 and calibration 0 changed, the
    // order is pairing 0, pairing 2, calibration 0.
    for (int slot = 0; slot < HubSlots; ++slot) {
        if (sensors[slot] && sensors[slot]->changed)
            write.frames.append(sensorFrame(slot, *sensors[slot]));
    }
    return write;
}

SettingsAccess access(bool writeLocked, bool readLocked, bool validationError)
{
    // A validation error blocks only `apply`; opening a file and editing stay possible, so the
    // user can correct the value. The read lock governs only `save` and `tools`.
    SettingsAccess access;
    access.passwordPanel = writeLocked;
    access.apply = !writeLocked && !validationError;
    access.open = !writeLocked;
    access.save = !readLocked;
    access.tools = !readLocked;
    access.editorsOn = !writeLocked;
    access.maskPassword = writeLocked;
    return access;
}

} // namespace SettingsExchange
