#pragma once

#include "link/PortDiscovery.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>

class Device;

// Every port on which a supported device was seen during the run, and which of them is current.
// Entries are never removed: a vanished device's entry is kept, closed, and reused when its port
// returns. A device that is not current listens; the first to speak becomes current. Only the
// current device's chunks go on, by `received`.
class DeviceList : public QObject
{
    Q_OBJECT

public:
    explicit DeviceList(QObject *parent = nullptr);
    ~DeviceList() override;

    int count() const { return int(m_devices.size()); }
    Device *device(int index) const { return m_devices.value(index); }
    // The entries whose port is present.
    int presentCount() const;
    int indexOf(const QString &portName) const;
    int currentIndex() const { return m_current; }
    Device *current() const { return device(m_current); }

    // Takes the supported ports found now: new ones get an entry, missing ones are closed,
    // returning ones reopened. With one port present it becomes current, with none nothing is.
    void rescan(const QList<PortDescriptor> &ports);
    // Makes entry `index` the current device (-1: none): it alone stays open, and every
    // identity is forgotten until the devices tell it again.
    void setCurrent(int index);
    // While held, the ports are another's (a configuring station's): no device is current or
    // open, and none becomes so; released, the list takes the ports again at the next rescan.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }

Q_SIGNALS:
    void deviceAdded(Device *device, int index);
    // A rescan is complete: which entries are present may have changed.
    void presenceChanged();
    // The current device's port is gone.
    void currentLost();
    // Another device is becoming current (its identities are forgotten next): what it speaks is
    // not known yet.
    void switching(int index);
    // `setCurrent` ran (also when `index` equals `previous`).
    void currentSet(int index, int previous);
    // A chunk from the current device.
    void received(Device *device, QByteArrayView chunk);
    // An open port failed; the ports should be looked for again.
    void portFailed();

private:
    int add(const QString &portName);
    void deliver(Device *device, QByteArrayView chunk);

    QList<Device *> m_devices;
    int m_current = -1;
    bool m_held = false;
};
