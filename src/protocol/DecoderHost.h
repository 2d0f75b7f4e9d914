#pragma once

#include "core/Variant.h"
#include "core/WindowContext.h"

#include <QRgb>
#include <QString>

class Device;

// What the protocol decoders need from the window: named value routing, hints, the current
// device and the few elements they create at run time. The main window implements it; tests and
// benchmarks use their own.
class DecoderHost
{
public:
    virtual ~DecoderHost() = default;

    // Routes a value to the element `name` (ignoring letter case); true when a display item or
    // a setting editor took it.
    virtual bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                            QRgb color) = 0;
    // The window's language, theme and hints.
    virtual WindowContext &context() const = 0;
    // The current device, or nullptr.
    virtual Device *currentDevice() const = 0;
    // Queues the type-information request ">I 7" to the current device.
    virtual void askDeviceType() = 0;
    // Stores the state of the terminal's output OUT0.
    virtual bool setOutput0State(bool value) = 0;

    // Makes sure a display item `ident` exists. When no element carries the identifier and the
    // section `section` exists, a new auto-hiding item captioned `newCaption` is added at the end
    // of that section. True when a display item with the identifier exists afterwards.
    virtual bool ensureDisplayItem(const QString &ident, const QString &section,
                                   const QString &newCaption) = 0;
    virtual void setItemCaption(const QString &ident, const QString &caption) = 0;
    virtual void setItemUnits(const QString &ident, const QString &units) = 0;

    // The hub's search list: removes the listed sensors from the section "SensorResult"; false
    // when the section does not exist.
    virtual bool clearSensorResults() = 0;
    // Adds a text element `ident` captioned `caption` to the "SensorResult" section.
    virtual void addSensorResult(const QString &ident, const QString &caption) = 0;

    // A generation-1 settings block: the settings image the device reported, after Base64.
    virtual void takeSettingsBlock(const QByteArray &image) = 0;
    // The hub reported its last sensor slot: all its settings are on the page.
    virtual void settingsReported() = 0;
    // The device answered a settings write: saved, or not.
    virtual void settingsWritten(bool saved) = 0;
    // The device refused the password it was given.
    virtual void locksChanged() = 0;
};

// A host with no window behind it: it takes every report and shows nothing, has no device and
// speaks English. Decoding away from the pages (a single packet, a benchmark) overrides what it
// wants to keep.
class QuietDecoderHost : public DecoderHost
{
public:
    bool routeValue(const QString &, const Variant &, const QString &, QRgb) override
    {
        return true;
    }
    WindowContext &context() const override { return m_context; }
    Device *currentDevice() const override { return nullptr; }
    void askDeviceType() override {}
    bool setOutput0State(bool) override { return true; }
    bool ensureDisplayItem(const QString &, const QString &, const QString &) override
    {
        return true;
    }
    void setItemCaption(const QString &, const QString &) override {}
    void setItemUnits(const QString &, const QString &) override {}
    bool clearSensorResults() override { return true; }
    void addSensorResult(const QString &, const QString &) override {}
    void takeSettingsBlock(const QByteArray &) override {}
    void settingsReported() override {}
    void settingsWritten(bool) override {}
    void locksChanged() override {}

private:
    mutable WindowContext m_context{1};
};
