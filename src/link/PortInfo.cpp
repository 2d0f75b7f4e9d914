/*
 * Keeps the state of one port and turns each setter call into the signals that follow from it. The
 * effective type is not stored but worked out from the USB ID and the reported type, so setters
 * that can change it take DeviceVer() first and let NoticeTypeChange compare afterwards. Signals
 * to direct slots run inside the setter, which makes the order of assignments and emits matter.
 * Activation resets the operation and reopens the line through SetStoped, and outgoing strings
 * pass through a queue that InnerSend empties one at a time.
 */
#include "link/PortInfo.h"

#include "core/Trace.h"
#include "link/CommPortDriver.h"

namespace {
const QString ConsoleUsbId = QStringLiteral("VID_0483&PID_5742");
}

TPortInfo::TPortInfo(const QString &portName, QObject *parent)
    : QObject(parent)
    , FPortName(portName)
    , FCom(new TCommPortDriver(this))
{
    FCom->SetPort(portName);
}

TPortInfo::~TPortInfo() = default;

bool TPortInfo::IsConsoleType() const
{
    return FDevicePID_VID.contains(ConsoleUsbId);
}

QString TPortInfo::DeviceVer() const
{
    return IsConsoleType() ? QStringLiteral("1") : FDeviceVer;
}

bool TPortInfo::WriteLocked() const
{
    // The unknown state -1 does not lock by itself; differing passwords do, as the two defaults
    // differ until one is set.
    return FReadLocked == 1 || FDevicePassword != FUserPassword;
}

bool TPortInfo::ReadLocked() const
{
    // Other types stay readable even with a wrong password.
    return DeviceVer() == u"1" && WriteLocked();
}

bool TPortInfo::WaitInfo() const
{
    return FDeviceName.isEmpty() || FDeviceVer.isEmpty() || FDeviceSOFT.isEmpty() || FWaitInfo;
}

void TPortInfo::NoticeTypeChange(const QString &before)
{
    // Only the step to "1" counts, so setting the same type again does not repeat the notice.
    if (before != u"1" && DeviceVer() == u"1")
        Q_EMIT notice(0, QStringLiteral("mes_firmwareold"));
}

void TPortInfo::TraceIdentity() const
{
    Trace::write({{QStringLiteral("t"), QStringLiteral("device")},
                  {QStringLiteral("port"), FPortName},
                  {QStringLiteral("name"), FDeviceName},
                  {QStringLiteral("type"), FDeviceVer},
                  {QStringLiteral("soft"), FDeviceSOFT},
                  {QStringLiteral("imei"), FDeviceIMEI}});
}

void TPortInfo::SetDeviceName(const QString &value)
{
    const bool differs = value != FDeviceName;
    const QString before = DeviceVer();
    if (differs) {
        if (!IsConsoleType()) {
            SetReadLocked(false);
        } else {
            FDeviceVer = QStringLiteral("1");
            // Unknown rather than 0, so that a later SetReadLocked(false) still sees a change and
            // asks for missing settings.
            FReadLocked = -1;
            Q_EMIT settingsTypeChanged(QStringLiteral("1"));
        }
    }
    // Stored after the signals above, whose direct slots still read the old name.
    FDeviceName = value;
    Q_EMIT changed();
    NoticeTypeChange(before);
    if (differs) {
        TraceIdentity();
        Q_EMIT identityChanged();
        Q_EMIT nameChanged();
    }
}

void TPortInfo::SetDeviceVer(const QString &value)
{
    const QString before = DeviceVer();
    // An empty type is announced even if it was empty before, and before the field is overwritten.
    if (value.isEmpty())
        Q_EMIT settingsTypeChanged(QString());
    const bool differs = value != FDeviceVer;
    FDeviceVer = value;
    Q_EMIT changed();
    NoticeTypeChange(before);
    if (differs) {
        TraceIdentity();
        Q_EMIT settingsTypeChanged(value);
        Q_EMIT commandsChanged();
        Q_EMIT identityChanged();
    }
}

void TPortInfo::SetDeviceIMEI(const QString &value)
{
    // The IMEI ends the wait that SetActive began, even when its value is unchanged.
    FWaitInfo = false;
    const bool differs = value != FDeviceIMEI;
    FDeviceIMEI = value;
    if (differs) {
        TraceIdentity();
        Q_EMIT identityChanged();
    }
}

void TPortInfo::SetDeviceSOFT(const QString &value)
{
    const bool differs = value != FDeviceSOFT;
    FDeviceSOFT = value;
    if (differs) {
        TraceIdentity();
        Q_EMIT identityChanged();
    }
}

void TPortInfo::SetDevicePID_VID(const QString &value)
{
    const QString before = DeviceVer();
    FDevicePID_VID = value;
    Q_EMIT changed();
    NoticeTypeChange(before);
}

void TPortInfo::SetHaveSettings(bool value)
{
    // Must come before SetReadLocked, which asks for the settings only while this flag is false.
    FHaveSettings = value;
    SetReadLocked(false);
    Q_EMIT haveSettingsChanged(value);
}

void TPortInfo::SetReadLocked(bool value)
{
    if (value) {
        FReadLocked = 1;
        return;
    }
    const int before = FReadLocked;
    FReadLocked = 0;
    // Asks only when leaving 1 or -1; clearing a lock that is already 0 emits nothing.
    if (before != 0 && !FHaveSettings)
        Q_EMIT settingsWanted();
}

void TPortInfo::SetDevicePassword(const QString &value)
{
    FDevicePassword = value;
    SetReadLocked(false);
    Q_EMIT devicePasswordChanged();
}

void TPortInfo::SetActive(bool value)
{
    // Skipped only when an active port is activated again, so that its running operation and
    // connection are left alone.
    if (!(FActive && value)) {
        SetOperation(0);
        FWaitInfo = true;
        SetStoped(false);
        FActiveTime = DateTimeNow();
    }
    FActive = value;
    Q_EMIT commandsChanged();
    Q_EMIT changed();
}

void TPortInfo::SetSelected(bool value)
{
    FSelected = value;
    Q_EMIT changed();
}

void TPortInfo::SetStoped(bool value)
{
    FStoped = value;
    if (value)
        FCom->Disconnect();
    else
        FCom->Connect();
    Q_EMIT changed();
}

void TPortInfo::SetOperation(quint8 value)
{
    // A start is only requested here, and FOperation keeps its value.
    if (value != 0) {
        Q_EMIT operationRequested(value);
        return;
    }
    FOperation = 0;
    Q_EMIT operationStopped();
}

void TPortInfo::SendAnsiString(const QByteArray &aString)
{
    FLetters.append(aString);
    // Writes the head of the queue, which is an older string if a hub's pending reply has held
    // some back.
    InnerSend();
}

void TPortInfo::InnerSend()
{
    if (FLetters.isEmpty())
        return;
    // A hub answers every request before it takes the next one.
    if (DeviceVer() == u"250" && m_replyPending && m_replyPending())
        return;
    const QByteArray bytes = FLetters.takeFirst();
    if (!FCom->SendString(bytes))
        return;
    Trace::write({{QStringLiteral("t"), QStringLiteral("sent")},
                  {QStringLiteral("port"), FPortName},
                  {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex().toUpper())}});
    Q_EMIT sent(bytes);
}
