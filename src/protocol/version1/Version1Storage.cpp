// Storage pointers: how much of the ring store of records and files the servers have taken.
#include "link/Device.h"
#include "protocol/DeviceTexts.h"
#include "protocol/version1/Version1.h"
#include "protocol/version1/Version1Record.h"

#include <optional>

namespace {

// share·100 / whole; nothing when `whole` is 0, which fails the record.
std::optional<double> ratio(qint64 share, qint64 whole)
{
    if (whole == 0)
        return std::nullopt;
    return double(share) * 100.0 / double(whole);
}

QString percentText(double percent)
{
    return fixedText(percent, 2) + QStringLiteral(" %");
}

const QString Full = QStringLiteral("100 %");

// Servers 2 to 4 that the MD records marked unused get no percentages.
bool serverInUse(const Version1Record &r, int server)
{
    return server == 1 || r.decoder().serverName(server) != u"-";
}

// The pointers of one server, as the current device keeps them. The storage records need the
// device: without one they are not taken.
struct Pointers
{
    qint64 send = 0;
    qint64 write = 0;
    qint64 count = 0;
};

// Stores send pointer, write pointer and store size of `server` from fields 0 to 2.
Pointers storePointers(const Version1Record &r, Device &device, int server)
{
    Device::MemoryGeometry memory = device.memoryGeometry();
    Pointers p;
    p.send = memory.sendPointers[server - 1] = r.integer(0);
    p.write = memory.writePointer = r.integer(1);
    p.count = memory.storeSize = r.integer(2);
    device.setMemoryGeometry(memory);
    return p;
}

bool decodeRW(const Version1Record &r)
{
    Device *device = r.device();
    if (!device)
        return false;
    r.send(QStringLiteral("_StrorageWrite"), r.text(1));
    const QStringView sent = r.field(0);
    const qsizetype slash = sent.indexOf(u'/');
    r.send(QStringLiteral("_StrorageSendServer1"),
           slash < 0 ? QString() : sent.left(slash).toString());
    r.send(QStringLiteral("_StrorageSendServer2"), sent.mid(slash + 1).toString());
    Device::MemoryGeometry memory = device->memoryGeometry();
    memory.writePointer = memory.blocksWritten = r.integer(1);
    device->setMemoryGeometry(memory);
    return true;
}

// RW1 to RW4: send pointer; write pointer; store size; offset.
bool decodeRWn(const Version1Record &r)
{
    Device *device = r.device();
    if (!device)
        return false;
    const int server = r.key().back().digitValue();
    const Pointers p = storePointers(r, *device, server);
    Device::MemoryGeometry memory = device->memoryGeometry();
    memory.firstBlock = r.integer(3);
    memory.blocksWritten = qint32(p.write);
    memory.blockCount = qint32(p.count);
    device->setMemoryGeometry(memory);
    if (!serverInUse(r, server))
        return true;
    QString taken = Full;
    if (p.send != p.write) {
        // Behind the write pointer, or ahead of it once the write pointer has wrapped.
        const std::optional<double> gap = ratio(qAbs(p.write - p.send), p.count);
        if (!gap)
            return false;
        taken = percentText(p.send < p.write ? 100.0 - *gap : *gap);
    }
    r.send(QStringLiteral("_StrorageSendServer") + QString::number(server), taken);
    return true;
}

// The share of the files a server has taken.
std::optional<QString> fileSendText(const Pointers &p)
{
    if (p.send == p.write)
        return Full;
    const std::optional<double> share =
        p.send < p.write ? ratio(p.send, p.write) : ratio(p.send - p.write, p.count);
    return share ? std::optional(percentText(*share)) : std::nullopt;
}

// FS1 to FS4: send pointer; write pointer; store size. FS1 also reports the write share.
bool decodeFSn(const Version1Record &r)
{
    Device *device = r.device();
    if (!device)
        return false;
    const int server = r.key().back().digitValue();
    const Pointers p = storePointers(r, *device, server);
    if (server == 1) {
        QString written = Full;
        if (p.send <= p.write) {
            const std::optional<double> share = ratio(p.write - p.send, p.count);
            if (!share)
                return false;
            written = percentText(*share);
        }
        r.send(QStringLiteral("_FileWrite"), written);
    }
    if (!serverInUse(r, server))
        return true;
    const std::optional<QString> sent = fileSendText(p);
    if (!sent)
        return false;
    r.send(QStringLiteral("_FileSendServer") + QString::number(server), *sent);
    return true;
}

} // namespace

void addVersion1StorageRules(Version1Rules &rules)
{
    rules.insert(version1KeyCode(u"RW"), &decodeRW);
    for (const char16_t *key : {u"RW1", u"RW2", u"RW3", u"RW4"})
        rules.insert(version1KeyCode(key), &decodeRWn);
    for (const char16_t *key : {u"FS1", u"FS2", u"FS3", u"FS4"})
        rules.insert(version1KeyCode(key), &decodeFSn);
}
