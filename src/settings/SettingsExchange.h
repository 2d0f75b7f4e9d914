#pragma once

#include "core/Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// How settings travel to a terminal and what the page lets the user do meanwhile.
namespace SettingsExchange {

// The line that writes the settings image (Base64) to a terminal of the effective type: the
// console takes "settings set <image>", every other terminal "<password>*CONF*<image>".
QByteArray writeCommand(const QString &effectiveType, const QString &password,
                        const QString &imageBase64);

// The BLE sensor hub (type 250) is written slot by slot with frames of its own.
constexpr int HubSlots = 3;

// A slot's pairing as its editors hold it: sensor address, network address and sensor type.
struct HubMaster
{
    QString address;
    Variant network;
    Variant sensorType; // Empty when no line of the type list is chosen
    bool changed = false;
};

// A slot's sensor calibration: filter depth, top and bottom level, full and empty counters.
struct HubSensor
{
    std::array<Variant, 5> values;
    bool changed = false;
};

// The frames one Apply sends to the hub, or why it sends none.
struct HubWrite
{
    QList<QByteArray> frames;
    QString errorKey; // a message key with "%s" standing for the slot number
    int errorSlot = 0;
};

// Frames for every changed slot, all pairings before all calibrations. A slot without its
// editors (nullopt) is left alone. An address that is not hexadecimal or a sensor type not
// chosen from the list stops the whole write.
HubWrite hubWrite(const std::array<std::optional<HubMaster>, HubSlots> &masters,
                  const std::array<std::optional<HubSensor>, HubSlots> &sensors);
// The six address bytes as the frame carries them, least significant first, from the text the
// page shows (hex pairs, spaces ignored, most significant first); nullopt when not hexadecimal.
std::optional<QByteArray> hubAddress(const QString &text);

// What the settings page offers for the current device's lock state.
struct SettingsAccess
{
    bool passwordPanel = false; // the password box: offered while the password is not known
    bool apply = false;
    bool open = false;
    bool save = false;
    bool tools = false;       // the tools panel
    bool editorsOn = false;   // the editors take input
    bool maskPassword = true; // the password setting shows asterisks
};
// One rule for every caller: Apply needs the device not write-locked and no validation error.
SettingsAccess access(bool writeLocked, bool readLocked, bool validationError);

} // namespace SettingsExchange
