/*
 * Derives one state from the current device, the pipeline's protocol version, a replay and a
 * remembered loss, and writes it to a label. Signals from the device list, the device, the
 * pipeline and the replay lead to update(), which recomputes the state from scratch except that
 * Unrecognised persists while detection goes on. A single-shot timer runs during recognition and
 * is what turns Recognising into Unrecognised.
 */
#include "shell/ConnectionStatus.h"

#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "protocol/ReceivePipeline.h"
#include "protocol/Replay.h"

#include <QLabel>
#include <QTimer>

ConnectionStatus::ConnectionStatus(DeviceList &devices, ReceivePipeline &pipeline, QLabel *label)
    : QObject(label)
    , m_devices(devices)
    , m_pipeline(pipeline)
    , m_label(label)
    , m_recognition(new QTimer(this))
{
    m_recognition->setSingleShot(true);
    m_recognition->setInterval(RecognitionTimeoutMs);
    connect(m_recognition, &QTimer::timeout, this, [this] {
        // Only a device that said something is unrecognised; a silent one is just detecting,
        // and the console type talks plain text to the terminal.
        const ReceiveState &receive = m_pipeline.state();
        // Everything is checked again when the timer fires. With detectionStart at 4, a size of 4
        // means nothing has come since and the state stays Recognising; a fifth chunk makes the
        // device unrecognised. After a silent time-out the next update() starts the wait afresh.
        const Device *device = m_devices.current();
        if (device && !device->isConsole() && m_pipeline.version() == Detecting &&
            receive.rawChunks.size() > receive.detectionStart) {
            m_state = Unrecognised;
            m_label->setText(text());
            Q_EMIT unrecognised();
        }
    });
    // The loss is noted before update(), which could otherwise not tell a lost device from none
    // chosen.
    connect(&m_devices, &DeviceList::currentLost, this, [this] {
        m_lost = true;
        Q_EMIT valuesStale();
        update();
    });
    connect(&m_devices, &DeviceList::currentSet, this, [this](int index) {
        // After a loss the bar goes on saying so until another device is chosen.
        if (index >= 0)
            m_lost = false;
        // follow() goes first because it sets the port name that update() puts in the label.
        follow(m_devices.current());
        update();
    });
    connect(&m_devices, &DeviceList::presenceChanged, this, &ConnectionStatus::update);
    connect(&m_pipeline, &ReceivePipeline::versionChanged, this, &ConnectionStatus::update);
    connect(&m_pipeline, &ReceivePipeline::elected, this, &ConnectionStatus::update);
    update();
}

void ConnectionStatus::follow(Device *device)
{
    // Dropping the old connections also keeps a device that is chosen twice from being connected
    // twice. The QPointer is null if the old device has been destroyed.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = device;
    if (!device)
        return; // the port of a lost device stays named
    m_port = device->portName();
    connect(device, &Device::changed, this, [this, device] {
        // Compared before update(), which sets m_state to Paused itself; asked afterwards it would
        // never be true. Further changes during the same pause do not emit valuesStale again.
        const bool pausedNow = device->isPaused() && m_state != Paused;
        update();
        if (pausedNow)
            Q_EMIT valuesStale();
    });
}

void ConnectionStatus::followReplay(const Replay &replay, const QString &fileName)
{
    m_port = fileName;
    m_replay = ReplayRunning;
    connect(&replay, &Replay::finished, this, [this] {
        m_replay = ReplayDone;
        update();
    });
    update();
}

void ConnectionStatus::setLanguage(int language)
{
    m_language = language;
    m_label->setText(text());
}

void ConnectionStatus::update()
{
    const Device *device = m_devices.current();
    const State before = m_state;
    // A chosen device takes precedence over a replay, and a replay over a remembered loss.
    if (!device && m_replay != NoReplay)
        m_state = m_replay == ReplayRunning ? Replaying : ReplayEnded;
    else if (!device)
        m_state = m_lost ? Lost : NoDevice;
    else if (device->isPaused())
        m_state = Paused;
    else if (m_pipeline.version() == Detecting)
        m_state = before == Unrecognised ? Unrecognised : Recognising;
    else
        m_state = Connected;
    // A running timer is left alone, so frequent updates cannot put off the time-out. Leaving
    // Recognising stops it, and the next recognition gets its full time.
    if (m_state == Recognising && !m_recognition->isActive())
        m_recognition->start();
    else if (m_state != Recognising)
        m_recognition->stop();
    m_label->setText(text());
}

QString ConnectionStatus::text() const
{
    if (m_state == NoDevice)
        return QString();
    // Indexed by State, so the order must follow the enum; the empty first entry stands for
    // NoDevice, which has returned above.
    static const char *const keys[] = {
        "",          "StateDetecting", "StateUnrecognised", "StateConnected", "StatePaused",
        "StateLost", "StateReplay",    "StateReplayEnded"};
    // "/dev/ttyUSB0" is shown as "ttyUSB0"; other names stay whole.
    QString port = m_port;
    if (port.startsWith(QStringLiteral("/dev/")))
        port.remove(0, 5);
    QStringList parts{port};
    const ProtocolVersion version = m_pipeline.version();
    // The comparison with Replaying relies on the two replay states being last in the enum.
    // Generation1 is shown as 1, and the later ones count up from it.
    if ((m_state == Connected || m_state >= Replaying) && version >= Generation1 &&
        version <= Generation3)
        parts.append(translate(m_language, QStringLiteral("StateGeneration"))
                         .arg(int(version) - int(Generation1) + 1));
    parts.append(translate(m_language, QString::fromLatin1(keys[m_state])));
    return parts.join(QStringLiteral(" · "));
}
