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

// How the rows read: in hexadecimal or as text, with the line break shown, and the language of
// the rows that are the program's own notes (a connection lost or made, traffic let go).
struct Style
{
    bool hex = false;
    bool showEnter = false;
    int language = 0;
};

// The time as hh:mm:ss.zzz; a sent string adds an arrow in the list and "PC > DEVICE" in a file,
// where a note adds " --" (so a replay knows it for no traffic).
QString timeText(const Packet &packet, Use use = Use::List);
// Hexadecimal: every byte as two digits and a space. Text: every byte as the character of the
// same code, with the first line break shown as "¶" (list with `showEnter`) or dropped (file,
// terminal: a copied record is sent as it reads). The list shows the first kilobyte of a longer
// entry and how many bytes follow. A note reads as what it tells.
QString dataText(const TrafficBuffer &buffer, const Packet &packet, const Style &style, Use use);

// A row as a saved file and the clipboard take it: the time, a tab and the data.
QString fileLine(const TrafficBuffer &buffer, const Packet &packet, const Style &style);

} // namespace LogRows
