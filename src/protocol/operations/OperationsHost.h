#pragma once

#include "core/WindowContext.h"

#include <QString>

// What the long operations need of the window: hints, the progress strip and its text, and the
// file dialogs.
class OperationsHost
{
public:
    virtual ~OperationsHost() = default;

    // The window's language, theme and hints.
    virtual WindowContext &context() const = 0;
    // Progress `position` of `count` on the strip; a count below 1 hides it.
    virtual void showProgress(qint64 position, qint64 count) = 0;
    virtual void showProgressText(const QString &text) = 0;
    // The file a download goes to, or an empty path when the user cancels.
    virtual QString chooseDumpFile(const QString &proposedName) = 0;
    // The firmware image to upload, or an empty path when the user cancels.
    virtual QString chooseFirmwareFile() = 0;
    // Whether the user goes on with the upload of the image they chose, of `size` bytes.
    virtual bool confirmFirmware(const QString &path, qint64 size) = 0;
};
