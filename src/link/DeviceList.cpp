#include "link/DeviceList.h"

#include "link/CommPortDriver.h"
#include "link/PortInfo.h"

DeviceList::DeviceList(QObject *parent)
    : QObject(parent)
{
}

// The devices close their ports before the list's signals go.
DeviceList::~DeviceList()
{
    qDeleteAll(m_devices);
}

int DeviceList::indexOf(const QString &portName) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_devices[i]->PortName().compare(portName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DeviceList::presentCount() const
{
    return int(std::count_if(m_devices.cbegin(), m_devices.cend(),
                             [](const TPortInfo *device) { return device->Exist(); }));
}

int DeviceList::add(const QString &portName)
{
    const int index = count();
    auto *device = new TPortInfo(portName);
    m_devices.append(device);
    device->FExist = true;
    device->FCom->SetOnReceiveData([this, device](TCommPortDriver *, const char *data, int size) {
        deliver(device, QByteArrayView(data, size));
    });
    connect(device->FCom, &TCommPortDriver::PortFailed, this, &DeviceList::portFailed,
            Qt::QueuedConnection);
    device->FCom->Connect();
    Q_EMIT deviceAdded(device, index);
    return index;
}

void DeviceList::deliver(TPortInfo *device, QByteArrayView chunk)
{
    if (device != current())
        setCurrent(int(m_devices.indexOf(device)));
    Q_EMIT received(device, chunk);
}

void DeviceList::rescan(const QList<TPortDescriptor> &ports)
{
    for (TPortInfo *device : std::as_const(m_devices))
        device->FExist = false;
    for (const TPortDescriptor &port : ports) {
        if (!IsSupportedHardwareId(port.HardwareId))
            continue;
        const QString name = PortNameFromFriendlyName(port.FriendlyName);
        if (name.isEmpty())
            continue;
        int index = indexOf(name);
        if (index < 0)
            index = add(name);
        else
            m_devices[index]->FExist = true;
        m_devices[index]->SetDevicePID_VID(port.HardwareId);
    }
    for (TPortInfo *device : std::as_const(m_devices)) {
        if (!device->Exist())
            device->FCom->Disconnect();
    }
    Q_EMIT presenceChanged();

    TPortInfo *present = current();
    if (present && !present->Exist())
        Q_EMIT currentLost();
    if (present && present->Exist()) {
        present->FCom->Connect();
    } else {
        for (TPortInfo *device : std::as_const(m_devices)) {
            if (device->Exist())
                device->FCom->Connect();
        }
    }

    if (presentCount() == 0) {
        setCurrent(-1);
    } else if (presentCount() == 1) {
        for (int i = 0; i < count(); ++i) {
            if (m_devices[i]->Exist())
                setCurrent(i);
        }
    }
}

void DeviceList::setCurrent(int index)
{
    const int previous = m_current;
    for (int i = 0; i < count(); ++i)
        m_devices[i]->SetActive(i == index);
    if (index != previous) {
        if (TPortInfo *before = current())
            before->FCom->Disconnect();
        if (index >= 0)
            Q_EMIT switching(index);
    }
    for (int i = 0; i < count(); ++i) {
        TPortInfo *device = m_devices[i];
        if (i == index)
            device->FCom->Connect();
        else
            device->FCom->Disconnect();
        device->SetDeviceName(QString());
        device->SetDeviceVer(QString());
        device->SetDeviceIMEI(QString());
        device->SetDeviceSOFT(QString());
    }
    m_current = index;
    Q_EMIT currentSet(index, previous);
}
