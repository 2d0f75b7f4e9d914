#include "update/UpdateService.h"

#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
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
    const std::optional<QJsonObject> data = SettingsDescription::parse(body);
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

UpdateService::UpdateService(UpdateHost &host, const QUrl &updateBase, const QUrl &configBase,
                             QObject *parent, UpdateLimits limits)
    : QObject(parent)
    , m_host(host)
    , m_updateBase(updateBase)
    , m_configBase(configBase)
    , m_limits(limits)
    , m_network(new QNetworkAccessManager(this))
{
}

UpdateService::~UpdateService()
{
    // Closing the window ends every transfer; none reports back to a window going away.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString UpdateService::translated(const QString &key) const
{
    return translate(m_host.language(), key);
}

QString UpdateService::updateFolder()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA") + QStringLiteral("/Tarvessa/");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tarvessa/");
#endif
}

bool UpdateService::busy() const
{
    return m_modulesRunning || m_program;
}

QNetworkReply *UpdateService::fetch(const QUrl &url, const QString &traceId, qint64 cap,
                                    const std::function<bool(const QByteArray &)> &sink, Done done)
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
    if (!UpdateInfo::isWebAddress(url)) {
        trace(0, 0, false);
        done({false, 0, QByteArray(), QStringLiteral("not a web address: ") + url.toString()});
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_limits.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString(QStringLiteral("Quorvel/") + QCoreApplication::applicationVersion()));
    QNetworkReply *reply = m_network->get(request);

    struct Progress
    {
        QByteArray body;
        qint64 received = 0;
        bool refused = false; // over the cap, or the sink could not take it
    };
    auto progress = std::make_shared<Progress>();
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
        Answer answer;
        answer.status = status;
        answer.ok = reply->error() == QNetworkReply::NoError && !progress->refused &&
                    isSuccess(status) && complete && UpdateInfo::isWebAddress(reply->url());
        answer.body = answer.ok ? progress->body : QByteArray();
        answer.error = progress->refused ? QStringLiteral("too large")
                       : !complete       ? QStringLiteral("incomplete")
                                         : reply->errorString();
        trace(status, progress->received, answer.ok);
        reply->deleteLater();
        done(answer);
    });
    return reply;
}

void UpdateService::fetchText(int ident, const QUrl &url)
{
    fetch(url, QString::number(ident), m_limits.textBytes, nullptr, [this, ident](const Answer &a) {
        m_host.showExternalInfo(ident, a.ok ? QString::fromUtf8(a.body) : QString());
    });
}

void UpdateService::fetchStartTexts()
{
    if (!m_updateBase.isEmpty())
        fetchText(200, UpdateInfo::programInfoUrl(m_updateBase, Process::buildDate()));
    if (!m_configBase.isEmpty())
        fetchText(201, UpdateInfo::moduleListUrl(m_configBase));
}

void UpdateService::requestDeviceInfo(const QString &name, const QString &type, const QString &imei,
                                      const QString &soft)
{
    if (m_updateBase.isEmpty())
        return;
    if (QNetworkReply *superseded = m_deviceInfo) {
        superseded->disconnect(this); // its answer, whatever it is, no longer counts
        superseded->abort();
        superseded->deleteLater();
    }
    m_deviceInfo = fetch(
        UpdateInfo::deviceInfoUrl(m_updateBase, name, type, imei, soft),
        QString::number(DeviceInfoIdent), m_limits.textBytes, nullptr, [this](const Answer &a) {
            m_host.showExternalInfo(DeviceInfoIdent, a.ok ? QString::fromUtf8(a.body) : QString());
        });
}

void UpdateService::updateModules(const QString &moduleList)
{
    if (m_modulesRunning)
        return;
    m_modules = m_configBase.isEmpty() ? QList<UpdateInfo::Module>()
                                       : UpdateInfo::parseModuleList(moduleList);
    m_modulesListed = int(m_modules.size());
    m_modulesStored = 0;
    m_modulesRunning = true;
    nextModule();
}

void UpdateService::nextModule()
{
    if (m_modules.isEmpty()) {
        m_modulesRunning = false;
        m_host.updateWelcomePage();
        Q_EMIT modulesUpdated(m_modulesStored, m_modulesListed);
        return;
    }
    const UpdateInfo::Module module = m_modules.takeFirst();
    fetch(UpdateInfo::moduleUrl(m_configBase, module.id), QStringLiteral("module"),
          m_limits.descriptionBytes, nullptr, [this, module](const Answer &answer) {
              if (answer.ok)
                  storeModule(module, answer.body);
              nextModule();
          });
}

void UpdateService::storeModule(const UpdateInfo::Module &module, const QByteArray &body)
{
    if (!isDescription(body))
        return; // the stored one stays, and the type stays listed
    const QString type = QString::number(module.id);
    // Written beside the stored file and swapped in whole, its time that of the description.
    QSaveFile file(Process::dataFolder() + type + QStringLiteral(".json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.flush() ||
        !file.setFileTime(module.created, QFileDevice::FileModificationTime) || !file.commit())
        return;
    ++m_modulesStored;
    const Device *device = m_host.currentDevice();
    if (device && device->type() == type)
        m_host.loadSettingsPage(type);
}

void UpdateService::updateProgram(const QUrl &url, const QByteArray &sha256)
{
    if (m_program)
        return;
    const QString folder = updateFolder();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("update_") +
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        finishProgram(false, file->errorString());
        return;
    }
    m_host.showProgressText(translated(QStringLiteral("mes_programloading")));
    m_program = fetch(
        url, QStringLiteral("program"), m_limits.programBytes,
        [file](const QByteArray &piece) { return file->write(piece) == piece.size(); },
        [this, file, path, sha256](const Answer &answer) {
            if (!answer.ok) {
                file->cancelWriting();
                finishProgram(false, answer.error);
                return;
            }
            if (!file->commit()) {
                finishProgram(false, file->errorString());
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
            finishProgram(true, path);
        });
    if (m_program) {
        connect(m_program, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) {
                    m_host.showProgress(received, total > 0 ? total : 0);
                });
    }
}

void UpdateService::cancelProgram()
{
    if (m_program)
        m_program->abort(); // ends as a failed download: the partial file goes
}

void UpdateService::finishProgram(bool ok, const QString &detail)
{
    m_program = nullptr;
    m_host.showProgress(0, 0);
    if (ok)
        m_host.showHint(1, translated(QStringLiteral("mes_programdownloaded")).arg(updateFolder()));
    else
        m_host.showHint(0, translated(QStringLiteral("mes_programdownloadfailed")));
    m_host.updateWelcomePage();
    Q_EMIT programUpdated(ok, detail);
}
