/*
 * Owns the devices, opens and closes their ports and settles which one is current. rescan()
 * matches the ports found against the entries, and deliver() turns the first device to speak into
 * the current one. Both make their choice through setCurrent(), which resets the identities and
 * closes the other ports.
 */
#include "link/DeviceList.h"

#include "link/Device.h"
#include "link/SerialDriver.h"

DeviceList::DeviceList(QObject *parent)
    : QObject(parent)
{
}

// The devices close their ports before the list's signals go.
DeviceList::~DeviceList()
{
    // The entries are created without a QObject parent, so nothing else here frees them.
    qDeleteAll(m_devices);
}

// Ignores case, so "com3" finds "COM3"; -1 means no entry.
int DeviceList::indexOf(const QString &portName) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_devices[i]->portName().compare(portName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DeviceList::presentCount() const
{
    return int(std::count_if(m_devices.cbegin(), m_devices.cend(),
                             [](const Device *device) { return device->isPresent(); }));
}

int DeviceList::add(const QString &portName)
{
    const int index = count();
    auto *device = new Device(portName);
    m_devices.append(device);
    device->setPresent(true);
    // Set before the port opens, so the first bytes already have a receiver. The captured pointer
    // stays valid because entries live as long as the list.
    device->driver()->setReceiveHandler([this, device](SerialDriver *, const char *data, int size) {
        deliver(device, QByteArrayView(data, size));
    });
    // Queued, so a slot that rescans and closes ports runs after the failing driver has returned.
    connect(device->driver(), &SerialDriver::portFailed, this, &DeviceList::portFailed,
            Qt::QueuedConnection);
    device->driver()->open();
    Q_EMIT deviceAdded(device, index);
    return index;
}

void DeviceList::deliver(Device *device, QByteArrayView chunk)
{
    // Switching comes before the signal: it wipes the identities, and would otherwise erase what
    // this chunk tells.
    if (device != current())
        setCurrent(int(m_devices.indexOf(device)));
    Q_EMIT received(device, chunk);
}

void DeviceList::rescan(const QList<PortDescriptor> &ports)
{
    // Everything is marked absent first; what the loop below does not mark again has vanished.
    for (Device *device : std::as_const(m_devices))
        device->setPresent(false);
    for (const PortDescriptor &port : ports) {
        if (!isSupportedHardwareId(port.hardwareId))
            continue;
        const QString name = portNameFromFriendlyName(port.friendlyName);
        if (name.isEmpty())
            continue;
        int index = indexOf(name);
        if (index < 0)
            index = add(name);
        else
            m_devices[index]->setPresent(true);
        m_devices[index]->setUsbId(port.hardwareId);
    }
    for (Device *device : std::as_const(m_devices)) {
        if (!device->isPresent())
            device->driver()->close();
    }
    Q_EMIT presenceChanged();
    if (m_held)
        return;

    Device *present = current();
    if (present && !present->isPresent())
        Q_EMIT currentLost();
    if (present && present->isPresent()) {
        present->driver()->open();
    } else {
        // Without a present current device, every present port listens, so that any of them can
        // speak first.
        for (Device *device : std::as_const(m_devices)) {
            if (device->isPresent())
                device->driver()->open();
        }
    }

    if (presentCount() == 0) {
        setCurrent(-1);
    } else if (presentCount() == 1) {
        // Runs even when that entry is already current, so its identity is forgotten and awaited
        // anew. With two or more present, m_current is left alone until one speaks.
        for (int i = 0; i < count(); ++i) {
            if (m_devices[i]->isPresent())
                setCurrent(i);
        }
    }
}

void DeviceList::setHeld(bool held)
{
    m_held = held;
    // Passes the guard in setCurrent(), which stops only indexes from 0 up.
    if (held)
        setCurrent(-1);
}

void DeviceList::setCurrent(int index)
{
    if (m_held && index >= 0)
        return;
    const int previous = m_current;
    for (int i = 0; i < count(); ++i)
        m_devices[i]->setActive(i == index);
    if (index != previous) {
        // m_current changes only at the end, so current() is still the old device here and in
        // slots called meanwhile.
        if (Device *before = current())
            before->driver()->close();
        if (index >= 0)
            Q_EMIT switching(index);
    }
    // Also closes the ports that setActive() has just opened on the devices not chosen.
    for (int i = 0; i < count(); ++i) {
        Device *device = m_devices[i];
        if (i == index)
            device->driver()->open();
        else
            device->driver()->close();
        device->setName(QString());
        device->setType(QString());
        device->setImei(QString());
        device->setSoftwareVersion(QString());
    }
    m_current = index;
    Q_EMIT currentSet(index, previous);
}
