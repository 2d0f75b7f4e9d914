/*
 * Keeps what is known of one device and decides what is written to it. Routed values enter through
 * takeIdentity(), which picks a setter; the setters store the value, trace the identity when it
 * differs and emit signals for the rest of the program. The effective type depends on both the USB
 * id and the reported type, so setters that may change it note type() first and compare
 * afterwards. Outgoing bytes pass through one queue, from which sendNext() writes a single string
 * per call.
 */
#include "link/Device.h"

#include "core/Trace.h"
#include "link/SerialDriver.h"

#include <array>
#include <utility>

namespace {
const QString ConsoleUsbId = QStringLiteral("VID_0483&PID_5742");
}

// Only names the port; opening it is left to setPaused() or to the owner of the device.
Device::Device(const QString &portName, QObject *parent)
    : QObject(parent)
    , m_driver(new SerialDriver(this))
    , m_portName(portName)
{
    m_driver->setPortName(portName);
}

Device::~Device() = default;

bool Device::takeIdentity(const QString &element, const Variant &value)
{
    // Every routed value passes here: the name is looked at before the value is read.
    static const std::array<std::pair<QStringView, void (Device::*)(const QString &)>, 4> fields{
        {{u"_DeviceID", &Device::setName},
         {u"_DeviceType", &Device::setType},
         {u"_SoftVersion", &Device::setSoftwareVersion},
         {u"_DeviceIMEI", &Device::setImei}}};
    for (const auto &[name, set] : fields) {
        // The cheap length test rejects most names before the case-insensitive comparison;
        // "_deviceid" still matches.
        if (element.size() == name.size() && element.compare(name, Qt::CaseInsensitive) == 0) {
            (this->*set)(value.toString());
            return true;
        }
    }
    return false;
}

bool Device::isConsole() const
{
    return m_usbId.contains(ConsoleUsbId);
}

// Walks the name backwards two characters at a time: "563412EEFFC0" starts at position 10 with
// "C0" and ends at 0 with "56". An empty name gives an empty address.
QString Device::hubAddress() const
{
    if (!isHub())
        return QString();
    QStringList bytes;
    for (qsizetype at = m_name.size() - 2; at >= 0; at -= 2)
        bytes.append(m_name.mid(at, 2));
    return bytes.join(u' ');
}

// The USB id outranks the report: a console stays type "1" whatever type it sends.
QString Device::type() const
{
    return isConsole() ? ConsoleType.toString() : m_reportedType;
}

bool Device::isWriteLocked() const
{
    // An unknown lock state (-1) does not lock by itself. The default passwords differ, so a new
    // device counts as locked until they match.
    return m_readLock == 1 || m_devicePassword != m_userPassword;
}

bool Device::isReadLocked() const
{
    return type() == ConsoleType && isWriteLocked();
}

bool Device::awaitsIdentity() const
{
    // m_identityWanted is raised by setActive() and lowered by setImei(), so an IMEI that arrives
    // empty still counts as an answer.
    return m_name.isEmpty() || m_reportedType.isEmpty() || m_softwareVersion.isEmpty() ||
           m_identityWanted;
}

// Fires only on the step into ConsoleType, so `before` must be read ahead of the change: from
// "250" to "1" gives the notice, from "1" to "1" nothing.
void Device::noticeTypeChange(const QString &before)
{
    if (before != ConsoleType && type() == ConsoleType)
        Q_EMIT notice(HintKind::Alarm, QStringLiteral("mes_firmwareold"));
}

// Traces the reported type, not the effective one from type().
void Device::traceIdentity() const
{
    Trace::write({{QStringLiteral("t"), QStringLiteral("device")},
                  {QStringLiteral("port"), m_portName},
                  {QStringLiteral("name"), m_name},
                  {QStringLiteral("type"), m_reportedType},
                  {QStringLiteral("soft"), m_softwareVersion},
                  {QStringLiteral("imei"), m_imei}});
}

// A different name is treated as a different device: the offered password is forgotten, and the
// lock state becomes open, or unknown for a console. These signals go out while m_name still holds
// the old name.
void Device::setName(const QString &value)
{
    const bool differs = value != m_name;
    const QString before = type();
    if (differs) {
        m_passwordOffered.clear();
        if (!isConsole()) {
            setReadLocked(false);
        } else {
            m_reportedType = ConsoleType.toString();
            m_readLock = -1;
            Q_EMIT settingsTypeChanged(m_reportedType);
        }
    }
    m_name = value;
    if (differs)
        Q_EMIT changed();
    noticeTypeChange(before);
    if (differs) {
        traceIdentity();
        Q_EMIT identityChanged();
        Q_EMIT nameChanged();
    }
}

void Device::setType(const QString &value)
{
    const QString before = type();
    // Sent even when the type was already empty, and before the new value is stored.
    if (value.isEmpty())
        Q_EMIT settingsTypeChanged(QString());
    const bool differs = value != m_reportedType;
    m_reportedType = value;
    if (differs)
        Q_EMIT changed();
    noticeTypeChange(before);
    if (differs) {
        traceIdentity();
        Q_EMIT settingsTypeChanged(value);
        Q_EMIT commandsChanged();
        Q_EMIT identityChanged();
    }
}

void Device::setImei(const QString &value)
{
    m_identityWanted = false;
    const bool differs = value != m_imei;
    m_imei = value;
    if (differs) {
        traceIdentity();
        Q_EMIT identityChanged();
    }
}

void Device::setSoftwareVersion(const QString &value)
{
    const bool differs = value != m_softwareVersion;
    m_softwareVersion = value;
    if (differs) {
        traceIdentity();
        Q_EMIT identityChanged();
    }
}

void Device::setUsbId(const QString &value)
{
    const QString before = type();
    m_usbId = value;
    Q_EMIT changed();
    noticeTypeChange(before);
}

void Device::setHasSettings(bool value)
{
    m_hasSettings = value;
    // Must follow the assignment above: with settings already held, unlocking does not ask for
    // them again.
    setReadLocked(false);
    Q_EMIT haveSettingsChanged(value);
}

void Device::offerPassword(const QString &password)
{
    // The same password is not repeated until setReadLocked(), setDevicePassword() or a new name
    // clears the record. With nothing outstanding, an empty password matches the cleared record
    // and is not sent.
    if (password == m_passwordOffered)
        return;
    m_passwordOffered = password;
    send(toAnsi(password + QStringLiteral("\r\n")));
}

void Device::setReadLocked(bool value)
{
    m_passwordOffered.clear(); // the console answered

    if (value) {
        m_readLock = 1;
        return;
    }
    const int before = m_readLock;
    m_readLock = 0;
    // Leaving "refused" or "unknown" asks for the settings; a device that was already unlocked
    // stays quiet.
    if (before != 0 && !m_hasSettings)
        Q_EMIT settingsWanted();
}

void Device::setDevicePassword(const QString &value)
{
    m_passwordOffered.clear();
    m_devicePassword = value;
    setReadLocked(false);
    Q_EMIT devicePasswordChanged();
}

void Device::setActive(bool value)
{
    // Skipped only when an active device stays active. Deactivating runs it too, and
    // setPaused(false) opens the port, so the caller has to close it afterwards, as
    // DeviceList::setCurrent() does.
    if (!(m_active && value)) {
        setOperation(0);
        m_identityWanted = true;
        setPaused(false);
        m_activeSince = timestampNow();
    }
    m_active = value;
    Q_EMIT commandsChanged();
    Q_EMIT changed();
}

void Device::setHighlighted(bool value)
{
    m_highlighted = value;
    Q_EMIT changed();
}

void Device::setPaused(bool value)
{
    m_paused = value;
    if (value)
        m_driver->close();
    else
        m_driver->open();
    Q_EMIT changed();
}

void Device::setOperation(quint8 value)
{
    // Starting is only a request: m_runningOperation stays as it is until setRunningOperation() is
    // called.
    if (value != 0) {
        Q_EMIT operationRequested(value);
        return;
    }
    m_runningOperation = 0;
    Q_EMIT operationStopped();
}

void Device::send(const QByteArray &aString)
{
    // A hub that repeats a reply would have the requests it leads to queued again each time,
    // while it takes one at a time: a request already waiting is not queued twice.
    if (!isHub() || !m_queue.contains(aString))
        m_queue.append(aString);
    // Writes the head of the queue, which need not be the string just added.
    sendNext();
}

void Device::sendNext()
{
    if (m_queue.isEmpty())
        return;
    // A hub answers every request before it takes the next one.
    if (isHub() && m_replyPending && m_replyPending())
        return;
    // Taken off before the write, so a string the driver fails to write is not tried again and no
    // `sent` follows.
    const QByteArray bytes = m_queue.takeFirst();
    if (!m_driver->write(bytes))
        return;
    Trace::write({{QStringLiteral("t"), QStringLiteral("sent")},
                  {QStringLiteral("port"), m_portName},
                  {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex().toUpper())},
                  {QStringLiteral("ts"), Trace::elapsedMs()}});
    Q_EMIT sent(bytes);
}
