#pragma once

#include "core/Variant.h"
#include "protocol/ReceiveState.h"

class DecoderHost;

// Generation 2: binary frames 55 AA, type (u32), payload length L (u16), payload, 2-byte
// trailer. Builds Version2Packets from the raw chunks and shows the five known record types.
// Nothing is ever sent in this generation.
class Version2
{
public:
    // The marker, the type and the payload length come before the payload.
    static constexpr qint64 HeaderSize = 8;

    Version2(ReceiveState &receive, DecoderHost &host);

    // How many bytes of `next` end the frame `entry` has begun; -1 when they do not.
    static qsizetype frameEnd(QByteArrayView entry, QByteArrayView next);

    // Takes in the raw chunk `rawIndex`: extends or completes entries of Version2Packets and
    // decodes each frame it completes.
    void assembleVersion2(qint64 rawIndex);
    // Decodes entry `index` of Version2Packets when it is a complete, undecoded frame (State 1):
    // State 2 for a known record type whose payload holds all its fields; State 1 otherwise,
    // showing nothing.
    void decodeVersion2(qint64 index);

private:
    void decodeNavigation(qint64 frame) const;
    void decodeTime(qint64 frame) const;
    void decodeModem(qint64 frame) const;
    void decodePower(qint64 frame) const;
    void decodeInputsOutputs(qint64 frame) const;
    void send(const QString &ident, const Variant &value) const;

    ReceiveState &m_receive;
    DecoderHost &m_host;
};
