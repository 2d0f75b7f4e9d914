/*
 * Forwards decoder calls to the window only while m_detecting() returns false. The check is made
 * anew on each call, so output opens without this object being told. What arrives during detection
 * is dropped, not queued, and calls with a result then return false. Language changes run from the
 * window's context into the private one, and hints run back through the same check.
 */
#include "protocol/ElectedOutput.h"

#include "link/Device.h"

ElectedOutput::ElectedOutput(DecoderHost &window, std::function<bool()> detecting)
    : m_window(window)
    , m_detecting(std::move(detecting))
    , m_context(window.context().language())
{
    // The initializer copied the language as it stood; this connection carries later changes.
    WindowContext &windowContext = window.context();
    QObject::connect(&windowContext, &WindowContext::languageChanged, &m_context,
                     &WindowContext::setLanguage);
    // The connection ends with either context, and m_context is a member, so the lambda cannot run
    // after this object is gone.
    QObject::connect(&m_context, &WindowContext::hintRequested, &windowContext,
                     [this, &windowContext](HintKind kind, const QString &text) {
                         if (passes())
                             windowContext.showHint(kind, text);
                     });
}

bool ElectedOutput::routeValue(const QString &name, const Variant &value, const QString &alternate,
                               QRgb color)
{
    if (!passes())
        return false;
    // Without a current device in the window, the recorded one gets the value first, and the
    // window still routes it.
    if (m_recorded && !m_window.currentDevice())
        m_recorded->takeIdentity(name, value);
    return m_window.routeValue(name, value, alternate, color);
}

void ElectedOutput::askDeviceType()
{
    if (passes())
        m_window.askDeviceType();
}

bool ElectedOutput::setOutput0State(bool value)
{
    return passes() && m_window.setOutput0State(value);
}

bool ElectedOutput::ensureDisplayItem(const QString &ident, const QString &section,
                                      const QString &newCaption)
{
    return passes() && m_window.ensureDisplayItem(ident, section, newCaption);
}

void ElectedOutput::setItemCaption(const QString &ident, const QString &caption)
{
    if (passes())
        m_window.setItemCaption(ident, caption);
}

void ElectedOutput::setItemUnits(const QString &ident, const QString &units)
{
    if (passes())
        m_window.setItemUnits(ident, units);
}

bool ElectedOutput::clearSensorResults()
{
    // False also stands for a missing section, so the caller cannot tell the two apart.
    return passes() && m_window.clearSensorResults();
}

void ElectedOutput::addSensorResult(const QString &ident, const QString &caption)
{
    if (passes())
        m_window.addSensorResult(ident, caption);
}

void ElectedOutput::takeSettingsBlock(const QByteArray &image)
{
    if (passes())
        m_window.takeSettingsBlock(image);
}

void ElectedOutput::settingsReported()
{
    if (passes())
        m_window.settingsReported();
}

void ElectedOutput::settingsWritten(bool saved)
{
    if (passes())
        m_window.settingsWritten(saved);
}

void ElectedOutput::locksChanged()
{
    if (passes())
        m_window.locksChanged();
}
