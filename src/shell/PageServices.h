#pragma once

#include "protocol/DecoderHost.h"
#include "settings/SettingsPageHost.h"
#include "ui/ElementHost.h"

#include <QObject>

class CommandMenu;
class DeviceList;
class PlotDock;
class SettingsPage;
class StatusStrip;
class ValueRouter;

// What the window gives the decoders, the pages and their elements: values routed to the
// elements that show them, the current device, commands, the plot, the error panel, and the
// settings the terminal reports handed to the settings page. The window makes it first and
// attaches the pages once they exist.
class PageServices : public QObject, public DecoderHost, public ElementHost, public SettingsPageHost
{
    Q_OBJECT

public:
    PageServices(WindowContext &context, QWidget &window, DeviceList &devices, StatusStrip &status);
    void attach(ValueRouter &router, SettingsPage &settings, CommandMenu &commands, PlotDock &plot);

    WindowContext &context() const override { return m_context; }
    Device *currentDevice() const override;

    // --- Decoders -----------------------------------------------------------------------
    // Routes to the page; the device learns its identity from the values that tell it.
    bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                    QRgb color) override;
    void askDeviceType() override;
    bool setOutput0State(bool value) override;
    bool ensureDisplayItem(const QString &ident, const QString &section,
                           const QString &newCaption) override;
    void setItemCaption(const QString &ident, const QString &caption) override;
    void setItemUnits(const QString &ident, const QString &units) override;
    bool clearSensorResults() override;
    void addSensorResult(const QString &ident, const QString &caption) override;
    void takeSettingsBlock(const QByteArray &image) override;
    void settingsReported() override;
    void settingsWritten(bool saved) override;
    void locksChanged() override;

    // --- Elements -----------------------------------------------------------------------
    void requestCommand(const QString &name) override;
    bool isPlotted(const QString &ident) const override;
    void togglePlot(const QString &ident) override;

    // --- Settings page ------------------------------------------------------------------
    void hideHint() override;
    void showErrorPanel(const QString &text) override;
    CommandOutcome runCommand(const QString &name) override;
    Element *findElement(const QWidget *parent, const QString &name) const override;
    QWidget *dialogParent() override { return &m_window; }

Q_SIGNALS:
    // The terminal told the state of its output OUT0.
    void output0Changed();

private:
    WindowContext &m_context;
    QWidget &m_window;
    DeviceList &m_devices;
    StatusStrip &m_status;
    ValueRouter *m_router = nullptr;
    SettingsPage *m_settings = nullptr;
    CommandMenu *m_commands = nullptr;
    PlotDock *m_plot = nullptr;
};
