#pragma once

#include "commands/Commands.h"
#include "core/Variant.h"

#include <QRgb>
#include <QString>

class QWidget;
class TBaseClass;
class TPortInfo;

// What the settings page needs of the window: hints and the error panel, the current device,
// commands, and the routing that finds elements and hands them values.
class TSettingsPageHost
{
public:
    virtual ~TSettingsPageHost() = default;

    virtual int Language() const = 0;
    virtual void MainHintShow(int kind, const QString &text) = 0;
    virtual void MainHintHide() = 0;
    // Shows a validation error on the status panel, in red, until it is cleared or replaced.
    virtual void ShowErrorPanel(const QString &text) = 0;
    // The current device, or nullptr.
    virtual TPortInfo *Q() const = 0;
    virtual TCommandOutcome RunCommand(const QString &name) = 0;
    virtual bool VisualSetValue(const QString &name, const Variant &value, const QString &alternate,
                                QRgb color) = 0;
    virtual TBaseClass *VisualFind(const QWidget *parent, const QString &name) const = 0;
    // The window: where editors are looked up, and the parent of the file dialogs.
    virtual QWidget *Window() = 0;
};
