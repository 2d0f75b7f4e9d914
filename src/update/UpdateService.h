#pragma once

#include "update/UpdateInfo.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class TPortInfo;

// What the update service needs of the window.
class TUpdateHost
{
public:
    virtual ~TUpdateHost() = default;
    virtual int Language() const = 0;
    virtual void MainHintShow(int kind, const QString &text) = 0;
    // A fetched text: 200 program information, 201 device-type list, 202 device information;
    // empty when the fetch failed.
    virtual void InfoExternal(int ident, const QString &text) = 0;
    virtual TPortInfo *Q() const = 0;
    virtual void ControlsLoadSettings(const QString &type) = 0;
    virtual void UpdateWellcome() = 0;
    virtual void SetLanguageIndicator(qint64 position, qint64 count) = 0;
    virtual void ShowProgressText(const QString &text) = 0;
};

// How long a transfer may stay silent and how much each kind of answer may hold.
struct TUpdateLimits
{
    int TimeoutMs = 20000;
    qint64 TextBytes = 1 << 20;
    qint64 DescriptionBytes = 8 << 20;
    qint64 ProgramBytes = qint64(256) << 20;
};

// The background traffic with the update server and the configuration service: the three
// answers the welcome page shows, newer device descriptions, and a newer program. It runs on
// the event loop and never blocks it. It trusts nothing it gets: only web addresses are asked,
// only a whole 2xx answer within its size limit counts, and what it stores it checks first and
// swaps in at once. It never runs what it downloads on this system; the program is kept in the
// update folder for the user.
class TUpdateService : public QObject
{
    Q_OBJECT

public:
    // An empty base means that server is not asked.
    TUpdateService(TUpdateHost &host, const QUrl &updateBase, const QUrl &configBase,
                   QObject *parent, TUpdateLimits limits = TUpdateLimits());
    ~TUpdateService() override;

    // The program information (200) and the device-type list (201).
    void FetchStartTexts();
    // The device information (202); a newer request supersedes one still running.
    void RequestDeviceInfo(const QString &name, const QString &type, const QString &imei,
                           const QString &soft);
    // Downloads the description of every type of `moduleList`, one after the other.
    void UpdateModules(const QString &moduleList);
    // Downloads the newest program into the update folder.
    void UpdateProgram(const QUrl &url, const QByteArray &sha256);
    // Stops the program's download; nothing is kept.
    void CancelProgram();
    bool Busy() const;

    // Where a downloaded program is kept; created when a download starts.
    static QString UpdateFolder();
    // The program last downloaded and kept, or empty.
    QString DownloadedProgram() const { return m_downloadedProgram; }

Q_SIGNALS:
    void ModulesUpdated(int stored, int listed);
    void ProgramUpdated(bool ok, const QString &detail);

private:
    struct TAnswer
    {
        bool Ok = false;
        int Status = 0;
        QByteArray Body;
        QString Error;
    };
    using TDone = std::function<void(const TAnswer &)>;

    // Gets `url`; the body is kept in memory unless `sink` takes it piece by piece.
    QNetworkReply *Get(const QUrl &url, const QString &traceId, qint64 cap,
                       const std::function<bool(const QByteArray &)> &sink, TDone done);
    void FetchText(int ident, const QUrl &url);
    void NextModule();
    void StoreModule(const UpdateInfo::TModule &module, const QByteArray &body);
    void FinishProgram(bool ok, const QString &detail);
    QString Tr(const QString &key) const;

    TUpdateHost &m_host;
    QUrl m_updateBase;
    QUrl m_configBase;
    TUpdateLimits m_limits;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_deviceInfo;
    QList<UpdateInfo::TModule> m_modules; // still to download
    int m_modulesListed = 0;
    int m_modulesStored = 0;
    bool m_modulesRunning = false;
    QPointer<QNetworkReply> m_program;
    QString m_downloadedProgram;
};
