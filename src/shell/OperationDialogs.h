#pragma once

#include "protocol/operations/OperationsHost.h"

#include <functional>

class Device;
class QWidget;
class StatusStrip;

namespace Questions {

// The device as a question names it: its name, IMEI and model.
QString terminalLabel(const Device &device);
// Asks `question` over `parent`; true when the user goes on with `act` (the button that does
// it). Cancel is the default.
bool confirm(QWidget *parent, int language, const QString &question, const QString &act);
enum class Unwritten
{
    Save,
    Discard,
    Cancel
};
// What becomes of `count` settings typed for `device` and not written, as the window closes.
Unwritten askAboutUnwritten(QWidget *parent, int language, const Device &device, int count);

} // namespace Questions

// What a memory download or a firmware upload asks of the user, and where its progress shows.
class OperationDialogs : public OperationsHost
{
public:
    OperationDialogs(WindowContext &context, QWidget &window, StatusStrip &status,
                     std::function<Device *()> currentDevice);

    WindowContext &context() const override { return m_context; }
    void showProgress(qint64 position, qint64 count) override;
    void showProgressText(const QString &text) override;
    QString chooseDumpFile(const QString &proposedName) override;
    QString chooseFirmwareFile() override;
    bool confirmFirmware(const QString &path, qint64 size) override;

private:
    WindowContext &m_context;
    QWidget &m_window;
    StatusStrip &m_status;
    std::function<Device *()> m_currentDevice;
};
