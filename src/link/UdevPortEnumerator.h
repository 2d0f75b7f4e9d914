#pragma once

#include "link/PortDiscovery.h"

// Every tty with a USB ancestor, through libudev.
class UdevPortEnumerator : public PortEnumerator
{
public:
    QList<PortDescriptor> enumerate() override;
};

// Watches udev for tty devices coming and going and reports it as a change of device nodes.
class UdevMonitor : public DeviceMonitor
{
    Q_OBJECT

public:
    explicit UdevMonitor(QObject *parent = nullptr);
    ~UdevMonitor() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
