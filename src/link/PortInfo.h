#pragma once

#include "core/MyTypes.h"

#include <QByteArrayList>
#include <QObject>

#include <functional>

class TCommPortDriver;

// One port on which a supported device was seen during the run: its serial driver, the
// device's identity and password state and its send queue. What follows from a change (the
// settings page, the command menu, the caption) the rest of the program learns by the signals.
class TPortInfo : public QObject
{
    Q_OBJECT

public:
    // The long operations a device can run.
    enum Operation : quint8
    {
        NoOperation = 0,
        FirmwareUpload = 1,
        RecordedMemory = 2, // the download of the recorded blocks
        WholeMemory = 3,
    };

    explicit TPortInfo(const QString &portName, QObject *parent = nullptr);
    ~TPortInfo() override;

    TDateTime FActiveTime = 0;
    bool FWaitInfo = false;
    QString FDeviceSubType;
    QString FDeviceOwnerId;
    QString FPortName;
    QString FDeviceName;
    QString FDeviceVer;
    QString FDeviceIMEI;
    QString FDeviceSOFT;
    QString FDevicePID_VID;
    bool FHaveSettings = false;
    int FReadLocked = 0; // 0 unlocked, 1 refused by the device, -1 not yet known
    QString FDevicePassword = QStringLiteral("\r\n\r\n\r\n");
    QString FUserPassword = QStringLiteral("470913");
    bool FExist = false;
    TCommPortDriver *FCom = nullptr;
    bool FActive = false;
    bool FSelected = false;
    bool FStoped = false;
    quint8 FOperation = 0;
    qint32 FMemoryWrite = 0;
    qint32 FMemorySend1 = 0;
    qint32 FMemorySend2 = 0;
    qint32 FMemorySend3 = 0;
    qint32 FMemorySend4 = 0;
    qint32 FMemoryCount = 0;
    qint32 FMemoryOffset = 0;
    // Written blocks and size of the block store alone (the file store's records also write
    // FMemoryWrite and FMemoryCount): the geometry of a memory download.
    qint32 FBlockWrite = 0;
    qint32 FBlockCount = 0;
    QByteArrayList FLetters;
    TDateTime FTypeInfoAsked = 0; // when the tile last asked for the type

    QString PortName() const { return FPortName; }
    QString DeviceName() const { return FDeviceName; }
    // The effective type: "1" for the console-type USB device, else the reported type.
    QString DeviceVer() const;
    QString DeviceIMEI() const { return FDeviceIMEI; }
    QString DeviceSOFT() const { return FDeviceSOFT; }
    QString DevicePID_VID() const { return FDevicePID_VID; }
    bool IsConsoleType() const;
    bool HaveSettings() const { return FHaveSettings; }
    bool WriteLocked() const;
    bool ReadLocked() const;
    QString DevicePassword() const { return FDevicePassword; }
    QString UserPassword() const { return FUserPassword; }
    bool Exist() const { return FExist; }
    bool Active() const { return FActive; }
    bool Selected() const { return FSelected; }
    bool Stoped() const { return FStoped; }
    quint8 Operation() const { return FOperation; }
    // Identity still expected.
    bool WaitInfo() const;

    void SetDeviceName(const QString &value);
    void SetDeviceVer(const QString &value);
    void SetDeviceIMEI(const QString &value);
    void SetDeviceSOFT(const QString &value);
    void SetDevicePID_VID(const QString &value);
    void SetHaveSettings(bool value);
    void SetReadLocked(bool value);
    void SetDevicePassword(const QString &value);
    void SetUserPassword(const QString &value) { FUserPassword = value; }
    void SetActive(bool value);
    void SetSelected(bool value);
    void SetStoped(bool value);
    // 1 to 3 starts that operation (the window may ask for a file first); 0 ends the one running.
    void SetOperation(quint8 value);

    // Queues bytes for the device and writes the head of the queue.
    void SendAnsiString(const QByteArray &aString);
    // Writes at most one queued string, unless a type-250 hub still owes a reply.
    void InnerSend();
    // Tells whether the last request written is still unanswered; a hub waits for the answer.
    void SetReplyPending(std::function<bool()> pending) { m_replyPending = std::move(pending); }

Q_SIGNALS:
    // A hint for the user, by its text key (kind as for every hint).
    void notice(int kind, const QString &key);
    // The settings page must follow another device type (empty: none).
    void settingsTypeChanged(const QString &type);
    // The commands on offer may differ.
    void commandsChanged();
    void nameChanged();
    // A part of the identity the update server is told about changed.
    void identityChanged();
    void haveSettingsChanged(bool haveSettings);
    // The device took a password: its settings should be asked for again.
    void settingsWanted();
    void devicePasswordChanged();
    // A long operation (1 firmware upload, 2 and 3 memory downloads) is asked for; or whatever
    // runs has ended and writes nothing more.
    void operationRequested(int operation);
    void operationStopped();
    // Bytes written to the port.
    void sent(const QByteArray &bytes);
    // Anything a tile shows changed.
    void changed();

private:
    // Reports the identity to the trace stream whenever a part of it changes.
    void TraceIdentity() const;
    // Shows the firmware notice when the effective type has just become "1".
    void NoticeTypeChange(const QString &before);

    std::function<bool()> m_replyPending;
};
