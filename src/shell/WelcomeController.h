#pragma once

#include "update/UpdateInfo.h"
#include "update/UpdateService.h"

#include <functional>

class QAction;
class StatusStrip;
class WelcomePage;

// Makes the welcome page and keeps it in step with the update servers: the texts they answered,
// what the page offers (a newer program, newer descriptions), and the downloads it starts.
class WelcomeController : public QObject, public UpdateHost
{
    Q_OBJECT

public:
    // `currentDevice` and `loadSettingsPage` reach the window's device list and settings page;
    // the page is made as a child of `window`.
    WelcomeController(WindowContext &context, const QUrl &updateUrl, const QUrl &configUrl,
                      StatusStrip &status, std::function<Device *()> currentDevice,
                      std::function<void(const QString &)> loadSettingsPage, QWidget &window);

    WelcomePage *page() const { return m_page; }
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
    QAction *action(const char *name, void (WelcomeController::*handler)());

    WindowContext &m_context;
    QList<QAction *> m_actions; // the page's: update the program, the modules, check again
    WelcomePage *m_page;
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
