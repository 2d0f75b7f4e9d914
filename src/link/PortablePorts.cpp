// Port discovery where no device events are to be had (and in the portable build on Linux):
// QSerialPortInfo lists the ports, and the port set is compared at an interval.
#include "link/SerialPortInfoEnumerator.h"

std::unique_ptr<PortEnumerator> createSystemPortEnumerator()
{
    return std::make_unique<SerialPortInfoEnumerator>();
}

DeviceMonitor *createDeviceMonitor(QObject *parent)
{
    Q_UNUSED(parent)
    return nullptr;
}
