/*
 * Builds the simulated terminal the options describe and runs it in one of two ways. A live run
 * joins it to a serial line by signals in both directions and ticks it from a timer; a trip run
 * has no line and ticks it in a plain loop, collecting what it sends into a trace file. Both get
 * the terminal from createTerminal(), which also fills m_settings for the profiles that use
 * settings. Random seeds are drawn from m_seeds, so a run with a given seed can be repeated.
 * clientPath() needs m_line, which only start() creates.
 */
#include "Simulator.h"

#include "profiles/ConsoleTerminal.h"
#include "profiles/Generation1Terminal.h"
#include "profiles/Generation2Terminal.h"
#include "profiles/HubTerminal.h"
#include "profiles/ScriptTerminal.h"
#include "store/DefaultSettings.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// 115200 bit/s with a start and a stop bit around every byte.
constexpr int LineBytesPerSecond = 115200 / 10;
// The console terminal is type "1" to the configurator.
constexpr int ConsoleType = 1;

quint64 seedOf(const SimulatorOptions &options)
{
    return options.seed.value_or(QRandomGenerator::global()->generate64());
}

} // namespace

// The options are moved in first because the members after them are initialised from m_options, in
// the order the class declares them. Draws from m_seeds also have a fixed order: faults here, then
// the terminal if its profile takes a seed, then the output shaper. An extra draw in between
// changes what a given seed produces.
Simulator::Simulator(SimulatorOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_seeds(seedOf(m_options))
    , m_log(m_options.verbose)
    , m_faults(m_seeds.generate64(), m_options.dropReply, m_options.corrupt)
{
    m_clock.setInterval(1000);
    m_faults.setForgetWrites(m_options.forgetWrites);
    m_faults.setWriteMs(m_options.writeMs);
}

Simulator::~Simulator() = default;

bool Simulator::start(QString *error)
{
    // The terminal comes before the port, so a bad settings or script file fails before a
    // pseudo-terminal or its link is created.
    m_terminal = createTerminal(error);
    if (!m_terminal)
        return false;
    std::unique_ptr<LinePort> port = openPort(error);
    if (!port)
        return false;
    OutputShaper shaper(m_seeds.generate64(), m_options.split, m_options.noise);
    // A rate of 0 means no pacing; otherwise the line carries 115200 / 10 = 11520 bytes a second.
    m_line = std::make_unique<SerialLine>(std::move(port), std::move(shaper),
                                          m_options.flood ? 0 : LineBytesPerSecond, m_log);
    connect(m_line.get(), &SerialLine::received, m_terminal.get(), &Terminal::receive);
    connect(m_terminal.get(), &Terminal::send, m_line.get(), &SerialLine::send);
    connect(m_terminal.get(), &Terminal::settingsStored, this, &Simulator::saveSettings);
    if (m_options.continuous) {
        // An interval of 0 fires on every pass of the event loop, so the idle check is what holds
        // a new round back until the last has left the queue.
        m_clock.setInterval(0);
        connect(&m_clock, &QTimer::timeout, this, [this] {
            if (m_line->isIdle())
                m_terminal->tick();
        });
    } else {
        connect(&m_clock, &QTimer::timeout, m_terminal.get(), &Terminal::tick);
    }
    m_clock.start();
    // Started after the connections are made, so whatever it sends at once already reaches the
    // line.
    m_terminal->start();
    return true;
}

// Simulated time does not wait for real time: 60 minutes are 3600 ticks in a row, one for each
// second of the trip.
bool Simulator::writeTrip(QString *error)
{
    m_terminal = createTerminal(error);
    if (!m_terminal)
        return false;
    QSaveFile file(m_options.tripPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(m_options.tripPath, file.errorString());
        return false;
    }
    const int seconds = m_options.tripMinutes * 60;
    // The trip ends now.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-seconds);
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("t"), QStringLiteral("start")},
                                  {QStringLiteral("time"), start.toString(Qt::ISODateWithMs)}})
            .toJson(QJsonDocument::Compact) +
        '\n');
    // Gathers everything sent during one tick, however many pieces it comes in. What start() sends
    // is still here at the first tick and goes into the record of second 0.
    QByteArray round;
    connect(m_terminal.get(), &Terminal::send, this,
            [&round](const QByteArray &bytes) { round += bytes; });
    m_terminal->start();
    for (int second = 0; second < seconds; ++second) {
        m_terminal->tick();
        if (round.isEmpty())
            continue;
        // One JSON object a line, stamped in milliseconds from the start of the trip: second 5
        // gives "ts":5000. Seconds in which nothing was sent leave no line.
        file.write(R"({"t":"recv","port":"devsim","hex":")" + round.toHex().toUpper() +
                   R"(","ts":)" + QByteArray::number(qint64(second) * 1000) + "}\n");
        round.clear();
    }
    // QSaveFile remembers a failed write and refuses the commit, so this one check covers all the
    // writes above. Until it succeeds, a file already at tripPath is left as it was.
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(m_options.tripPath, file.errorString());
        return false;
    }
    return true;
}

std::unique_ptr<LinePort> Simulator::openPort(QString *error) const
{
    // A device path wins; linkPath is then ignored.
    if (!m_options.devicePath.isEmpty())
        return LinePort::openDevice(m_options.devicePath, error);
    return LinePort::openPseudoTerminal(m_options.linkPath, error);
}

std::unique_ptr<Terminal> Simulator::createTerminal(QString *error)
{
    using Profile = SimulatorOptions::Profile;
    switch (m_options.profile) {
    case Profile::Generation1: {
        if (!loadSettings(m_options.type, error))
            return nullptr;
        Generation1Identity identity;
        identity.type = m_options.type;
        identity.imei = m_options.imei;
        auto terminal = std::make_unique<Generation1Terminal>(
            identity, m_settings, m_faults, m_seeds.generate64(), m_options.memoryBlocks);
        // Only this profile reports received firmware, so the connection is made here on the
        // concrete type and not in start().
        connect(terminal.get(), &Generation1Terminal::firmwareReceived, this,
                &Simulator::saveFirmware);
        return terminal;
    }
    case Profile::Generation2:
        return std::make_unique<Generation2Terminal>(m_seeds.generate64());
    case Profile::Hub: {
        auto terminal = std::make_unique<HubTerminal>(m_options.sensors, m_faults);
        terminal->setStrict(m_options.strict);
        return terminal;
    }
    case Profile::Console:
        if (!loadSettings(ConsoleType, error))
            return nullptr;
        return std::make_unique<ConsoleTerminal>(m_settings, m_faults);
    case Profile::Script: {
        QFile file(m_options.scriptFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(m_options.scriptFile);
            return nullptr;
        }
        // parseScript() describes the problem only; the file name is put in front of it below.
        QString problem;
        const auto steps = parseScript(QString::fromUtf8(file.readAll()), &problem);
        if (!steps) {
            *error = m_options.scriptFile + QStringLiteral(", ") + problem;
            return nullptr;
        }
        return std::make_unique<ScriptTerminal>(*steps);
    }
    }
    return nullptr;
}

// Fills m_settings in layers: the defaults of the type, then the password, then the image from the
// settings file if there is one. It must run before a terminal is built from m_settings.
bool Simulator::loadSettings(int type, QString *error)
{
    m_settings = SettingsStore(DefaultSettings::forType(type));
    m_settings.setPassword(m_options.password);
    if (!m_options.settingsFile.isEmpty()) {
        QFile file(m_options.settingsFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("cannot read %1").arg(m_options.settingsFile);
            return false;
        }
        // Only the first line of the file counts, as base64 with surrounding white space removed.
        // saveSettings() writes its image as a single base64 line too.
        if (!m_settings.applyBase64Image(file.readLine().trimmed())) {
            *error = QStringLiteral("%1 holds no valid settings image").arg(m_options.settingsFile);
            return false;
        }
    }
    // Set again after the image, so a password from the command line has the last word whatever
    // the image holds. A default password does not override the image.
    if (m_options.passwordGiven)
        m_settings.setPassword(m_options.password);
    if (m_options.strict)
        m_settings.acceptOnly(DefaultSettings::layoutForType(type));
    return true;
}

// A failed write, a short one included, only leaves a note, which shows in a verbose run; the
// simulated terminal carries on.
void Simulator::saveFirmware(const QByteArray &image)
{
    m_log.note(QStringLiteral("firmware of %1 bytes received").arg(image.size()));
    if (m_options.firmwareOut.isEmpty())
        return;
    QFile file(m_options.firmwareOut);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        m_log.note(QStringLiteral("cannot write %1").arg(m_options.firmwareOut));
}

void Simulator::saveSettings(const QByteArray &image)
{
    m_log.note(QStringLiteral("settings stored"));
    if (m_options.settingsOut.isEmpty())
        return;
    // Replaced whole, so a reader never sees half a file.
    QSaveFile file(m_options.settingsOut);
    // The tests run in order, so a failed open or write never gets to commit() and the previous
    // file stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(image.toBase64()) < 0 || !file.commit())
        m_log.note(QStringLiteral("cannot write %1").arg(m_options.settingsOut));
}
