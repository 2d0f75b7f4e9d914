#pragma once

#include "core/Common.h"
#include "core/HintKind.h"
#include "core/Variant.h"

#include <QByteArrayList>
#include <QObject>

#include <functional>

class SerialDriver;

// One port on which a supported device was seen during the run: its serial driver, the
// device's identity and password state and its send queue. What follows from a change (the
// settings page, the command menu, the caption) the rest of the program learns by the signals.
class Device : public QObject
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

    explicit Device(const QString &portName, QObject *parent = nullptr);
    ~Device() override;

    Timestamp activeSince = 0;
    bool identityWanted = false;
    QString subType;
    QString ownerId;
    QString reportedType;
    int readLock = 0; // 0 unlocked, 1 refused by the device, -1 not yet known
    bool present = false;
    SerialDriver *driver = nullptr;
    quint8 runningOperation = 0;
    qint32 memoryWrite = 0;
    qint32 memorySend1 = 0;
    qint32 memorySend2 = 0;
    qint32 memorySend3 = 0;
    qint32 memorySend4 = 0;
    qint32 memoryCount = 0;
    qint32 memoryOffset = 0;
    // Written blocks and size of the block store alone (the file store's records also write
    // memoryWrite and memoryCount): the geometry of a memory download.
    qint32 blockWrite = 0;
    qint32 blockCount = 0;
    QByteArrayList queue;
    Timestamp typeAskedAt = 0; // when the tile last asked for the type

    QString portName() const { return m_portName; }
    QString name() const { return m_name; }
    // The effective type: "1" for the console-type USB device, else the reported type.
    QString type() const;
    QString imei() const { return m_imei; }
    QString softwareVersion() const { return m_softwareVersion; }
    QString usbId() const { return m_usbId; }
    bool isConsole() const;
    // The BLE sensor hub (type 250).
    bool isHub() const { return type() == u"250"; }
    // A hub's name is its BLE address byte by byte as it sends them; this is the address as it
    // is printed and as its settings show it, last byte first ("C0 FF EE 12 34 56"). Empty for
    // any other device.
    QString hubAddress() const;
    bool hasSettings() const { return m_hasSettings; }
    bool isWriteLocked() const;
    bool isReadLocked() const;
    QString devicePassword() const { return m_devicePassword; }
    QString userPassword() const { return m_userPassword; }
    bool isPresent() const { return present; }
    bool isActive() const { return m_active; }
    bool isHighlighted() const { return m_highlighted; }
    bool isPaused() const { return m_paused; }
    quint8 operation() const { return runningOperation; }
    // Identity still expected.
    bool awaitsIdentity() const;

    // Takes a routed value that tells the device's identity (its name, type, software version or
    // IMEI, by the element it goes to); false for any other.
    bool takeIdentity(const QString &element, const Variant &value);
    void setName(const QString &value);
    void setType(const QString &value);
    void setImei(const QString &value);
    void setSoftwareVersion(const QString &value);
    void setUsbId(const QString &value);
    void setHasSettings(bool value);
    void setReadLocked(bool value);
    void setDevicePassword(const QString &value);
    void setUserPassword(const QString &value) { m_userPassword = value; }
    void setActive(bool value);
    void setHighlighted(bool value);
    void setPaused(bool value);
    // 1 to 3 starts that operation (the window may ask for a file first); 0 ends the one running.
    void setOperation(quint8 value);

    // Gives a console the password line, unless that password went out and awaits its answer.
    void offerPassword(const QString &password);

    // Queues bytes for the device and writes the head of the queue.
    void send(const QByteArray &aString);
    // Writes at most one queued string, unless a type-250 hub still owes a reply.
    void sendNext();
    // Tells whether the last request written is still unanswered; a hub waits for the answer.
    void setReplyPending(std::function<bool()> pending) { m_replyPending = std::move(pending); }

Q_SIGNALS:
    // A hint for the user, by its text key (kind as for every hint).
    void notice(HintKind kind, const QString &key);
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
    void traceIdentity() const;
    // Shows the firmware notice when the effective type has just become "1".
    void noticeTypeChange(const QString &before);

    QString m_portName;
    QString m_name;
    QString m_imei;
    QString m_softwareVersion;
    QString m_usbId;
    bool m_hasSettings = false;
    QString m_devicePassword = QStringLiteral("\r\n\r\n\r\n");
    QString m_userPassword = QStringLiteral("470913");
    bool m_active = false;
    bool m_highlighted = false;
    bool m_paused = false;
    QString m_passwordOffered; // went out and awaits the console's answer
    std::function<bool()> m_replyPending;
};
