/*
 * Passes calls from the decoders, elements and settings page on to the object that does the work,
 * so those callers need not know each other. Values go to the router, settings to the settings
 * page, commands to the menu and plot requests to the dock. Most methods only forward; routeValue
 * also updates the device and the trace, and setOutput0State announces the change.
 */
#include "shell/PageServices.h"

#include "commands/CommandMenu.h"
#include "core/Trace.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "monitor/ValueRouter.h"
#include "settings/SettingsPage.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"

namespace {

// The mask drops the alpha byte, which would otherwise make eight digits; the zero fill keeps
// leading zeros. 0xFF00A0FF gives "#00A0FF".
QString colorText(QRgb color)
{
    return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The window becomes the QObject parent and deletes this object with its children, so it must be
// created with new or destroyed before the window.
PageServices::PageServices(WindowContext &context, QWidget &window, DeviceList &devices,
                           StatusStrip &status)
    : QObject(&window)
    , m_context(context)
    , m_window(window)
    , m_devices(devices)
    , m_status(status)
{
}

// Must come before the first call that reaches the router, settings, commands or plot: those
// pointers are null until then and are used unchecked. The objects stay the caller's.
void PageServices::attach(ValueRouter &router, SettingsPage &settings, CommandMenu &commands,
                          PlotDock &plot)
{
    m_router = &router;
    m_settings = &settings;
    m_commands = &commands;
    m_plot = &plot;
}

Device *PageServices::currentDevice() const
{
    return m_devices.current();
}

bool PageServices::routeValue(const QString &name, const Variant &value, const QString &alternate,
                              QRgb color)
{
    // The device sees the value whether or not an element shows it, and before it is routed.
    if (Device *device = currentDevice())
        device->takeIdentity(name, value);
    const bool hit = m_router->route(name, value, alternate, color);
    // Traced after routing, as the record includes hit; the texts are built only while tracing is
    // on.
    if (Trace::enabled())
        Trace::write({{QStringLiteral("t"), QStringLiteral("value")},
                      {QStringLiteral("ident"), name},
                      {QStringLiteral("text"), value.toString()},
                      {QStringLiteral("color"), colorText(color)},
                      {QStringLiteral("alt"), alternate},
                      {QStringLiteral("hit"), hit}});
    return hit;
}

void PageServices::askDeviceType()
{
    if (Device *device = currentDevice())
        device->send(">I 7\r\n");
}

bool PageServices::setOutput0State(bool value)
{
    m_commands->setOutput0(value);
    // Emitted after the menu has the new state, so a slot that reads it there finds the current
    // one. It is sent on each report, even if the value is unchanged.
    Q_EMIT output0Changed();
    return true;
}

bool PageServices::ensureDisplayItem(const QString &ident, const QString &section,
                                     const QString &newCaption)
{
    return m_router->ensureDisplayItem(ident, section, newCaption);
}

void PageServices::setItemCaption(const QString &ident, const QString &caption)
{
    m_router->setItemCaption(ident, caption);
}

void PageServices::setItemUnits(const QString &ident, const QString &units)
{
    m_router->setItemUnits(ident, units);
}

bool PageServices::clearSensorResults()
{
    return m_router->clearSensorResults();
}

void PageServices::addSensorResult(const QString &ident, const QString &caption)
{
    m_router->addSensorResult(ident, caption);
}

void PageServices::takeSettingsBlock(const QByteArray &image)
{
    m_settings->applySettingsBlock(image);
}

void PageServices::settingsReported()
{
    m_settings->noteSettingsReported();
}

void PageServices::settingsWritten(bool saved)
{
    m_settings->writeAnswered(saved);
}

void PageServices::locksChanged()
{
    m_settings->applyLocks();
}

void PageServices::requestCommand(const QString &name)
{
    // The outcome is dropped here; a caller that needs it uses runCommand, which runs the same
    // command.
    m_commands->run(name);
}

bool PageServices::isPlotted(const QString &ident) const
{
    return m_plot->isPlotted(ident);
}

void PageServices::togglePlot(const QString &ident)
{
    m_plot->toggle(ident);
}

void PageServices::hideHint()
{
    m_status.hideHint();
}

void PageServices::showErrorPanel(const QString &text)
{
    m_status.showErrorPanel(text);
}

CommandOutcome PageServices::runCommand(const QString &name)
{
    return m_commands->run(name);
}

Element *PageServices::findElement(const QWidget *parent, const QString &name) const
{
    return m_router->find(parent, name);
}
