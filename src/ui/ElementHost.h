#pragma once

#include "core/WindowContext.h"

#include <QString>

// What the page elements ask of the window: translated texts, hints, commands run by buttons
// and the plot.
class ElementHost
{
public:
    virtual ~ElementHost() = default;
    // The window's language, theme and hints.
    virtual WindowContext &context() const = 0;
    virtual void requestCommand(const QString &name) = 0;
    // Whether the value of display item `ident` is on the plot; puts it there or takes it off.
    virtual bool isPlotted(const QString &ident) const = 0;
    virtual void togglePlot(const QString &ident) = 0;
};
