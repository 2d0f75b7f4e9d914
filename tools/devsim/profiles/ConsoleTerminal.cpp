/*
 * Plays a text console that answers line by line. Received bytes are split into lines, each may be
 * dropped as a simulated fault, and the rest are stripped of leading binary noise before they
 * serve as a password attempt or a command. A restart locks the console again and keeps it mute
 * until tick() has counted the silence down and repeated the announcement that start() makes.
 */
#include "profiles/ConsoleTerminal.h"

#include "profiles/Generation1Records.h"

#include <algorithm>

namespace {

constexpr int RebootSeconds = 2;

const QByteArray Banner = "Quorvel console 1.4.2 ready";
const QByteArray RepeatHint = "[Press ENTER to execute the previous command again]";
const QByteArray SettingsSet = "settings set ";
// Told after the banner as generation-1 records, the form in which the configurator reads
// a terminal's identity.
const QByteArray DeviceNumber = "10512345";
const QByteArray Imei = "861536030207512";

// Only what follows the last unprintable byte counts: the configurator probes a silent port
// with a binary frame that would otherwise prefix the next line.
QByteArray printableTail(const QByteArray &line)
{
    // The cast matters where char is signed: 0x80 and above would be negative there and fail the
    // upper comparison.
    const auto unprintable = [](char c) { return quint8(c) < 0x20 || quint8(c) >= 0x7F; };
    const auto last = std::find_if(line.rbegin(), line.rend(), unprintable);
    // The reverse search gives the length of the tail. For the bytes 01 02 'a' 'b' it stops at 02
    // after two steps and returns "ab"; with nothing unprintable it runs to the end and returns
    // the whole line.
    return line.right(std::distance(line.rbegin(), last));
}

} // namespace

ConsoleTerminal::ConsoleTerminal(SettingsStore &settings, Faults &faults, QObject *parent)
    : Terminal(parent)
    , m_settings(settings)
    , m_faults(faults)
{
}

void ConsoleTerminal::start()
{
    announce();
}

void ConsoleTerminal::receive(const QByteArray &bytes)
{
    if (m_rebootSilence > 0)
        return;
    for (const QByteArray &line : m_lines.feed(bytes)) {
        if (!m_faults.dropRequest())
            handleLine(printableTail(line));
    }
}

void ConsoleTerminal::tick()
{
    // With RebootSeconds at 2, the first tick after a restart leaves 1 and the second reaches 0
    // and announces. At 0 the countdown stays put, so the announcement is made once.
    if (m_rebootSilence > 0 && --m_rebootSilence == 0)
        announce();
}

void ConsoleTerminal::announce()
{
    answer(Banner);
    Q_EMIT send(Generation1Records::line("DN", {DeviceNumber}));
    Q_EMIT send(Generation1Records::line("MN", {Imei}));
}

void ConsoleTerminal::handleLine(const QByteArray &line)
{
    if (!m_unlocked) {
        // The password line is used up here and does not become the command that an empty line
        // repeats.
        m_unlocked = line == m_settings.password();
        answer(m_unlocked ? "DEVICE PASSWORD OK" : "DEVICE PASSWORD ERROR");
        return;
    }
    // An empty line stands for the previous command. Right after a restart there is none, so it
    // gets no answer.
    const QByteArray command = line.isEmpty() ? m_previousCommand : line;
    if (command.isEmpty())
        return;
    m_previousCommand = command;
    runCommand(command);
}

void ConsoleTerminal::runCommand(const QByteArray &command)
{
    if (command.startsWith(SettingsSet)) {
        const bool written = m_settings.applyBase64Image(command.mid(SettingsSet.size()));
        if (written)
            Q_EMIT settingsStored(m_settings.image());
        answer(written ? "Settings write OK EXTFLASH" : "Settings write Error EXTFLASH");
    } else if (command == "settings get") {
        Q_EMIT send(Generation1Records::settingsLine(m_settings.image()));
    } else if (command == "restart") {
        answer("Restarting...");
        m_unlocked = false;
        m_previousCommand.clear();
        m_lines.clear();
        m_rebootSilence = RebootSeconds;
        // Leaves before the repeat hint, because "Restarting..." is the last answer to this
        // command.
        return;
    } else if (command == "upgrade extflash") {
        answer("Upgrade from EXTFLASH: no firmware image stored");
    } else if (command == "webconf getfw") {
        answer("WEBCONF: firmware request queued");
    } else if (command == "webconf getconf") {
        answer("WEBCONF: configuration request queued");
    } else if (command == "storage clear") {
        answer("Storage cleared");
    } else if (command == "sendpacket") {
        answer("Packet with coordinates queued");
    } else {
        answer("Unknown command: " + command);
    }
    answer(RepeatHint);
}

void ConsoleTerminal::answer(const QByteArray &text)
{
    Q_EMIT send(text + "\r\n");
}
