#pragma once

#include "commands/CommandMenu.h"
#include "core/Variant.h"
#include "core/WindowContext.h"

#include <QRgb>
#include <QString>

class QWidget;
class Element;
class Device;

// What the settings page needs of the window: hints and the error panel, the current device,
// commands, and the routing that finds elements and hands them values.
class SettingsPageHost
{
public:
    virtual ~SettingsPageHost() = default;

    // The window's language, theme and hints.
    virtual WindowContext &context() const = 0;
    virtual void hideHint() = 0;
    // Shows a validation error on the status panel, in red, until it is cleared or replaced.
    virtual void showErrorPanel(const QString &text) = 0;
    // The current device, or nullptr.
    virtual Device *currentDevice() const = 0;
    virtual CommandOutcome runCommand(const QString &name) = 0;
    virtual bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                            QRgb color) = 0;
    virtual Element *findElement(const QWidget *parent, const QString &name) const = 0;
    // The window: where editors are looked up, and the parent of the file dialogs.
    virtual QWidget *dialogParent() = 0;
};
