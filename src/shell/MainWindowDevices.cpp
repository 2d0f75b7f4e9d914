// The main window's side of the device list: discovery, the current device and its tile.
#include "core/Trace.h"
#include "link/CommPortDriver.h"
#include "link/DeviceList.h"
#include "link/PortInfo.h"
#include "log/LogPage.h"
#include "protocol/operations/Operations.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/DeviceTile.h"
#include "shell/MainWindow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

void TMF::ConnectDevices()
{
    connect(m_devices, &DeviceList::deviceAdded, this, &TMF::DeviceAdded);
    connect(m_devices, &DeviceList::presenceChanged, this, &TMF::ShowPresence);
    connect(m_devices, &DeviceList::currentLost, this, [this] {
        MainHintShow(0, Tr(QStringLiteral("mes_devicelost")));
        m_deviceSeen = false;
    });
    connect(m_devices, &DeviceList::switching, this, [this] { m_pipeline->setVersion(vtDetect); });
    connect(m_devices, &DeviceList::currentSet, this, &TMF::CurrentSet);
    connect(m_devices, &DeviceList::received, m_pipeline, &ReceivePipeline::receive);
    connect(m_devices, &DeviceList::portFailed, this, &TMF::UpdatePortListUSB);
}

void TMF::DeviceAdded(TPortInfo *device, int index)
{
    m_pipeline->attach(*device);
    connect(device, &TPortInfo::notice, this,
            [this](int kind, const QString &key) { MainHintShow(kind, Tr(key)); });
    connect(device, &TPortInfo::settingsTypeChanged, this, &TMF::ControlsLoadSettings);
    connect(device, &TPortInfo::commandsChanged, this, &TMF::Commands_Update);
    connect(device, &TPortInfo::nameChanged, this, &TMF::UpdateCaption);
    connect(device, &TPortInfo::identityChanged, this,
            [this, device] { RequestDeviceInfo(*device); });
    connect(device, &TPortInfo::haveSettingsChanged, m_settings,
            &TSettingsPage::ShowSettingsAccess);
    connect(device, &TPortInfo::settingsWanted, this,
            [this] { Commands_Exec(QStringLiteral("SettingsGet")); });
    connect(device, &TPortInfo::devicePasswordChanged, m_settings,
            &TSettingsPage::PasswordEditChange);
    connect(device, &TPortInfo::operationRequested, this,
            [this, device](int operation) { m_operations->Start(*device, operation); });
    connect(device, &TPortInfo::operationStopped, this, [this, device] {
        SetLanguageIndicator(0, 0);
        m_operations->DeviceLeft(*device);
    });

    auto *tile = new DeviceTile(*device, TilesPanel);
    m_tiles.append(tile);
    connect(tile, &DeviceTile::clicked, this, [this, index] { PanelMouseDown(index); });
    connect(tile, &DeviceTile::entered, device, [device] { device->SetSelected(true); });
    connect(tile, &DeviceTile::left, device, [device] { device->SetSelected(false); });
    connect(tile, &DeviceTile::typeInfoWanted, this, &TMF::UpdateTypeInfo);
    connect(tile, &DeviceTile::painted, m_log, &LogPage::forgetModemOutput);
    // Newer tiles stack above the older ones, all against the bottom of the bar.
    static_cast<QBoxLayout *>(TilesPanel->layout())->insertWidget(1, tile, 0, Qt::AlignHCenter);
    tile->show();
}

void TMF::UpdatePortListUSB()
{
    m_devices->rescan(m_enumerator->Enumerate());
}

void TMF::ShowPresence()
{
    const bool empty = m_devices->presentCount() == 0;
    EmptyPanel->setVisible(empty);
    TilesPanel->setVisible(!empty);
    if (empty)
        Timer1->start();
    else
        Timer1->stop();
    EmptyImage->setVisible(empty);
    for (int i = 0; i < m_devices->count(); ++i)
        m_tiles[i]->setVisible(m_devices->device(i)->Exist());
}

void TMF::SetPortIndex(int index)
{
    m_devices->setCurrent(index);
}

void TMF::CurrentSet(int index, int previous)
{
    if (index >= 0)
        m_deviceSeen = true;
    ControlsLoadSettings(QString());
    UpdateCaption();
    if (index != previous) {
        Trace::write(
            {{QStringLiteral("t"), QStringLiteral("current")},
             {QStringLiteral("port"),
              index >= 0 ? QJsonValue(m_devices->device(index)->PortName()) : QJsonValue()}});
        if (index >= 0)
            m_settings->PasswordEdit->setText(QStringLiteral("470913"));
        if ((index == -1 && PageOnShow() == SettingsPanel) ||
            (index >= 0 && PageOnShow() == WellcomePanel))
            act_PageWellcomeExecute();
    }
    Commands_Update();
}

void TMF::UpdateTypeInfo()
{
    if (TPortInfo *device = Q())
        device->SendAnsiString(">I 7\r\n");
}

void TMF::PanelMouseDown(int index)
{
    if (index != m_devices->currentIndex()) {
        SetPortIndex(index);
        return;
    }
    TPortInfo *device = m_devices->device(index);
    if (device->Stoped()) {
        device->SetStoped(false);
        MainHintShow(1, Tr(QStringLiteral("mes_deviceresume")));
    } else {
        device->SetStoped(true);
        MainHintShow(0, Tr(QStringLiteral("mes_devicepause")));
    }
}
