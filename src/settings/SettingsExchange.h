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
QByteArray WriteCommand(const QString &effectiveType, const QString &password,
                        const QString &imageBase64);

// The BLE sensor hub (type 250) is written slot by slot with frames of its own.
constexpr int HubSlots = 3;

// A slot's pairing as its editors hold it: sensor address, network address and sensor type.
struct THubMaster
{
    QString Address;
    Variant Network;
    Variant SensorType; // Empty when no line of the type list is chosen
    bool Changed = false;
};

// A slot's sensor calibration: filter depth, top and bottom level, full and empty counters.
struct THubSensor
{
    std::array<Variant, 5> Values;
    bool Changed = false;
};

// The frames one Apply sends to the hub, or why it sends none.
struct THubWrite
{
    QList<QByteArray> Frames;
    QString ErrorKey; // a message key with "%s" standing for the slot number
    int ErrorSlot = 0;
};

// Frames for every changed slot, all pairings before all calibrations. A slot without its
// editors (nullopt) is left alone. An address that is not hexadecimal or a sensor type not
// chosen from the list stops the whole write.
THubWrite HubWrite(const std::array<std::optional<THubMaster>, HubSlots> &masters,
                   const std::array<std::optional<THubSensor>, HubSlots> &sensors);
// The six address bytes as the frame carries them, least significant first, from the text the
// page shows (hex pairs, spaces ignored, most significant first); nullopt when not hexadecimal.
std::optional<QByteArray> HubAddress(const QString &text);

// What the settings page offers for the current device's lock state.
struct TSettingsAccess
{
    bool PasswordPanel = false; // the password box: offered while the password is not known
    bool Apply = false;
    bool Open = false;
    bool Save = false;
    bool Tools = false;       // the tools panel
    bool EditorsOn = false;   // the editors take input
    bool MaskPassword = true; // the password setting shows asterisks
};
// One rule for every caller: Apply needs the device not write-locked and no validation error.
TSettingsAccess Access(bool writeLocked, bool readLocked, bool validationError);

} // namespace SettingsExchange
