/*
 * Takes one terminal on one port through a chain of states, where each report from the terminal
 * starts the next step. Bytes from the driver enter the pipeline, whose decoders call back through
 * Host into the device and the session. The identity leads to reading the settings, the settings
 * block leads to the write, and the last answer ends the session or asks for a read-back. All
 * state changes pass through setState, which also runs the step timer and closes the port at the
 * end. start has to be called first, because it starts the clock behind the row's times.
 */
#include "station/StationSession.h"

#include "commands/CommandTable.h"
#include "core/Common.h"
#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/SerialDriver.h"
#include "protocol/DecoderHost.h"
#include "protocol/IdentityPoll.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsJournal.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWriteTracker.h"
#include "station/StationRecipe.h"

#include <QFileInfo>
#include <QVersionNumber>

#include <algorithm>

namespace {

// A value typed as text, as the row's editor would take it; nullopt when it takes none such.
std::optional<Variant> valueOfText(const SettingRow &row, const QString &text)
{
    // With choices 1 and 2 in a list row, "2" gives the number 2, while "5" and "two" give
    // nullopt. Controls not named here cannot be set from text.
    switch (row.control) {
    case ControlString:
        return Variant(text);
    case ControlFlag:
        // The two digits are matched as they stand, so "true" or " 1" is refused.
        if (text == u"0" || text == u"1")
            return Variant(quint8(text == u"1"));
        return std::nullopt;
    case ControlInteger:
    case ControlList: {
        bool isNumber = false;
        // For text that is no number toLongLong returns 0, which a list may offer as a choice;
        // that is why isNumber is tested below besides listed.
        const qint64 number = text.toLongLong(&isNumber);
        const bool listed =
            row.control != ControlList ||
            std::any_of(row.choices.cbegin(), row.choices.cend(),
                        [number](const SettingChoice &c) { return c.number == number; });
        if (!isNumber || !listed)
            return std::nullopt;
        return Variant(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// What the decoders of the session's pipeline report: the identity goes to its device, the
// settings and the answers to the session; the rest is for a window it has not got.
class StationSession::Host : public QuietDecoderHost
{
public:
    // Stores the session's reference without using it: the session is still being built here and
    // has no device yet.
    Host(StationSession &session, int language)
        : m_session(session)
        , m_context(language)
    {
    }

    bool routeValue(const QString &name, const Variant &value, const QString &, QRgb) override
    {
        m_session.m_device->takeIdentity(name, value);
        return true;
    }
    WindowContext &context() const override { return m_context; }
    Device *currentDevice() const override { return m_session.m_device; }
    void askDeviceType() override { m_session.m_device->send(">I 7\r\n"); }
    void takeSettingsBlock(const QByteArray &image) override { m_session.takeSettingsBlock(image); }
    void settingsWritten(bool saved) override { m_session.writeAnswered(saved); }

private:
    StationSession &m_session;
    // Mutable because context() is const yet hands out a reference that can be changed.
    mutable WindowContext m_context;
};

// Members are initialised in the order of their declaration, which the list depends on: the
// pipeline takes the host, and the write tracker takes the model.
StationSession::StationSession(const QString &port, const QString &usbId,
                               const StationRecipe &recipe, int language, QObject *parent)
    : QObject(parent)
    , m_recipe(recipe)
    , m_language(language)
    , m_host(std::make_unique<Host>(*this, language))
    , m_device(new Device(port, this))
    , m_pipeline(new ReceivePipeline(*m_host, this, RetainedBytes))
    , m_model(new SettingsModel(this))
    , m_write(new SettingsWriteTracker(*m_model, this))
{
    m_row.port = port;
    m_device->setUsbId(usbId);
    m_pipeline->attach(*m_device);
    m_model->setLanguage(language);
    // The view wraps the driver's bytes without copying them, so they have to stay valid until
    // receive returns.
    m_device->driver()->setReceiveHandler([this](SerialDriver *, const char *data, int size) {
        m_pipeline->receive(m_device, QByteArrayView(data, size));
    });
    // Queued, so that lose, which closes the driver, runs from the event loop and not in the
    // middle of the driver's own signal.
    connect(m_device->driver(), &SerialDriver::portFailed, this, &StationSession::lose,
            Qt::QueuedConnection);
    connect(m_device, &Device::identityChanged, this, &StationSession::followIdentity);
    connect(m_pipeline, &ReceivePipeline::detectionEnded, this, &StationSession::afterDetection);
    connect(m_model, &SettingsModel::devicePasswordRead, this, [this](const QByteArray &password) {
        m_device->setDevicePassword(fromAnsi(password));
    });
    connect(m_write, &SettingsWriteTracker::verified, this,
            [this](bool same, const QString &detail, const QStringList &differences) {
                // The row gets its differences and time before setState or fail emits changed, so
                // listeners find them filled in.
                m_row.differences = differences;
                m_row.verifyMs = m_clock.elapsed() - m_writtenAt;
                Q_EMIT verified(same, detail);
                if (same)
                    setState(State::Verified, detail);
                else
                    fail(detail, true);
            });
    // Asked for its identity as the window asks its current terminal.
    new IdentityPoll(
        *m_pipeline, [this] { return m_device; }, this);
    m_stepTimer.setSingleShot(true);
    // setState restarts the timer for each unfinished state, so the limit holds for one step and
    // not for the whole session.
    m_stepTimer.setInterval(StepTimeoutMs);
    // In Found no terminal has told its identity; in a later state a known terminal has stopped
    // answering, hence the two texts.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        fail(translated(m_state == State::Found ? "StationNoTerminal" : "StationNoAnswer"), true);
    });
}

StationSession::~StationSession() = default;

QString StationSession::translated(const char *key) const
{
    return translate(m_language, QString::fromLatin1(key));
}

QString StationSession::stateName(State state)
{
    // Indexed by the value of State, so a state added to the enum needs its name at the same
    // position. The table builds a dictionary key from these names, so they are not display texts.
    static const char *const names[] = {"found",   "recognised", "read",    "writing",
                                        "written", "verified",   "skipped", "failed"};
    return QString::fromLatin1(names[int(state)]);
}

bool StationSession::isFinished() const
{
    // Written is the end when the recipe asks for no read-back; otherwise the session still waits
    // for the settings to come in again.
    return m_state == State::Verified || m_state == State::Skipped || m_state == State::Failed ||
           (m_state == State::Written && !m_recipe.verify);
}

bool StationSession::succeeded() const
{
    return m_state == State::Verified || (m_state == State::Written && !m_recipe.verify);
}

TerminalIdentity StationSession::identity() const
{
    return SettingsJournal::identityOf(*m_device);
}

void StationSession::start()
{
    // Started before the port is opened, because a failed open already goes through setState,
    // which reads the clock.
    m_clock.start();
    m_row.started = QDateTime::currentDateTime();
    if (!m_device->driver()->open()) {
        fail(translated("StationPortFailed"), true);
        return;
    }
    // The state is Found from construction; this call starts the step timer and announces the row.
    setState(State::Found);
}

void StationSession::lose()
{
    // A finished session keeps its result, so unplugging a verified terminal does not turn it into
    // a failed one.
    if (isFinished())
        return;
    // Set before fail, whose changed signal may make a listener ask wasLost.
    m_lost = true;
    fail(translated(m_state == State::Writing ? "StationUnpluggedWriting" : "StationUnplugged"),
         true);
}

void StationSession::setState(State state, const QString &message)
{
    // The state comes first, since isFinished below judges by it; changed comes last, when the row
    // is complete.
    m_state = state;
    m_row.state = stateName(state);
    m_row.message = message;
    m_row.totalMs = m_clock.elapsed();
    fillIdentity();
    if (isFinished()) {
        // A terminal done with is not written to any more, nor listened to.
        m_stepTimer.stop();
        // Lines still waiting are dropped before the port closes.
        m_device->clearQueue();
        m_device->driver()->close();
    } else {
        // Starting a running timer begins its interval anew, so each state gets the full
        // StepTimeoutMs.
        m_stepTimer.start();
    }
    Q_EMIT changed();
}

void StationSession::fail(const QString &message, bool retryable)
{
    // Set before the state changes, so that mayRetry answers correctly for a listener of changed.
    m_retryable = retryable;
    setState(State::Failed, message);
}

void StationSession::fillIdentity()
{
    m_row.name = m_device->name();
    m_row.imei = m_device->imei();
    m_row.type = m_device->type();
    m_row.software = m_device->softwareVersion();
}

// --- Recognising --------------------------------------------------------------------------

void StationSession::afterDetection()
{
    // Detection that ends after the terminal was recognised, or after the session failed, changes
    // nothing.
    if (m_state == State::Found && m_pipeline->version() != Generation1)
        setState(State::Skipped, translated("StationNotGeneration1"));
}

void StationSession::followIdentity()
{
    fillIdentity();
    // Runs for each change of identity, but goes past this test once, because the lines below
    // leave Found. The IMEI is required since the recipe's password and own values are looked up
    // by it.
    if (m_state != State::Found || m_device->awaitsIdentity() || m_device->imei().isEmpty()) {
        if (!isFinished())
            Q_EMIT changed();
        return;
    }
    // takeSettingsBlock accepts a first block in this state alone, so it is entered before the
    // settings are asked for.
    setState(State::Recognised);
    const QString type = m_device->type();
    if (!m_recipe.covers(type)) {
        setState(State::Skipped, translated("StationTypeNotCovered").arg(type));
        return;
    }
    if (m_recipe.firmware) {
        // A terminal tells its software as "type:build|major.minor".
        const QVersionNumber version =
            QVersionNumber::fromString(m_device->softwareVersion().section(u'|', -1));
        // "A:12|3.10" gives version 3.10, which ranks above 3.9 because the parts are compared as
        // numbers. Text that does not begin with a number gives a null version, which ranks below
        // a minimum such as 3.9. Another attempt would meet the same software, so the failure is
        // not retryable.
        if (version < m_recipe.firmware->minimumVersion) {
            // The station writes settings only: the firmware is the installer's to load.
            fail(translated("StationSoftwareOld")
                     .arg(m_device->softwareVersion(), m_recipe.firmware->minimumVersion.toString(),
                          QFileInfo(m_recipe.firmware->path).fileName()),
                 false);
            return;
        }
    }
    readSettings();
}

// --- Reading ------------------------------------------------------------------------------

void StationSession::readSettings()
{
    const QString type = m_device->type();
    const std::optional<QJsonObject> description =
        SettingsDescription::choose(type, Process::dataFolder(), Process::buildDate());
    if (!description) {
        fail(translate(m_language, QStringLiteral("mes_settingsnoversion")) + u' ' + type, false);
        return;
    }
    // The captions of what changes are the description's own texts.
    if (std::optional<QList<ModuleTranslation>> texts =
            SettingsDescription::translations(*description))
        moduleTranslations.setRows(std::move(*texts));
    // Loaded before the request goes out, so the model has its description by the time
    // takeSettingsBlock reads an image into it.
    m_model->load(*description);
    askSettings();
}

void StationSession::askSettings()
{
    // Built on the first call and shared by all sessions.
    static const CommandTable commands;
    const int found =
        commands.find(QStringLiteral("SettingsGet"), CommandTable::deviceNumber(m_device->type()));
    // Without a matching command nothing is sent, and the step timer ends the wait.
    if (found >= 0)
        m_device->send(commands.rows()[found].send);
}

void StationSession::takeSettingsBlock(const QByteArray &image)
{
    // A block counts in two situations: as the first reading after recognition, or as the
    // read-back after a write the tracker is verifying.
    const bool readBack = m_state == State::Written && m_write->isVerifying();
    if (m_state != State::Recognised && !readBack)
        return; // not asked for
    m_model->readImage(image, SettingsModel::Source::Device);
    m_device->setHasSettings(true);
    // Kept for the writing signal, which reports the settings about to be replaced.
    m_heldImage = image;
    Q_EMIT settingsRead(image);
    if (readBack) {
        // The tracker compares the values and reports through its verified signal, which the
        // constructor connected to the final state.
        m_write->settingsArrived(m_language);
        return;
    }
    // Also the starting point for the write time worked out in writeAnswered.
    m_readAt = m_clock.elapsed();
    m_row.readMs = m_readAt;
    setState(State::Read);
    write();
}

// --- Writing ------------------------------------------------------------------------------

QString StationSession::takeRecipeValues()
{
    // Two layers are laid over the terminal's settings: the reference for its type, then the
    // values for this IMEI, which win where both name a setting. The first value that cannot be
    // taken ends the method with its text, and write then sends nothing.
    m_model->readImage(m_recipe.references.value(m_device->type()), SettingsModel::Source::File);
    const TerminalOverride own = m_recipe.overrides.value(m_device->imei());
    for (const auto &[alias, text] : own.values) {
        const int row = m_model->rowOf(alias);
        if (row < 0)
            return translated("StationNoSetting").arg(m_device->type(), alias);
        if (!m_model->isSet(row)) // what was never reported is not written
            return translated("StationNotReported").arg(alias);
        const std::optional<Variant> value = valueOfText(m_model->row(row), text);
        if (!value)
            return translated("StationBadValue").arg(alias, text);
        m_model->setEdited(row, *value);
    }
    // Checked after both layers are in, so an error brought by the reference counts too.
    return m_model->errors().any() ? m_model->errors().currentText() : QString();
}

void StationSession::write()
{
    const QString password = m_recipe.passwordOf(m_device->imei());
    // Given to the device before it is asked whether writing is locked.
    m_device->setUserPassword(password);
    if (m_device->isWriteLocked()) {
        fail(translated("StationWrongPassword"), false);
        return;
    }
    if (const QString error = takeRecipeValues(); !error.isEmpty()) {
        fail(error, false);
        return;
    }
    // The plan is made from the model's edits, so the recipe's values have to be in it already.
    const SettingsModel::ApplyPlan plan = m_model->applyPlan(m_device->type(), password);
    if (!plan.refusalKey.isEmpty()) {
        fail(translate(m_language, plan.refusalKey), false);
        return;
    }
    const QList<SettingChange> changes = SettingsJournal::pendingChanges(*m_model, m_language);
    m_row.changes.clear();
    for (const SettingChange &change : changes)
        m_row.changes.append(change.caption + QStringLiteral(": ") + change.before +
                             QStringLiteral(" → ") + change.after);
    // Emitted before the first line is sent, while the terminal still holds the old settings.
    Q_EMIT writing(m_heldImage, changes);
    // The tracker learns how many lines to expect, and the state becomes Writing, before anything
    // is sent; writeAnswered ignores answers in other states.
    m_write->begin(int(plan.lines.size()));
    setState(State::Writing);
    for (const QByteArray &line : plan.lines)
        m_device->send(line);
}

void StationSession::writeAnswered(bool saved)
{
    if (m_state != State::Writing)
        return;
    const SettingsWriteTracker::Answer answer = m_write->answer(saved, m_recipe.verify);
    // Answers come in for the separate lines; the session moves on with the last.
    if (!answer.last)
        return;
    Q_EMIT writeEnded(answer.taken);
    if (!answer.taken) {
        fail(translate(m_language, QStringLiteral("SR0")), true);
        return;
    }
    // Read at 1200 ms and answered at 3700 ms gives writeMs 2500; a read-back checked at 5000 ms
    // then gives verifyMs 1300.
    m_writtenAt = m_clock.elapsed();
    m_row.writeMs = m_writtenAt - m_readAt;
    // Entered before the read-back is requested, because takeSettingsBlock accepts a second block
    // in this state alone. Without verification this call ends the session and closes the port.
    setState(State::Written);
    if (answer.readBack)
        askSettings();
}
