#pragma once

#include <QString>

// What the page elements ask of the window: translated texts, hints, the settings error
// registry and commands run by buttons.
class ElementHost
{
public:
    virtual ~ElementHost() = default;
    virtual int language() const = 0;
    virtual void showHint(int kind, const QString &text) = 0;
    // Records (non-empty text) or clears the validation error of a setting number.
    virtual void reportSettingsError(int number, const QString &text) = 0;
    virtual void requestCommand(const QString &name) = 0;
};
