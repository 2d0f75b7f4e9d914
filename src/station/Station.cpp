/*
 * Keeps one entry per port and runs a configuring session on it, from plugging in to the last
 * attempt. Port lists from the poller, a device monitor or rescan() all end in takePorts(), which
 * compares them with m_byPort and starts, retries or loses sessions. follow() listens to a session
 * and turns its changes into trace lines, signals, timed retries and journal entries. Retries are
 * bounded by the attempts counted on the port, which outlive the session, and m_done keeps done()
 * from being repeated while nothing new starts.
 */
#include "station/Station.h"

#include "core/Trace.h"
#include "journal/Journal.h"
#include "link/PortDiscovery.h"
#include "link/PortPoller.h"
#include "station/StationRecipe.h"
#include "station/StationSession.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// A terminal that failed while plugged in is tried again after this pause.
constexpr int RetryPauseMs = 1000;

} // namespace

Station::Station(const StationRecipe &recipe, PortEnumerator &ports, int language, QObject *parent)
    : QObject(parent)
    , m_recipe(recipe)
    , m_ports(ports)
    , m_language(language)
{
}

Station::~Station() = default;

void Station::start()
{
    // The ports are looked at every second: a pseudo-terminal or a port given by hand raises
    // no device event, and a platform's event only says to look.
    m_poller = new PortPoller(m_ports, this);
    connect(m_poller, &PortPoller::changed, this, &Station::takePorts);
    // A platform may have no monitor; the poller then does the work alone.
    if (DeviceMonitor *monitor = createDeviceMonitor(this))
        connect(monitor, &DeviceMonitor::devicesChanged, this, &Station::rescan);
    rescan();
}

void Station::rescan()
{
    const QList<PortDescriptor> ports = m_ports.enumerate();
    // The poller is told which list was handled here. It does not exist if rescan() is called
    // before start().
    if (m_poller)
        m_poller->taken(ports);
    takePorts(ports);
}

void Station::takePorts(const QList<PortDescriptor> &ports)
{
    QStringList present;
    for (const PortDescriptor &descriptor : ports) {
        const QString name = portNameFromFriendlyName(descriptor.friendlyName);
        if (!isSupportedHardwareId(descriptor.hardwareId) || name.isEmpty())
            continue;
        present.append(name);
        Port &port = m_byPort[name];
        // The id is refreshed on each pass, since another device may come back under the same port
        // name.
        port.usbId = descriptor.hardwareId;
        if (port.present)
            continue;
        port.present = true;
        // A port that comes back gets no fresh start by right: its last session must still allow a
        // retry, so a terminal that is through is not configured again on being replugged.
        if (!port.session)
            startSession(name);
        else
            retryIfAllowed(name);
    }
    // The port is marked absent before its session hears of it. follow() puts its rescans and
    // retries on timers, so they do not add to m_byPort while this loop walks it.
    for (auto it = m_byPort.begin(); it != m_byPort.end(); ++it) {
        if (!present.contains(it.key()) && it->present) {
            it->present = false;
            if (it->session)
                it->session->lose();
        }
    }
}

void Station::startSession(const QString &name)
{
    Port &port = m_byPort[name];
    // New work makes the station unfinished again, so done() can be emitted once more when it
    // ends.
    m_done = false;
    // A retry keeps the port's first place, so the order of rows does not change.
    if (!m_order.contains(name))
        m_order.append(name);
    // The old session is freed from the event loop, so a call still running inside it can return
    // first.
    if (port.session)
        port.session->deleteLater();
    port.session = new StationSession(name, port.usbId, m_recipe, m_language, this);
    port.session->setAttempt(++port.attempts);
    // Listeners are connected and sessionStarted() is sent before start(), so even a change made
    // during start() reaches them.
    follow(port.session);
    Q_EMIT sessionStarted(port.session);
    port.session->start();
}

void Station::follow(StationSession *session)
{
    connect(session, &StationSession::changed, this, [this, session] {
        trace(*session);
        Q_EMIT sessionChanged(session);
        if (session->mayRetry() && !session->wasLost()) {
            const QString port = session->row().port;
            // The name is kept, not the session, which may have been replaced when the timer
            // fires. retryIfAllowed() checks everything again then.
            QTimer::singleShot(RetryPauseMs, this, [this, port] { retryIfAllowed(port); });
        } else if (session->wasLost()) {
            // The port is looked at at once, so that its return is seen as one however soon it
            // comes.
            QTimer::singleShot(0, this, &Station::rescan);
        }
        // isDone() counts a retry still to come as unfinished, so a failure with attempts left
        // does not end the run.
        if (!m_done && isDone()) {
            m_done = true;
            Q_EMIT done();
        }
    });
    connect(session, &StationSession::settingsRead, this, [this, session](const QByteArray &image) {
        if (m_journal)
            m_journal->recordRead(session->identity(), image);
    });
    journalWrite(session);
}

void Station::journalWrite(StationSession *session)
{
    // The entry of the write whose answer, and then whose read-back, is still to come.
    auto entry = std::make_shared<qint64>(0);
    // The three handlers share this number, which lives as long as their connections. It stays 0,
    // and later answers are dropped, when there is no journal or ensureBackup() returns false.
    connect(session, &StationSession::writing, this,
            [this, session, entry](const QByteArray &before, const QList<SettingChange> &changes) {
                if (!m_journal)
                    return;
                const TerminalIdentity terminal = session->identity();
                *entry = m_journal->ensureBackup(terminal, before)
                             ? m_journal->recordWrite(terminal, {before, changes})
                             : 0;
            });
    connect(session, &StationSession::writeEnded, this, [this, entry](bool taken) {
        if (m_journal && *entry > 0)
            m_journal->recordAnswer(*entry, taken ? WriteAnswer::Saved : WriteAnswer::Refused,
                                    QString());
    });
    connect(session, &StationSession::verified, this, [this, entry](bool, const QString &detail) {
        if (m_journal && *entry > 0)
            m_journal->recordAnswer(*entry, WriteAnswer::Saved, detail);
    });
}

void Station::retryIfAllowed(const QString &name)
{
    // value() gives a copy, and for an unknown name an empty Port whose null session stops the
    // retry. With retries at 2, attempts 1 and 2 may be followed by another and attempt 3 may not,
    // so a terminal gets three sessions at most.
    const Port &port = m_byPort.value(name);
    if (port.present && port.session && port.session->mayRetry() &&
        port.attempts <= m_recipe.retries)
        startSession(name);
}

void Station::trace(const StationSession &session) const
{
    const StationRow &row = session.row();
    Trace::write({{QStringLiteral("t"), QStringLiteral("station")},
                  {QStringLiteral("port"), row.port},
                  {QStringLiteral("imei"), row.imei},
                  {QStringLiteral("state"), row.state},
                  {QStringLiteral("message"), row.message},
                  {QStringLiteral("attempt"), row.attempts}});
}

QList<StationSession *> Station::sessions() const
{
    // A name enters m_order in startSession(), which also sets its session, so none of these
    // pointers is null.
    QList<StationSession *> sessions;
    for (const QString &port : m_order)
        sessions.append(m_byPort.value(port).session);
    return sessions;
}

QList<StationRow> Station::rows() const
{
    QList<StationRow> rows;
    for (const StationSession *session : sessions())
        rows.append(session->row());
    return rows;
}

bool Station::isDone() const
{
    // With no terminal seen the station is not done, even if the recipe sets no number. If it
    // waits for 3 and 2 are through, it goes on waiting.
    if (m_order.isEmpty() || m_order.size() < m_recipe.terminals)
        return false;
    for (const QString &name : m_order) {
        const Port &port = m_byPort.value(name);
        // Presence is not asked here: an unplugged terminal with attempts left still holds the
        // station open, as it may be plugged back.
        const bool retryComing = port.session->mayRetry() && port.attempts <= m_recipe.retries;
        if (!port.session->isFinished() || retryComing)
            return false;
    }
    return true;
}

bool Station::allSucceeded() const
{
    const QList<StationSession *> all = sessions();
    // all_of() is true for an empty list; isDone() comes first and rules that case out.
    return isDone() && std::all_of(all.cbegin(), all.cend(), [](const StationSession *session) {
               return session->succeeded();
           });
}
