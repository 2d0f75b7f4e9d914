#include "protocol/version1/Version1.h"

#include "protocol/PacketAssembly.h"
#include "protocol/version1/Version1Record.h"

Version1::Version1(ReceiveState &receive, DecoderHost &host)
    : m_receive(receive)
    , m_host(host)
{
}

QString Version1::version1Field(QStringView value, int index)
{
    const Version1Fields fields(value);
    const QStringView field = fields.at(index);
    return field.isNull() ? QString() : field.toString();
}

qsizetype Version1::lineEnd(QByteArrayView entry, QByteArrayView next)
{
    if (entry.endsWith('\r') && next.startsWith('\n'))
        return 1;
    const qsizetype end = next.indexOf("\r\n");
    return end < 0 ? -1 : end + 2;
}

QString &Version1::serverName(int server)
{
    switch (server) {
    case 1:
        return m_serverName1;
    case 2:
        return m_serverName2;
    case 3:
        return m_serverName3;
    case 4:
        return m_serverName4;
    default:
        return m_serverName0;
    }
}

void Version1::assembleVersion1(qint64 rawIndex)
{
    if (rawIndex < 0 || rawIndex >= m_receive.rawChunks.size())
        return;
    const Packet chunk = m_receive.rawChunks[rawIndex];
    PacketList &packets = m_receive.version1Packets;
    if (!beginChunk(packets, chunk))
        return;
    for (;;) {
        const Packet last = packets.constLast();
        const qint64 end = last.position + last.size;
        const qint64 from = unsearched(last);
        if (m_receive.buffer.readUInt8(last.position) == '>') {
            const qint64 lineEnd = findLineEnd(from, end - from);
            if (lineEnd < 0)
                break;
            if (!completeLine(lineEnd, chunk))
                return;
        } else {
            const qint64 marker = find('>', from, end - from);
            if (marker < 0)
                break;
            splitLastEntry(packets, chunk, marker); // the text before it is an entry of its own
        }
    }
    const Packet &open = packets.constLast();
    m_searchedEntry = open.position;
    m_searchedTo = open.position + open.size;
    closeOverlongEntry(packets);
}

qint64 Version1::unsearched(const Packet &last) const
{
    if (last.position != m_searchedEntry)
        return last.position;
    return qMax(last.position, m_searchedTo - 1); // a line end's CR may be the last byte seen
}

bool Version1::completeLine(qint64 lineEnd, const Packet &chunk)
{
    PacketList &packets = m_receive.version1Packets;
    const qsizetype a = packets.size() - 1;
    Packet &line = packets[a];
    const bool previousOpen = a > 0 && packets[a - 1].state == Packet::Open;
    // A line that never ended followed by a new one: its bytes go to the open entry before it.
    const qint64 inner = find('>', line.position + 1, lineEnd - line.position - 1);
    if (inner >= 0 && previousOpen) {
        const qint64 moved = inner - line.position;
        packets[a - 1].size += moved;
        line.position += moved;
    }
    line.size = lineEnd + 2 - line.position;
    line.state = Packet::Received;
    if (find('=', line.position, line.size) >= 0) {
        decodeVersion1(a); // strings it sends are logged after the line
    } else if (previousOpen) {
        packets[a - 1].size += line.size; // no record: it joins the open text before it
        packets.removeLast();
    } else {
        line.state = Packet::Open;
    }
    if (lineEnd + 2 == chunk.position + chunk.size)
        return false;
    appendChunkRest(packets, chunk, lineEnd + 2);
    return true;
}

qint64 Version1::find(char sign, qint64 from, qint64 size) const
{
    const qsizetype found = m_receive.buffer.view(from, size).indexOf(sign);
    return found < 0 ? -1 : from + found;
}

qint64 Version1::findLineEnd(qint64 from, qint64 size) const
{
    const QByteArrayView bytes = m_receive.buffer.view(from, size);
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', cr + 1)) {
        if (cr + 1 < bytes.size() && bytes[cr + 1] == '\n')
            return from + cr;
    }
    return -1;
}

void Version1::decodeVersion1(qint64 index)
{
    PacketList &packets = m_receive.version1Packets;
    if (index < 0 || index >= packets.size() || packets[index].state != Packet::Received)
        return;
    const Packet entry = packets[index];
    // The line after its start marker, line end included; each byte is one character.
    const QString text =
        QString::fromLatin1(m_receive.buffer.view(entry.position + 1, entry.size - 1));
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return;
    const QStringView key = QStringView(text).left(equals);
    const Version1Rule rule = findVersion1Rule(key);
    if (!rule)
        return;
    const Version1Record record(*this, m_host, key, QStringView(text).mid(equals + 1));
    // Rules may send strings, which the send path logs in this list: look the entry up again.
    packets[index].state = rule(record) ? Packet::Recognised : Packet::Received;
}
