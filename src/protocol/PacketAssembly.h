#pragma once

#include "protocol/Packet.h"
#include "protocol/TrafficBuffer.h"

// Steps the assemblers of the three generations share. Each works on the generation's packet
// list and the raw chunk being taken in; only the last entry of a list can still grow.

// The longest entry that may still grow. A line, a frame or a run of bytes between them that
// grows past it (noise, a line without its end) is closed as received, unrecognised, and what
// follows starts a new entry: no entry grows without end. Longer than any record or frame.
constexpr qint64 LongestOpenEntry = 128 * 1024;

// Starts taking in `chunk`: the open last entry grows to the chunk's end, or a new entry covers
// the chunk. A sent string or a note (met when chunks are taken in again) becomes an entry of its
// own, and then false: there is nothing to read.
bool beginChunk(PacketList &packets, const Packet &chunk);
// Appends an open entry for the chunk's bytes from `position` to its end.
void appendChunkRest(PacketList &packets, const Packet &chunk, qint64 position);
// The last entry ends before `position`, keeping its state, and the chunk's bytes from there on
// become a new open entry.
void splitLastEntry(PacketList &packets, const Packet &chunk, qint64 position);
// Where a search of the open last entry for a marker of `markerSize` bytes starts: the bytes
// that came before this chunk were searched when they came, but for the first bytes of a marker
// cut in two.
qint64 searchStart(const Packet &last, const Packet &chunk, qint64 markerSize);
// Where the open last entry holds the two-byte frame `marker`: at its start, or first among the
// bytes not searched yet; -1 for none.
qint64 findMarker(const TrafficBuffer &buffer, const Packet &last, const Packet &chunk,
                  const char (&marker)[2]);
// Ends the open last entry where it is (an empty one goes): a string sent follows it.
void endOpenEntry(PacketList &packets);
// Closes the open last entry when it has grown past LongestOpenEntry.
void closeOverlongEntry(PacketList &packets);
