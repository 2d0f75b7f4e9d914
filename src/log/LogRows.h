#pragma once

#include "protocol/Packet.h"
#include "protocol/TrafficBuffer.h"

#include <QString>

// The texts of one data-log row: when it happened and what it carried.
namespace LogRows {

// Where the text goes: the list, the terminal (copied by double-click) or a saved file.
enum class Use
{
    List,
    Terminal,
    File
};

// The arrival time as hh:mm:ss.zzz; a sent string reads "PC > DEVICE" in the list and the time
// and "PC > DEVICE" in a file.
QString timeText(const Packet &packet, Use use = Use::List);
// Hexadecimal: every byte as two digits and a space. Text: every byte as the character of the
// same code, with the first line break shown as "¶" (list with `showEnter`) or dropped (file,
// terminal: a copied record is sent as it reads). The list shows the first kilobyte of a longer
// entry and how many bytes follow.
QString dataText(const TrafficBuffer &buffer, const Packet &packet, bool hex, Use use,
                 bool showEnter = false);

// A row as a saved file and the clipboard take it: the time, a tab and the data.
QString fileLine(const TrafficBuffer &buffer, const Packet &packet, bool hex);

} // namespace LogRows
