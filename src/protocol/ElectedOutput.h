#pragma once

#include "protocol/DecoderHost.h"

#include <functional>

// The decoder output the assemblers write to. While the generation is being detected, all three
// assemblers decode every chunk, and the winner decodes the detection's chunks once more when it
// is elected: what they decode meanwhile (values, hints, settings, queries) is held back here, so
// that the window sees each packet once, and only the winner's. The questions (the language, the
// current device) always reach the window; hints pass through a context of its own that holds
// them back in the same way.
class ElectedOutput : public DecoderHost
{
public:
    ElectedOutput(DecoderHost &window, std::function<bool()> detecting);

    bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                    QRgb color) override;
    WindowContext &context() const override { return m_context; }
    // The window's current device; with none, the device of the traffic played back.
    Device *currentDevice() const override
    {
        Device *current = m_window.currentDevice();
        return current ? current : m_recorded;
    }
    // What the decoders learn of a recorded device (its memory pointers, say) is kept here.
    void setRecordedDevice(Device *device) { m_recorded = device; }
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

private:
    bool passes() const { return !m_detecting(); }

    DecoderHost &m_window;
    mutable WindowContext m_context; // the window's language; its hints once elected
    std::function<bool()> m_detecting;
    Device *m_recorded = nullptr;
};
