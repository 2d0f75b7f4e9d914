#pragma once

#include "link/PortDiscovery.h"

#include <QList>
#include <QObject>

#include <memory>

class Device;
class DeviceList;
class DeviceTile;
class NavigationBar;
class PortPoller;
class WindowContext;
struct Options;

// Keeps the device list in step with the ports present and shows it: a tile per device on the
// navigation bar, which selects its device or pauses and resumes the current one, and the
// picture of none while no device is present.
class DevicePresenter : public QObject
{
    Q_OBJECT

public:
    // `enumerator` replaces the USB and hand-given port discovery the options describe.
    DevicePresenter(WindowContext &context, DeviceList &devices, NavigationBar &navigation,
                    const Options &options, std::unique_ptr<PortEnumerator> enumerator,
                    QObject *parent);
    ~DevicePresenter() override;

    void rescanPorts();
    // A click on tile `index`: selects its device, or pauses and resumes the current one.
    void tileClicked(int index);
    DeviceTile *tile(int index) const { return m_tiles.value(index); }

Q_SIGNALS:
    // A tile of a device still unnamed wants its type asked for again.
    void typeInfoWanted();
    void tilePainted();

private:
    void takePorts(const QList<PortDescriptor> &ports);
    void addTile(Device *device, int index);
    void showPresence();

    WindowContext &m_context;
    DeviceList &m_devices;
    NavigationBar &m_navigation;
    std::unique_ptr<PortEnumerator> m_enumerator;
    PortPoller *m_portPoller = nullptr; // where no device event tells of the ports
    QList<DeviceTile *> m_tiles;
};
