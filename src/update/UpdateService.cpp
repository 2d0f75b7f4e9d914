#include "update/UpdateService.h"

#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "settings/SettingsDescription.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int DeviceInfoIdent = 202;

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// A description worth keeping: it parses and has sections to show.
bool isDescription(const QByteArray &body)
{
    const std::optional<QJsonObject> data = SettingsDescription::Parse(body);
    return data && !data->value(u"sectionList").toArray().isEmpty();
}

#ifdef Q_OS_WIN
// The download is the program the server vouches for.
bool matchesSha256(const QString &path, const QByteArray &sha256)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return !sha256.isEmpty() && file.open(QIODevice::ReadOnly) && hash.addData(&file) &&
           hash.result().toHex() == sha256;
}
#endif

} // namespace

TUpdateService::TUpdateService(TUpdateHost &host, const QUrl &updateBase, const QUrl &configBase,
                               QObject *parent, TUpdateLimits limits)
    : QObject(parent)
    , m_host(host)
    , m_updateBase(updateBase)
    , m_configBase(configBase)
    , m_limits(limits)
    , m_network(new QNetworkAccessManager(this))
{
}

TUpdateService::~TUpdateService()
{
    // Closing the window ends every transfer; none reports back to a window going away.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString TUpdateService::Tr(const QString &key) const
{
    return Translate(m_host.Language(), key);
}

QString TUpdateService::UpdateFolder()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA") + QStringLiteral("/Tarvessa/");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tarvessa/");
#endif
}

bool TUpdateService::Busy() const
{
    return m_modulesRunning || m_program;
}

QNetworkReply *TUpdateService::Get(const QUrl &url, const QString &traceId, qint64 cap,
                                   const std::function<bool(const QByteArray &)> &sink, TDone done)
{
    const auto trace = [url, traceId](int status, qint64 bytes, bool ok) {
        bool numeric = false;
        const int ident = traceId.toInt(&numeric);
        Trace::write({{QStringLiteral("t"), QStringLiteral("fetch")},
                      {QStringLiteral("id"), numeric ? QJsonValue(ident) : QJsonValue(traceId)},
                      {QStringLiteral("url"), url.toString()},
                      {QStringLiteral("status"), status},
                      {QStringLiteral("bytes"), bytes},
                      {QStringLiteral("ok"), ok}});
    };
    if (!UpdateInfo::IsWebAddress(url)) {
        trace(0, 0, false);
        done({false, 0, QByteArray(), QStringLiteral("not a web address: ") + url.toString()});
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_limits.TimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString(QStringLiteral("Quorvel/") + QCoreApplication::applicationVersion()));
    QNetworkReply *reply = m_network->get(request);

    struct TProgress
    {
        QByteArray body;
        qint64 received = 0;
        bool refused = false; // over the cap, or the sink could not take it
    };
    auto progress = std::make_shared<TProgress>();
    const auto take = [reply, progress, cap, sink] {
        const QByteArray piece = reply->readAll();
        progress->received += piece.size();
        if (progress->received > cap || (sink && !sink(piece)))
            progress->refused = true;
        else if (!sink)
            progress->body += piece;
        if (progress->refused)
            reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, [take, progress] {
        if (!progress->refused)
            take();
    });
    connect(reply, &QNetworkReply::finished, this, [=] {
        if (!progress->refused)
            take();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool complete = !length.isValid() || length.toLongLong() == progress->received;
        TAnswer answer;
        answer.Status = status;
        answer.Ok = reply->error() == QNetworkReply::NoError && !progress->refused &&
                    isSuccess(status) && complete && UpdateInfo::IsWebAddress(reply->url());
        answer.Body = answer.Ok ? progress->body : QByteArray();
        answer.Error = progress->refused ? QStringLiteral("too large")
                       : !complete       ? QStringLiteral("incomplete")
                                         : reply->errorString();
        trace(status, progress->received, answer.Ok);
        reply->deleteLater();
        done(answer);
    });
    return reply;
}

void TUpdateService::FetchText(int ident, const QUrl &url)
{
    Get(url, QString::number(ident), m_limits.TextBytes, nullptr, [this, ident](const TAnswer &a) {
        m_host.InfoExternal(ident, a.Ok ? QString::fromUtf8(a.Body) : QString());
    });
}

void TUpdateService::FetchStartTexts()
{
    if (!m_updateBase.isEmpty())
        FetchText(200, UpdateInfo::ProgramInfoUrl(m_updateBase, Process::BuildDate()));
    if (!m_configBase.isEmpty())
        FetchText(201, UpdateInfo::ModuleListUrl(m_configBase));
}

void TUpdateService::RequestDeviceInfo(const QString &name, const QString &type,
                                       const QString &imei, const QString &soft)
{
    if (m_updateBase.isEmpty())
        return;
    if (QNetworkReply *superseded = m_deviceInfo) {
        superseded->disconnect(this); // its answer, whatever it is, no longer counts
        superseded->abort();
        superseded->deleteLater();
    }
    m_deviceInfo = Get(
        UpdateInfo::DeviceInfoUrl(m_updateBase, name, type, imei, soft),
        QString::number(DeviceInfoIdent), m_limits.TextBytes, nullptr, [this](const TAnswer &a) {
            m_host.InfoExternal(DeviceInfoIdent, a.Ok ? QString::fromUtf8(a.Body) : QString());
        });
}

void TUpdateService::UpdateModules(const QString &moduleList)
{
    if (m_modulesRunning)
        return;
    m_modules = m_configBase.isEmpty() ? QList<UpdateInfo::TModule>()
                                       : UpdateInfo::ParseModuleList(moduleList);
    m_modulesListed = int(m_modules.size());
    m_modulesStored = 0;
    m_modulesRunning = true;
    NextModule();
}

void TUpdateService::NextModule()
{
    if (m_modules.isEmpty()) {
        m_modulesRunning = false;
        m_host.UpdateWellcome();
        Q_EMIT ModulesUpdated(m_modulesStored, m_modulesListed);
        return;
    }
    const UpdateInfo::TModule module = m_modules.takeFirst();
    Get(UpdateInfo::ModuleUrl(m_configBase, module.Id), QStringLiteral("module"),
        m_limits.DescriptionBytes, nullptr, [this, module](const TAnswer &answer) {
            if (answer.Ok)
                StoreModule(module, answer.Body);
            NextModule();
        });
}

void TUpdateService::StoreModule(const UpdateInfo::TModule &module, const QByteArray &body)
{
    if (!isDescription(body))
        return; // the stored one stays, and the type stays listed
    const QString type = QString::number(module.Id);
    // Written beside the stored file and swapped in whole, its time that of the description.
    QSaveFile file(Process::DataFolder() + type + QStringLiteral(".json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.flush() ||
        !file.setFileTime(module.Created, QFileDevice::FileModificationTime) || !file.commit())
        return;
    ++m_modulesStored;
    const TPortInfo *device = m_host.Q();
    if (device && device->DeviceVer() == type)
        m_host.ControlsLoadSettings(type);
}

void TUpdateService::UpdateProgram(const QUrl &url, const QByteArray &sha256)
{
    if (m_program)
        return;
    const QString folder = UpdateFolder();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("update_") +
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        FinishProgram(false, file->errorString());
        return;
    }
    m_host.ShowProgressText(Tr(QStringLiteral("mes_programloading")));
    m_program = Get(
        url, QStringLiteral("program"), m_limits.ProgramBytes,
        [file](const QByteArray &piece) { return file->write(piece) == piece.size(); },
        [this, file, path, sha256](const TAnswer &answer) {
            if (!answer.Ok) {
                file->cancelWriting();
                FinishProgram(false, answer.Error);
                return;
            }
            if (!file->commit()) {
                FinishProgram(false, file->errorString());
                return;
            }
            m_downloadedProgram = path;
#ifdef Q_OS_WIN
            // Run only what the server vouches for; the running program is swapped out only
            // once the new one runs, and put back if that fails.
            if (matchesSha256(path, sha256)) {
                const QString running = QCoreApplication::applicationFilePath();
                const QString backup =
                    UpdateFolder() + Process::BuildDate().toString(QStringLiteral("dd.MM.yyyy_")) +
                    QFileInfo(running).fileName();
                QFile::remove(backup);
                if (QFile::rename(running, backup)) {
                    if (QFile::copy(path, running) && QProcess::startDetached(running, {})) {
                        QCoreApplication::quit();
                        return;
                    }
                    QFile::remove(running);
                    QFile::rename(backup, running);
                }
            }
#else
            Q_UNUSED(sha256)
#endif
            FinishProgram(true, path);
        });
    if (m_program) {
        connect(m_program, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) {
                    m_host.SetLanguageIndicator(received, total > 0 ? total : 0);
                });
    }
}

void TUpdateService::CancelProgram()
{
    if (m_program)
        m_program->abort(); // ends as a failed download: the partial file goes
}

void TUpdateService::FinishProgram(bool ok, const QString &detail)
{
    m_program = nullptr;
    m_host.SetLanguageIndicator(0, 0);
    if (ok)
        m_host.MainHintShow(1, Tr(QStringLiteral("mes_programdownloaded")).arg(UpdateFolder()));
    else
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_programdownloadfailed")));
    m_host.UpdateWellcome();
    Q_EMIT ProgramUpdated(ok, detail);
}
