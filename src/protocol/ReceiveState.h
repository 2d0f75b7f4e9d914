#pragma once

#include "protocol/MemoryStreamEx.h"
#include "protocol/Packet.h"

// Everything received and sent during the run, and the packet lists that describe it.
//
// A string written to the device while it is in the middle of a packet is logged once that
// packet is complete: were its bytes logged at once, they would fall between the packet's two
// halves in the buffer, and the packet, which must be one run of bytes, would be lost.
struct TReceiveState
{
    TMemoryStreamEx Buffer;
    TPacketArray RawChunks; // one record per received chunk and per sent string
    TPacketArray Version1Packets;
    TPacketArray Version2Packets;
    TPacketArray Version3Packets;
    TPacketArray *ShownLog = &RawChunks;
    qint32 DetectionStart = 0;
    qint64 BytesReceived = 0;
    qint64 BytesSent = 0;

    // A string just written to the device: counted, and logged now or held until the packet the
    // device is sending is complete.
    void Sent(const QByteArray &bytes);
    // Logs the strings held back once no packet is growing, or, with `force`, in any case.
    // True when it logged any.
    bool FlushSent(bool force);
    bool HoldsSent() const { return !m_heldSent.isEmpty(); }
    // The last string written has had no answer yet.
    bool AwaitsReply() const;
    // Strings are held back, and the packet they wait for has stalled (no byte for a moment)
    // or takes too long: they should be logged all the same.
    bool SentOverdue() const;

    // Position of the raw chunk at the detection start, or the buffer end when there is none.
    qint64 DetectionStartPosition() const
    {
        return DetectionStart >= 0 && DetectionStart < RawChunks.size()
                   ? RawChunks[DetectionStart].Position
                   : Buffer.Size();
    }

private:
    struct THeldString
    {
        TDateTime Time;
        QByteArray Bytes;
    };
    // A packet list being assembled ends in a packet that has begun (with its generation's
    // marker) and is not complete.
    bool PacketGrowing() const;
    void Log(const THeldString &sent);

    QList<THeldString> m_heldSent;
};
