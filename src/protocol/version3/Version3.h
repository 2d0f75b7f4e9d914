#pragma once

#include "core/Variant.h"
#include "protocol/ReceiveState.h"

class DecoderHost;

// Generation 3: the BLE sensor hub (type "250"). Every request 31 10 type ... crc gets one reply
// 3E 10 type body, whose length follows from its type. Builds Version3Packets from the raw
// chunks, decodes the replies and lets the current device write its next queued request once
// a reply has been taken in.
class Version3
{
public:
    Version3(ReceiveState &receive, DecoderHost &host);

    // How many bytes of `next` end the reply `entry` has begun; -1 when they do not.
    static qsizetype frameEnd(QByteArrayView entry, QByteArrayView next);

    // Takes in the raw chunk `rawIndex`: extends or completes entries of Version3Packets and
    // decodes each reply it completes. After a reply that ends at the end of the received data
    // the current device may write its next request.
    void assembleVersion3(qint64 rawIndex);
    // Decodes entry `index` of Version3Packets when it is a complete, undecoded reply (State 1):
    // State 2 for the types the decoder takes, State 1 for the others (0xB3, 0xB6, unknown
    // types, a sensor state that answers no logged request, a frame shorter than its type).
    void decodeVersion3(qint64 index);

private:
    void decodeMaster(qint64 frame) const;
    void decodeSlots(qint64 frame) const;
    void showResult(quint8 code) const;
    // Shows a sensor state when the entry before it is the request it answers; false otherwise.
    bool decodeSensorState(qint64 index) const;
    void decodeSearch(qint64 frame) const;
    void send(const QString &ident, const Variant &value) const;

    ReceiveState &m_receive;
    DecoderHost &m_host;
};
