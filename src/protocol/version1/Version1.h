#pragma once

#include "protocol/ReceiveState.h"

#include <QString>

class DecoderHost;

// Generation 1: text lines ">key=value\r\n". Builds Version1Packets from the raw chunks, one
// entry per record line or per stretch of other text, and decodes every complete record line
// into values on the window. Keeps the decoder state that lives for the whole run.
class Version1
{
public:
    Version1(ReceiveState &receive, DecoderHost &host);

    // Takes in the raw chunk `rawIndex`: extends or completes entries of Version1Packets and
    // decodes each record line it completes.
    void assembleVersion1(qint64 rawIndex);
    // Decodes entry `index` of Version1Packets when it is a complete, undecoded line (State 1):
    // State 2 when a rule took it; State 1 when no rule handles the key, the rule rejected the
    // line or failed.
    void decodeVersion1(qint64 index);
    // How many bytes of `next` end the line `entry` has begun; -1 when they do not.
    static qsizetype lineEnd(QByteArrayView entry, QByteArrayView next);
    // Field `index` (from 0) of a record value; a null string when `index` is negative or the
    // value has fewer fields, an empty one for an empty field.
    static QString version1Field(QStringView value, int index);

    // Host and port of server 1 to 4 as the MD records report them, "-" for an unused server 2
    // to 4; server 0 is the web server.
    QString &serverName(int server);

    QString m_serverName0 = QStringLiteral("WEB");
    QString m_serverName1;
    QString m_serverName2;
    QString m_serverName3;
    QString m_serverName4;
    // TW records since the last type query, and the uptime above which the next one goes out.
    qint32 m_typeQueryCounter = 20;
    // The ML record named the operator: a bare MO record does not rename it.
    bool m_operatorNamed = false;
    quint32 TypeQueryThreshold = 10;

private:
    // Completes the line at the start of the last entry, which ends at `lineEnd`, and decodes it;
    // false when that used up `chunk`.
    bool completeLine(qint64 lineEnd, const Packet &chunk);
    qint64 find(char sign, qint64 from, qint64 size) const;
    qint64 findLineEnd(qint64 from, qint64 size) const;
    // Where the search of the open last entry starts: after what an earlier search of the same
    // entry found nothing in (less what a sign cut in two may need), else at its start.
    qint64 unsearched(const Packet &last) const;

    ReceiveState &m_receive;
    DecoderHost &m_host;
    // The open entry searched last and how far: an entry that never ends is not read again
    // with every chunk.
    qint64 m_searchedEntry = -1;
    qint64 m_searchedTo = 0;
};
