#pragma once

#include "update/UpdateInfo.h"
#include "update/UpdateService.h"

#include <functional>

class QAction;
class StatusStrip;
class WelcomePage;

// Keeps the welcome page in step with the update servers: the texts they answered, what the
// page offers (a newer program, newer descriptions), and the downloads it starts.
class WelcomeController : public QObject, public UpdateHost
{
    Q_OBJECT

public:
    // `currentDevice` and `loadSettingsPage` reach the window's device list and settings page.
    WelcomeController(WindowContext &context, const QUrl &updateUrl, const QUrl &configUrl,
                      WelcomePage &page, StatusStrip &status,
                      std::function<Device *()> currentDevice,
                      std::function<void(const QString &)> loadSettingsPage, QObject *parent);

    UpdateService *service() const { return m_service; }
    const UpdateInfo::WelcomeState &state() const { return m_state; }
    // Asks the configuration service about `device` once its identity is complete.
    void requestDeviceInfo(const Device &device);
    void checkForUpdates();
    void updateProgram();
    void updateModules();

    WindowContext &context() const override { return m_context; }
    // Texts delivered by the background fetches (200..202), or a hint of another kind.
    void showExternalInfo(int kind, const QString &text) override;
    Device *currentDevice() const override { return m_currentDevice(); }
    void loadSettingsPage(const QString &type) override { m_loadSettingsPage(type); }
    // Re-evaluates the three answers and redraws the page.
    void updateWelcomePage() override;
    void showProgress(qint64 position, qint64 count) override;
    void showProgressText(const QString &text) override;

private:
    WindowContext &m_context;
    WelcomePage &m_page;
    StatusStrip &m_status;
    std::function<Device *()> m_currentDevice;
    std::function<void(const QString &)> m_loadSettingsPage;
    UpdateService *m_service;
    // The update server's and configuration service's answers, empty until one arrived.
    QString m_programInfo;
    QString m_moduleList;
    QString m_deviceInfo;
    UpdateInfo::WelcomeState m_state;
};
