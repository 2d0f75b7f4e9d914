// The main window's side of the device list: discovery, the current device and its tile.
#include "commands/CommandMenu.h"
#include "core/Trace.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "link/PortPoller.h"
#include "log/LogPage.h"
#include "protocol/operations/Operations.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/ConnectionStatus.h"
#include "shell/DeviceTile.h"
#include "shell/MainWindow.h"
#include "shell/NavigationBar.h"
#include "shell/PageServices.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "update/WelcomePage.h"

// Ties the window to the device list: every added device gets a tile and signal wiring, and a
// change of current device passes on to the settings page, caption and commands. A port scan,
// asked for by hand or after a port failure, goes from the enumerator to the list, which answers
// through its signals. The tiles stand in the order the devices were added, so one index serves
// both lists. The pipeline, settings page, log and navigation bar must exist before the first
// device is attached.
void MainWindow::connectDevices()
{
    connect(m_devices, &DeviceList::deviceAdded, this, &MainWindow::attachDevice);
    connect(m_devices, &DeviceList::presenceChanged, this, &MainWindow::showPresence);
    connect(m_devices, &DeviceList::currentLost, this, [this] {
        m_pipeline->noteConnection(true);
        showHint(HintKind::Alarm, translated(QStringLiteral("mes_devicelost")));
        m_deviceSeen = false;
    });
    connect(m_devices, &DeviceList::switching, this, [this] {
        // Detection starts over before the connection is noted, so the version found for the
        // previous device does not carry over to the next.
        m_pipeline->setVersion(Detecting);
        m_pipeline->noteConnection(false);
    });
    connect(m_devices, &DeviceList::currentSet, this, &MainWindow::followCurrentDevice);
    connect(m_devices, &DeviceList::received, m_pipeline, &ReceivePipeline::receive);
    connect(m_devices, &DeviceList::portFailed, this, &MainWindow::rescanPorts);
}

void MainWindow::attachDevice(Device *device, int index)
{
    m_pipeline->attach(*device);
    connect(device, &Device::notice, this,
            [this](HintKind kind, const QString &key) { showHint(kind, translated(key)); });
    connect(device, &Device::settingsTypeChanged, m_settings, &SettingsPage::build);
    connect(device, &Device::commandsChanged, this, &MainWindow::updateCommands);
    connect(device, &Device::nameChanged, this, &MainWindow::updateCaption);
    // Device info is requested for whichever device changed, but the settings page follows only
    // when that device is the current one.
    connect(device, &Device::identityChanged, this, [this, device] {
        m_welcomeController->requestDeviceInfo(*device);
        if (device == currentDevice())
            m_settings->followIdentity();
    });
    connect(device, &Device::haveSettingsChanged, m_settings, &SettingsPage::showSettingsAccess);
    connect(device, &Device::settingsWanted, this,
            [this] { m_commands->run(QStringLiteral("SettingsGet")); });
    connect(device, &Device::devicePasswordChanged, m_settings, &SettingsPage::passwordEdited);
    connect(device, &Device::operationRequested, this,
            [this, device](int operation) { m_operations->start(*device, operation); });
    connect(device, &Device::operationStopped, this, [this, device] {
        m_statusStrip->showProgress(0, 0);
        m_operations->deviceLeft(*device);
    });

    auto *tile = new DeviceTile(*device, m_navigation);
    tile->setLanguage(m_context->language());
    // showPresence() looks tiles up by device index, so exactly one tile is appended for each
    // device, in list order.
    m_tiles.append(tile);
    // The index is captured by value: the tile goes on naming this list position, which is why
    // absent devices have their tiles hidden, not removed.
    connect(tile, &DeviceTile::clicked, this, [this, index] { tileClicked(index); });
    connect(tile, &DeviceTile::entered, device, [device] { device->setHighlighted(true); });
    connect(tile, &DeviceTile::left, device, [device] { device->setHighlighted(false); });
    connect(tile, &DeviceTile::typeInfoWanted, m_services, &PageServices::askDeviceType);
    connect(tile, &DeviceTile::painted, m_log, &LogPage::forgetModemOutput);
    m_navigation->addTile(tile);
}

void MainWindow::rescanPorts()
{
    takePorts(m_enumerator->enumerate());
}

void MainWindow::takePorts(const QList<PortDescriptor> &ports)
{
    // The poller is optional. When there is one, it gets the same port list the devices are about
    // to be matched against.
    if (m_portPoller)
        m_portPoller->taken(ports);
    m_devices->rescan(ports);
}

void MainWindow::showPresence()
{
    const bool empty = m_devices->presentCount() == 0;
    m_navigation->showEmpty(empty);
    for (int i = 0; i < m_devices->count(); ++i)
        m_tiles[i]->setVisible(m_devices->device(i)->isPresent());
}

void MainWindow::selectDevice(int index)
{
    m_devices->setCurrent(index);
}

// An index of -1 means no current device. The settings form, caption and commands are refreshed
// even when the index is unchanged; the trace and the page change are not repeated.
void MainWindow::followCurrentDevice(int index, int previous)
{
    if (index >= 0)
        m_deviceSeen = true;
    m_settings->build(QString());
    updateCaption();
    if (index != previous) {
        Trace::write(
            {{QStringLiteral("t"), QStringLiteral("current")},
             {QStringLiteral("port"),
              index >= 0 ? QJsonValue(m_devices->device(index)->portName()) : QJsonValue()}});
        if (index >= 0)
            m_settings->setPassword(QStringLiteral("470913"));
        // Losing the device while its settings are on show leads to the welcome page; gaining one
        // while the welcome page is on show runs showWelcomePage() again for it.
        if ((index == -1 && currentPage() == m_settings) ||
            (index >= 0 && currentPage() == m_welcome))
            showWelcomePage();
    }
    updateCommands();
}

// With device 0 current, a click on tile 2 only selects device 2; once it is current, the next
// click pauses it and the one after resumes it.
void MainWindow::tileClicked(int index)
{
    if (index != m_devices->currentIndex()) {
        selectDevice(index);
        return;
    }
    Device *device = m_devices->device(index);
    if (device->isPaused()) {
        device->setPaused(false);
        showHint(HintKind::Success, translated(QStringLiteral("mes_deviceresume")));
    } else {
        device->setPaused(true);
        showHint(HintKind::Alarm, translated(QStringLiteral("mes_devicepause")));
    }
}

void MainWindow::followReplay(const Replay &replay, const QString &fileName)
{
    // A replay sets the same flag a current device does, though no device is selected.
    m_deviceSeen = true;
    m_status->followReplay(replay, fileName);
}
