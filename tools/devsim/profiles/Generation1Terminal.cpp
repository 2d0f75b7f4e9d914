/*
 * Simulates a tracker that reports once per tick and answers requests as they arrive. Incoming
 * bytes normally go through the line splitter to handleLine(), which sorts them into identity,
 * clock, service, settings and output requests. While an upload runs they go to the firmware
 * receiver instead, and tick() watches for silence in place of sending rounds. During a reboot
 * input is discarded and nothing periodic is sent.
 */
#include "profiles/Generation1Terminal.h"

#include "core/Common.h"

#include <QDateTime>
#include <QTimer>

namespace {

// A reboot keeps the terminal silent this many seconds.
constexpr int RebootSeconds = 2;
// A firmware request without an answer for this long is asked again.
constexpr int FirmwareAnswerSeconds = 3;

// In lines with either marker, the text before it is the password and the text after it the
// content.
const QByteArray SettingsWriteMarker = "*CONF*";
const QByteArray ServiceMarker = "*SERV*";

// What the modem's own log shows while the log is switched on, a few lines a second.
const QList<QByteArray> ModemLog{
    "+CREG: 1,1",       "+CSQ: 21,0", "+CGATT: 1",      "AT+CIPSTATUS", "STATE: CONNECT OK",
    "AT+CIPSEND=0,152", "SEND OK",    "+CIPRXGET: 1,0", "+CGREG: 1,1",  "+COPS: 0,2,\"25001\",7"};

} // namespace

Generation1Terminal::Generation1Terminal(Generation1Identity identity, SettingsStore &settings,
                                         Faults &faults, quint64 seed, int memoryBlocks,
                                         QObject *parent)
    : Terminal(parent)
    , m_records(std::move(identity))
    , m_settings(settings)
    , m_faults(faults)
    , m_vehicle(seed)
    , m_storage(memoryBlocks)
{
}

void Generation1Terminal::receive(const QByteArray &bytes)
{
    if (m_rebootSilence > 0)
        return;
    // Firmware answers are binary and may contain line-end bytes, so they must not reach the line
    // splitter.
    if (m_firmware) {
        continueFirmwareUpload(m_firmware->receive(bytes));
        return;
    }
    for (const QByteArray &line : m_lines.feed(bytes)) {
        if (m_firmware) // the rest of the chunk belongs to the upload
            break;
        if (!m_faults.dropRequest())
            handleLine(line);
    }
}

void Generation1Terminal::tick()
{
    // Car, storage and this counter run on through a reboot; only the uptime starts again.
    ++m_second;
    m_vehicle.advance();
    m_storage.advance();
    if (m_rebootSilence > 0) {
        // With two seconds of silence, the first two ticks send nothing and the third sends a
        // round with an uptime of 1.
        if (--m_rebootSilence == 0) {
            m_uptime = 0;
            ++m_resets;
        }
        return;
    }
    ++m_uptime;
    if (m_firmware)
        watchFirmwareUpload();
    else
        sendRound();
}

void Generation1Terminal::handleLine(const QByteArray &line)
{
    if (line == ">I 0") {
        sendLines(m_records.identityLines());
    } else if (line == ">I 7") {
        Q_EMIT send(m_records.typeLine());
    } else if (line.startsWith(">UNIX=")) {
        // Keeping the difference instead of the time lets the device clock run on. If the host
        // reads 1000 when 1600 arrives, the offset is 600, and five seconds later the device
        // reports 1605.
        m_clockOffset = line.mid(6).toLongLong() - QDateTime::currentSecsSinceEpoch();
    } else if (line.startsWith(">D ")) {
        // ">D 18;5" gives code 18 with argument "5". value() returns an empty argument when there
        // is no semicolon, as in ">D 15".
        const QList<QByteArray> arguments = line.mid(3).split(';');
        handleService(arguments.value(0).toInt(), arguments.value(1));
    } else if (const qsizetype marker = line.indexOf(SettingsWriteMarker); marker >= 0) {
        writeSettings(line.left(marker), line.mid(marker + SettingsWriteMarker.size()));
    } else if (const qsizetype marker = line.indexOf(ServiceMarker); marker >= 0) {
        switchOutput(line.left(marker), line.mid(marker + ServiceMarker.size()));
    }
}

void Generation1Terminal::handleService(int code, const QByteArray &argument)
{
    switch (code) {
    case 1: // reboot
        m_rebootSilence = RebootSeconds;
        m_lines.clear();
        break;
    case 3:
        startFirmwareUpload();
        break;
    case 8:
        m_storage.clear();
        break;
    case 9:
        m_modemLog = argument == "1";
        break;
    case 15:
        sendSettings();
        break;
    case 18:
        sendMemoryBlock(argument);
        break;
    default: // updates over the network, test packets: taken without an answer
        break;
    }
}

void Generation1Terminal::writeSettings(const QByteArray &password, const QByteArray &base64)
{
    if (m_faults.writeMs() > 0) {
        // The lambda copies both arrays because the references end with this call. Having this as
        // the timer's context cancels the write if the terminal is destroyed first.
        QTimer::singleShot(m_faults.writeMs(), this,
                           [this, password, base64] { storeSettings(password, base64); });
        return;
    }
    storeSettings(password, base64);
}

void Generation1Terminal::storeSettings(const QByteArray &password, const QByteArray &base64)
{
    // Reports success but changes no settings and emits no settingsStored. A wrong password falls
    // through to the normal refusal.
    if (m_faults.forgetsWrites() && password == m_settings.password()) {
        Q_EMIT send(Generation1Records::line("SR", {"1"}));
        return;
    }
    // The password is tested first, so a wrong one leaves the stored image untouched.
    const bool written = password == m_settings.password() && m_settings.applyBase64Image(base64);
    if (written)
        Q_EMIT settingsStored(m_settings.image());
    Q_EMIT send(Generation1Records::line("SR", {written ? "1" : "0"}));
}

void Generation1Terminal::switchOutput(const QByteArray &password, const QByteArray &command)
{
    // "8.0.<state>" switches output 0.
    if (password != m_settings.password() || !command.startsWith("8.0."))
        return;
    // Only bit 0 changes; a state other than "1" switches the output off.
    m_outputs = (m_outputs & ~1) | (command.mid(4) == "1" ? 1 : 0);
}

void Generation1Terminal::sendSettings()
{
    Q_EMIT send(Generation1Records::settingsLine(m_settings.image()));
}

void Generation1Terminal::sendMemoryBlock(const QByteArray &argument)
{
    bool isNumber = false;
    const int number = argument.toInt(&isNumber);
    if (!isNumber || !m_storage.holdsBlock(number))
        return;
    QByteArray block = m_storage.block(number);
    // The check is taken before the damage, so a corrupted block no longer matches it and the
    // reader can notice.
    const quint16 check = crc16(block.constData(), block.size());
    m_faults.maybeCorrupt(block);
    // High byte first, unlike the firmware frames: 0x1234 is appended as 12 34.
    block.append(char(check >> 8)).append(char(check & 0xFF));
    // Commas join number, size and quoted Base64 into one field. The size leaves out the two check
    // bytes, though the Base64 text includes them.
    const QByteArray value = QByteArray::number(number) + ',' +
                             QByteArray::number(StorageModel::BlockSize) + ",\"" +
                             block.toBase64() + '"';
    Q_EMIT send(Generation1Records::line("FD", {value}));
}

void Generation1Terminal::startFirmwareUpload()
{
    m_firmware.emplace(m_faults);
    m_silentSinceAnswer = 0;
    Q_EMIT send(m_firmware->firstRequest(), Delivery::WholeChunk);
}

void Generation1Terminal::continueFirmwareUpload(const std::optional<QByteArray> &request)
{
    // No request can mean three things: finished, given up, or an answer still incomplete. The
    // last matches no branch, so the silence count goes on.
    if (request) {
        m_silentSinceAnswer = 0;
        Q_EMIT send(*request, Delivery::WholeChunk);
    } else if (m_firmware->isComplete()) {
        // The signal has to come before reset(), since image() refers to memory inside the
        // receiver.
        Q_EMIT firmwareReceived(m_firmware->image());
        m_firmware.reset();
    } else if (m_firmware->hasGivenUp()) {
        m_firmware.reset();
    }
}

void Generation1Terminal::watchFirmwareUpload()
{
    // With no answer at all, requests are repeated at ticks 3, 6, 9, 12 and 15, and tick 18 ends
    // the upload.
    if (++m_silentSinceAnswer >= FirmwareAnswerSeconds)
        continueFirmwareUpload(m_firmware->repeat());
}

void Generation1Terminal::sendRound()
{
    Generation1Status status;
    status.deviceTime = QDateTime::currentSecsSinceEpoch() + m_clockOffset;
    status.uptime = m_uptime;
    status.second = m_second;
    status.outputs = m_outputs;
    status.resets = m_resets;
    sendLines(m_records.round(m_vehicle, m_storage, status));
    if (m_modemLog) {
        // Two entries per second walk through the ten-line log in five seconds: second 3 sends
        // entries 6 and 7.
        for (int i = 0; i < 2; ++i)
            Q_EMIT send(ModemLog[(m_second * 2 + i) % ModemLog.size()] + "\r\n");
    }
}

void Generation1Terminal::sendLines(const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines)
        Q_EMIT send(line);
}
