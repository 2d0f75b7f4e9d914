#pragma once

#include <QString>

// What the long operations need of the window: hints, the progress strip and its text, and the
// file dialogs.
class TOperationsHost
{
public:
    virtual ~TOperationsHost() = default;

    virtual int Language() const = 0;
    virtual void MainHintShow(int kind, const QString &text) = 0;
    // Progress `position` of `count` on the strip; a count below 1 hides it.
    virtual void SetLanguageIndicator(qint64 position, qint64 count) = 0;
    virtual void ShowProgressText(const QString &text) = 0;
    // The file a download goes to, or an empty path when the user cancels.
    virtual QString ChooseDumpFile(const QString &proposedName) = 0;
    // The firmware image to upload, or an empty path when the user cancels.
    virtual QString ChooseFirmwareFile() = 0;
};
