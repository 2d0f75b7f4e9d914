#pragma once

#include "core/Common.h"
#include "core/HintKind.h"
#include "core/Variant.h"

#include <QByteArrayList>
#include <QObject>

#include <array>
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

    // The device's storage pointers as its RW and FS records report them. The block store's
    // own first block, written blocks and size are kept apart (the file store's records also
    // move writePointer and storeSize): they are the geometry of a memory download.
    struct MemoryGeometry
    {
        std::array<qint32, 4> sendPointers{}; // servers 1 to 4
        qint32 writePointer = 0;
        qint32 storeSize = 0;
        qint32 firstBlock = 0;
        qint32 blocksWritten = 0;
        qint32 blockCount = 0;
    };

    // The effective types the program tells apart: the console and the BLE sensor hub.
    static constexpr QStringView ConsoleType = u"1";
    static constexpr QStringView HubType = u"250";

    QString portName() const { return m_portName; }
    QString name() const { return m_name; }
    // The effective type: ConsoleType for the console-type USB device, else the reported type.
    QString type() const;
    // The type as the device reported it.
    QString reportedType() const { return m_reportedType; }
    // Takes a reported type without the signals setType() sends: a type known beforehand.
    void setReportedType(const QString &value) { m_reportedType = value; }
    QString imei() const { return m_imei; }
    QString softwareVersion() const { return m_softwareVersion; }
    QString usbId() const { return m_usbId; }
    bool isConsole() const;
    // The BLE sensor hub.
    bool isHub() const { return type() == HubType; }
    // A hub's name is its BLE address byte by byte as it sends them; this is the address as it
    // is printed and as its settings show it, last byte first ("C0 FF EE 12 34 56"). Empty for
    // any other device.
    QString hubAddress() const;
    bool hasSettings() const { return m_hasSettings; }
    bool isWriteLocked() const;
    bool isReadLocked() const;
    // 0 unlocked, 1 refused by the device, -1 not yet known.
    int readLockState() const { return m_readLock; }
    void setReadLockState(int value) { m_readLock = value; }
    QString devicePassword() const { return m_devicePassword; }
    QString userPassword() const { return m_userPassword; }
    // Whether the port is among those found now.
    bool isPresent() const { return m_present; }
    void setPresent(bool value) { m_present = value; }
    bool isActive() const { return m_active; }
    bool isHighlighted() const { return m_highlighted; }
    bool isPaused() const { return m_paused; }
    // The operation running (NoOperation for none).
    quint8 operation() const { return m_runningOperation; }
    // Marks an operation as started or ended; setOperation() only asks for one.
    void setRunningOperation(quint8 value) { m_runningOperation = value; }
    // Identity still expected.
    bool awaitsIdentity() const;
    // When setActive() last did more than keep the device active: the probe counts from there.
    Timestamp activeSince() const { return m_activeSince; }
    // When the tile last asked for the type.
    Timestamp typeAskedAt() const { return m_typeAskedAt; }
    void setTypeAskedAt(Timestamp value) { m_typeAskedAt = value; }
    MemoryGeometry memoryGeometry() const { return m_memory; }
    void setMemoryGeometry(const MemoryGeometry &value) { m_memory = value; }
    SerialDriver *driver() const { return m_driver; }
    // What waits to be written, head first.
    const QByteArrayList &queue() const { return m_queue; }
    void clearQueue() { m_queue.clear(); }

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
    // Shows the firmware notice when the effective type has just become ConsoleType.
    void noticeTypeChange(const QString &before);

    Timestamp m_activeSince = 0;
    bool m_identityWanted = false;
    QString m_reportedType;
    int m_readLock = 0; // as readLockState()
    bool m_present = false;
    SerialDriver *m_driver = nullptr;
    quint8 m_runningOperation = NoOperation;
    MemoryGeometry m_memory;
    QByteArrayList m_queue;
    Timestamp m_typeAskedAt = 0;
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
