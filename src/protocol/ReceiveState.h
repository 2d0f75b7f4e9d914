#pragma once

#include "protocol/Packet.h"
#include "protocol/TrafficBuffer.h"

// Everything received and sent during the run, and the packet lists that describe it.
//
// A string written to the device while it is in the middle of a packet is logged once that
// packet is complete, before anything received after it: were its bytes logged at once, they
// would fall between the packet's two halves in the buffer, and the packet, which must be one
// run of bytes, would be lost. Only a packet that has stalled gives way: it ends where the
// string is logged. While the packets of a detection are taken in again, strings written
// meanwhile wait for the end of it, so each is logged once.
struct ReceiveState
{
    TrafficBuffer buffer;
    PacketList rawChunks; // one record per received chunk and per sent string
    PacketList version1Packets;
    PacketList version2Packets;
    PacketList version3Packets;
    PacketList *shownLog = &rawChunks;
    qint32 detectionStart = 0;
    qint64 bytesReceived = 0;
    qint64 bytesSent = 0;
    // How much of the latest traffic a long session keeps: once twice as much is held, the
    // older part is dropped, and each list starts with a Dropped entry in its place.
    static constexpr qint64 DefaultRetained = 16 * 1024 * 1024;
    qint64 retained = DefaultRetained;

    // Drops the oldest traffic when more than twice `retained` is held, never the open last
    // entry of a list being `assembled`; true when it did (the lists' indices changed).
    bool trim(const QList<const PacketList *> &assembled);

    // A string just written to the device (or, played back, written at `time`): counted, and
    // logged now or held until the packet the device is sending is complete.
    void noteSent(const QByteArray &bytes, Timestamp time = timestampNow());
    // Logs the strings held back once no packet is growing, or, with `force`, in any case.
    // True when it logged any.
    bool flushSent(bool force);
    bool holdsSent() const { return !m_heldSent.isEmpty(); }
    // While set, strings written are held whatever is received (see above).
    bool holdAllSent = false;
    // The lists whose last entry is a packet that has begun (with its generation's marker) and is
    // not complete: the shown list, or while the generation is unknown, any of the three.
    QList<const PacketList *> growingLists() const;
    // Marks in the log that the device went away, or that one was attached (a row of its own,
    // after the strings held so far).
    void noteConnection(quint8 state, Timestamp time = timestampNow());
    // The last string written has had no answer yet.
    bool awaitsReply() const;
    // Strings are held back, and the packet they wait for has stalled (no byte for two seconds)
    // or grows without end: they should be logged all the same.
    bool sentOverdue(Timestamp now) const;

    // Position of the raw chunk at the detection start, or the buffer end when there is none.
    qint64 detectionStartPosition() const
    {
        return detectionStart >= 0 && detectionStart < rawChunks.size()
                   ? rawChunks[detectionStart].position
                   : buffer.size();
    }

private:
    struct HeldString
    {
        Timestamp time;
        QByteArray bytes;
    };
    // Appends an entry that holds no received bytes (a string written, a connection note): what
    // the device said before it is over.
    void logEntry(const Packet &entry);

    QList<HeldString> m_heldSent;
};
