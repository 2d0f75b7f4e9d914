// What a terminal sends, as the receive pipeline takes it in: the input's bytes arrive in
// chunks of varying size, with the program's own requests written in between, while the
// generation is being detected or after FUZZ_GENERATION was elected. The first byte picks the
// start and seeds the chunking, so that every input replays the same way.
#include "core/Common.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "support/RecordingDecoderHost.h"

#include <cstdint>

namespace {

// The requests the program writes, of every generation: during the detection any may go out.
const QByteArrayList &requests()
{
    static const QByteArrayList list = [] {
        QByteArrayList result = {">I 7\r\n", ">I 0\r\n", ">D 15;0\r\n", ">D 4;1\r\n"};
        for (const char *hub : {"3110B0", "3110B1", "3110B8", "3110B70001"})
            result.append(appendCrc8(QByteArray::fromHex(hub)));
        for (char slot = 0; slot < 4; ++slot)
            result.append(appendCrc8(QByteArray::fromHex("3110B4") + slot));
        return result;
    }();
    return list;
}

// A small generator of chunk sizes and request points, seeded by the input.
class Steps
{
public:
    explicit Steps(quint8 seed)
        : m_state(0x9E3779B9u ^ seed)
    {
    }
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    quint32 m_state;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const quint8 mode = data[0];
    RecordingDecoderHost host;
    host.sections = {RecordingDecoderHost::SensorResult};
    host.context().setLanguage(mode & 1);
    Device device{QString()};
    host.device = &device;
    // A console answers in plain text, over the generation-1 assembler.
    if (mode & 2)
        device.setUsbId(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    // A small retention: a fuzz input is a few kilobytes, and the room for a session's traffic
    // would be most of what each input costs under the sanitizers.
    ReceivePipeline pipeline{host, nullptr, 64 * 1024};
    pipeline.attach(device);
    if (mode & 4)
        pipeline.setVersion(ProtocolVersion(Generation1 + FUZZ_GENERATION - 1));

    Steps steps(mode);
    const char *bytes = reinterpret_cast<const char *>(data);
    for (std::size_t position = 1; position < size;) {
        const std::size_t length = qMin<std::size_t>(1 + steps.next() % 96, size - position);
        pipeline.receive(&device, QByteArrayView(bytes + position, qsizetype(length)));
        position += length;
        if (steps.next() % 4 == 0)
            Q_EMIT device.sent(requests()[steps.next() % requests().size()]);
    }
    pipeline.state().flushSent(true);
    return 0;
}
