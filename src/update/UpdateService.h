#pragma once

#include "core/WindowContext.h"
#include "update/UpdateInfo.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class Device;

// What the update service needs of the window.
class UpdateHost
{
public:
    virtual ~UpdateHost() = default;
    // The window's language, theme and hints.
    virtual WindowContext &context() const = 0;
    // A fetched text: 200 program information, 201 device-type list, 202 device information;
    // empty when the fetch failed.
    virtual void showExternalInfo(int ident, const QString &text) = 0;
    virtual Device *currentDevice() const = 0;
    virtual void loadSettingsPage(const QString &type) = 0;
    virtual void updateWelcomePage() = 0;
    virtual void showProgress(qint64 position, qint64 count) = 0;
    virtual void showProgressText(const QString &text) = 0;
};

// How long a transfer may stay silent, how much each kind of answer may hold, and what the
// stored descriptions may take.
struct UpdateLimits
{
    int timeoutMs = 20000;
    qint64 textBytes = 1 << 20;
    qint64 descriptionBytes = 8 << 20;
    qint64 programBytes = qint64(256) << 20;
    // Every stored description together.
    qint64 storedModuleBytes = qint64(64) << 20;
};

// The background traffic with the update server and the configuration service: the three
// answers the welcome page shows, newer device descriptions, and a newer program. It runs on
// the event loop and never blocks it. It trusts nothing it gets: only web addresses are asked,
// only a whole 2xx answer within its size limit counts (counted as it arrives, the transfer
// ended as soon as it passes the limit), and what it stores it checks first and swaps in at
// once. A downloaded program runs only where the platform starts installers and only when its
// SHA-256 matches the published one (ProgramInstall); otherwise it is kept in the update folder.
class UpdateService : public QObject
{
    Q_OBJECT

public:
    // An empty base means that server is not asked.
    UpdateService(UpdateHost &host, const QUrl &updateBase, const QUrl &configBase, QObject *parent,
                  UpdateLimits limits = UpdateLimits());
    ~UpdateService() override;

    // The program information (200) and the device-type list (201), asked again when asked
    // before (an answer still awaited then no longer counts).
    void fetchStartTexts();
    // Asks every server again: the start texts and the last device information.
    void checkAgain();
    // An answer of the start texts or the device information is still awaited.
    bool checking() const;
    UpdateInfo::ServerState updateServerState() const { return m_updateServer; }
    // The device information (202); a newer request supersedes one still running.
    void requestDeviceInfo(const QString &name, const QString &type, const QString &imei,
                           const QString &soft);
    // Downloads the description of every type of `moduleList`, one after the other.
    void updateModules(const QString &moduleList);
    // Downloads the newest program into the update folder, checks it against `sha256` and
    // starts or keeps it.
    void updateProgram(const QUrl &url, const QByteArray &sha256);
    // Replaces the platform's way of starting an installer (ProgramInstall::startInstaller).
    void setInstallerStarter(std::function<bool(const QString &)> start);
    // Stops the program's download; nothing is kept.
    void cancelProgram();
    bool busy() const;

    // The program last downloaded and kept; its path is empty when there is none.
    UpdateInfo::KeptProgram downloadedProgram() const { return m_downloadedProgram; }

Q_SIGNALS:
    void modulesUpdated(int stored, int listed);
    void programUpdated(bool ok, const QString &detail);

private:
    struct Answer
    {
        bool ok = false;
        int status = 0;
        QByteArray body;
        QString error;
    };
    using Done = std::function<void(const Answer &)>;
    enum class ProgramOutcome
    {
        Failed,
        Refused, // its SHA-256 differs from the published one
        Unverified,
        Kept,
        Installing,
    };

    // Gets `url`; the body is kept in memory unless `sink` takes it piece by piece.
    QNetworkReply *fetch(const QUrl &url, const QString &traceId, qint64 cap,
                         const std::function<bool(const QByteArray &)> &sink, Done done);
    // Fetches text `ident` into `running`, superseding what runs there.
    void fetchText(int ident, const QUrl &url, QPointer<QNetworkReply> &running);
    void nextModule();
    bool fitsStore(const UpdateInfo::Module &module, qint64 size) const;
    void storeModule(const UpdateInfo::Module &module, const QByteArray &body);
    void takeProgram(const QString &path, const QByteArray &sha256);
    void finishProgram(ProgramOutcome outcome, const QString &detail);
    QString translated(const QString &key) const;

    UpdateHost &m_host;
    QUrl m_updateBase;
    QUrl m_configBase;
    UpdateLimits m_limits;
    QNetworkAccessManager *m_network;
    UpdateInfo::ServerState m_updateServer = UpdateInfo::ServerState::NotConfigured;
    QPointer<QNetworkReply> m_programInfo;
    QPointer<QNetworkReply> m_moduleList;
    QPointer<QNetworkReply> m_deviceInfo;
    QUrl m_deviceInfoUrl;                // the last asked
    QList<UpdateInfo::Module> m_modules; // still to download
    int m_modulesListed = 0;
    int m_modulesStored = 0;
    bool m_modulesRunning = false;
    QPointer<QNetworkReply> m_program;
    UpdateInfo::KeptProgram m_downloadedProgram;
    std::function<bool(const QString &)> m_startInstaller;
};
