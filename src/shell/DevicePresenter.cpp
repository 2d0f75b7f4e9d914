/*
 * Feeds the ports found on the system into the device list and shows each listed device as a tile
 * in the navigation bar. Ports arrive from an enumeration, prompted by a device event or a failed
 * port, or from a poller, and both ways meet in takePorts. The device list answers with signals
 * that add tiles or change which are visible. Tiles are kept in the order of the device list, so
 * one index serves for both.
 */
#include "shell/DevicePresenter.h"

#include "core/WindowContext.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "link/PortPoller.h"
#include "shell/DeviceTile.h"
#include "shell/NavigationBar.h"
#include "shell/Options.h"

DevicePresenter::DevicePresenter(WindowContext &context, DeviceList &devices,
                                 NavigationBar &navigation, const Options &options,
                                 std::unique_ptr<PortEnumerator> enumerator, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_devices(devices)
    , m_navigation(navigation)
{
    // Worked out before the enumerator is moved from: afterwards the pointer is null and would
    // look as if none had been passed in. An enumerator passed in or noScan means no device
    // monitor is created.
    const bool discovers = !enumerator && !options.noScan;
    m_enumerator =
        enumerator ? std::move(enumerator) : createPortEnumerator(options.ports, !options.noScan);
    DeviceMonitor *monitor = discovers ? createDeviceMonitor(this) : nullptr;
    if (monitor)
        connect(monitor, &DeviceMonitor::devicesChanged, this, &DevicePresenter::rescanPorts);
    // A port given by hand raises no device event when it comes and goes (a pseudo-terminal, a
    // link), nor does any port where the platform announces none: they are looked for every
    // second, so a device back on the same path is found again.
    if (!options.ports.isEmpty() || (discovers && !monitor)) {
        // The poller works on the enumerator by reference, so m_enumerator has to be set by now.
        m_portPoller = new PortPoller(*m_enumerator, this);
        connect(m_portPoller, &PortPoller::changed, this, &DevicePresenter::takePorts);
    }
    connect(&devices, &DeviceList::deviceAdded, this, &DevicePresenter::addTile);
    connect(&devices, &DeviceList::presenceChanged, this, &DevicePresenter::showPresence);
    connect(&devices, &DeviceList::portFailed, this, &DevicePresenter::rescanPorts);
}

DevicePresenter::~DevicePresenter() = default;

void DevicePresenter::rescanPorts()
{
    takePorts(m_enumerator->enumerate());
}

void DevicePresenter::takePorts(const QList<PortDescriptor> &ports)
{
    // The poller is handed the list as well, even when it came from a direct rescan, and before
    // the device list acts on it.
    if (m_portPoller)
        m_portPoller->taken(ports);
    m_devices.rescan(ports);
}

void DevicePresenter::addTile(Device *device, int index)
{
    auto *tile = new DeviceTile(*device, &m_navigation);
    // Set by hand because the signal connected next only brings later changes of language.
    tile->setLanguage(m_context.language());
    connect(&m_context, &WindowContext::languageChanged, tile, &DeviceTile::setLanguage);
    // The position in m_tiles must equal the device's index: showPresence() pairs them by number,
    // and the click handler below keeps the index for good.
    m_tiles.append(tile);
    connect(tile, &DeviceTile::clicked, this, [this, index] { tileClicked(index); });
    // The device is the context object, so these handlers end with it as well as with the tile.
    connect(tile, &DeviceTile::entered, device, [device] { device->setHighlighted(true); });
    connect(tile, &DeviceTile::left, device, [device] { device->setHighlighted(false); });
    connect(tile, &DeviceTile::typeInfoWanted, this, &DevicePresenter::typeInfoWanted);
    connect(tile, &DeviceTile::painted, this, &DevicePresenter::tilePainted);
    connect(&m_context, &WindowContext::themeChanged, tile, qOverload<>(&QWidget::update));
    m_navigation.addTile(tile);
}

void DevicePresenter::showPresence()
{
    // A device that is absent keeps its tile, merely hidden: with three listed and two present,
    // the bar is not shown as empty and one tile disappears without shifting the others' indices.
    // Each device must have had its tile added before this runs.
    m_navigation.showEmpty(m_devices.presentCount() == 0);
    for (int i = 0; i < m_devices.count(); ++i)
        m_tiles[i]->setVisible(m_devices.device(i)->isPresent());
}

void DevicePresenter::tileClicked(int index)
{
    // The first click on another tile only selects its device; a click on the tile already
    // selected pauses or resumes it.
    if (index != m_devices.currentIndex()) {
        m_devices.setCurrent(index);
        return;
    }
    Device *device = m_devices.device(index);
    device->setPaused(!device->isPaused());
    // isPaused() is read after the change, so the hint tells the new state: an alarm for a pause,
    // a success for a resumption.
    m_context.showHint(device->isPaused() ? HintKind::Alarm : HintKind::Success,
                       translate(m_context.language(), device->isPaused()
                                                           ? QStringLiteral("mes_devicepause")
                                                           : QStringLiteral("mes_deviceresume")));
}
