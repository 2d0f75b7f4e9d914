/*
 * Carries out the requests to the update server and the configuration service and hands the
 * results to the host window. Every request goes through fetch(), which counts the bytes against a
 * cap and calls back once with an Answer. Three texts run side by side through fetchText(), each
 * in its own member pointer; descriptions are fetched one after the other by nextModule(); a
 * program is written to disk piece by piece, then passes takeProgram() and finishProgram(). The
 * member pointers and m_modulesRunning tell what is still under way, so they are cleared before
 * the host is told of a result.
 */
#include "update/UpdateService.h"

#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "settings/SettingsDescription.h"
#include "update/ProgramInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <memory>

namespace {

constexpr int DeviceInfoIdent = 202;
// What the network layer may hold of an answer before it is read: the running count then
// passes a cap within this much of it.
constexpr qint64 ReadPieceBytes = 64 * 1024;

// The status is 0 when no HTTP answer came, so a failed connection falls out here too. 204 passes,
// 304 does not.
bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// A description worth keeping: it parses, has sections to show and no more settings than
// `mostSettings`.
// A description the page can be built from, within the bounds of any real type.
bool isDescription(const QByteArray &body)
{
    const std::optional<QJsonObject> data = SettingsDescription::parse(body);
    return data && !data->value(u"sectionList").toArray().isEmpty();
}

// The description stored for `type`: a file of the data folder named by a type number.
bool isModuleFile(const QFileInfo &file)
{
    // completeBaseName() keeps all but the last suffix: "205.json" counts, "205.old.json" leaves
    // "205.old", which is no number, and is passed over.
    bool numeric = false;
    file.completeBaseName().toInt(&numeric);
    return numeric && file.suffix() == u"json";
}

} // namespace

UpdateService::UpdateService(UpdateHost &host, const QUrl &updateBase, const QUrl &configBase,
                             QObject *parent, UpdateLimits limits)
    : QObject(parent)
    , m_host(host)
    , m_updateBase(updateBase)
    , m_configBase(configBase)
    , m_limits(limits)
    , m_network(new QNetworkAccessManager(this))
    , m_startInstaller(ProgramInstall::startInstaller)
{
}

// Aborting makes a reply finish, and its handler would call the host. Each reply is therefore
// disconnected first. The replies are found as children of the network manager, which is their
// parent.
UpdateService::~UpdateService()
{
    // Closing the window ends every transfer; none reports back to a window going away.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

// The language is asked for at each call, so a hint shown at the end of a long download follows a
// language switched meanwhile.
QString UpdateService::translated(const QString &key) const
{
    return translate(m_host.context().language(), key);
}

// The three texts do not count as busy; checking() covers those.
bool UpdateService::busy() const
{
    return m_modulesRunning || m_program;
}

// Returns the running reply, or null when the address is refused. In that case `done` has already
// run before the return, so callers have to be ready for their callback inside this call. `sink`
// and `done` are copied into the handlers and live as long as the connections do.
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
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString(QStringLiteral("Quorvel/") + QCoreApplication::applicationVersion()));
    // The connection ends with the fetch: nothing is read from it afterwards.
    request.setRawHeader("Connection", "close");
    QNetworkReply *reply = m_network->get(request);
    // The network layer holds a piece at most: the answer is counted as it arrives.
    reply->setReadBufferSize(qMin(cap + 1, ReadPieceBytes));

    struct Progress
    {
        QByteArray body;
        qint64 received = 0;
        bool refused = false; // over the cap, or the sink could not take it
    };
    // Shared by the two handlers below, which both outlive this call.
    auto progress = std::make_shared<Progress>();
    const auto take = [reply, progress, cap, sink] {
        const QByteArray piece = reply->readAll();
        // The bytes are counted before they are stored or passed on, so a piece that crosses the
        // cap never reaches the body or the sink. With a cap of 100 the read buffer is 101 bytes:
        // a longer answer shows up as 101, is over 100 and is refused.
        progress->received += piece.size();
        if (progress->received > cap || (sink && !sink(piece)))
            progress->refused = true;
        else if (!sink)
            progress->body += piece;
        // The flag has to be set before this: aborting makes the reply finish, and the finish
        // handler must find `refused` set to leave the rest unread and report the right error.
        if (progress->refused)
            reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, [take, progress] {
        if (!progress->refused)
            take();
    });
    connect(reply, &QNetworkReply::finished, this, [=] {
        // Bytes may still wait in the buffer when the reply finishes; without this last read a
        // good answer would look incomplete. After an abort the reply is closed and there is
        // nothing to read.
        if (!progress->refused && reply->isReadable())
            take();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A server that names no length is taken at its word. Otherwise the count must match: 5000
        // announced and 4200 received gives "incomplete".
        const bool complete = !length.isValid() || length.toLongLong() == progress->received;
        Answer answer;
        answer.status = status;
        // reply->url() is the address after redirects, so where the answer really came from is
        // checked again, not just the address first asked.
        answer.ok = reply->error() == QNetworkReply::NoError && !progress->refused &&
                    isSuccess(status) && complete && UpdateInfo::isWebAddress(reply->url());
        answer.body = answer.ok ? progress->body : QByteArray();
        // The refusal is tested first because an aborted transfer usually falls short of its
        // length as well and would otherwise be called incomplete.
        answer.error = progress->refused ? QStringLiteral("too large")
                       : !complete       ? QStringLiteral("incomplete")
                                         : reply->errorString();
        trace(status, progress->received, answer.ok);
        // The reply is still emitting its signal here, so it can't be deleted at once.
        reply->deleteLater();
        done(answer);
    });
    return reply;
}

// `running` is captured by reference and written when the answer comes, so it has to be a member
// of this object, not a local variable.
void UpdateService::fetchText(int ident, const QUrl &url, QPointer<QNetworkReply> &running)
{
    if (QNetworkReply *superseded = running) {
        // This must come before the abort. Otherwise the old callback would report the server
        // unreachable and clear `running`. It also cuts off the handler that deletes the reply,
        // hence the deleteLater() below.
        superseded->disconnect(this); // its answer, whatever it is, no longer counts
        superseded->abort();
        superseded->deleteLater();
    }
    running =
        fetch(url, QString::number(ident), m_limits.textBytes, nullptr,
              [this, ident, &running](const Answer &a) {
                  // Cleared before the host is called, so that checking() no longer counts this
                  // text while the page is being redrawn.
                  running = nullptr;
                  const bool fromUpdateServer = ident != 201;
                  // Just the program information moves the server's state; a failed device request
                  // gives a hint but leaves m_updateServer alone.
                  if (ident == 200)
                      m_updateServer = a.ok ? UpdateInfo::ServerState::Answered
                                            : UpdateInfo::ServerState::Unreachable;
                  if (!a.ok)
                      m_host.context().showHint(
                          HintKind::Notice,
                          translated(fromUpdateServer ? QStringLiteral("mes_updateunreachable")
                                                      : QStringLiteral("mes_configunreachable")));
                  // The host is told of a failure as well, by an empty text, so it need not wait
                  // for an answer that won't come.
                  m_host.showExternalInfo(ident, a.ok ? QString::fromUtf8(a.body) : QString());
              });
}

void UpdateService::fetchStartTexts()
{
    if (m_updateBase.isEmpty()) {
        m_updateServer = UpdateInfo::ServerState::NotConfigured;
    } else {
        // Set before the request, since an address that fetch() refuses is answered within the
        // call and sets Unreachable; setting Asking afterwards would hide that.
        m_updateServer = UpdateInfo::ServerState::Asking;
        fetchText(200, UpdateInfo::programInfoUrl(m_updateBase, Process::buildDate()),
                  m_programInfo);
    }
    if (!m_configBase.isEmpty())
        fetchText(201, UpdateInfo::moduleListUrl(m_configBase), m_moduleList);
}

void UpdateService::checkAgain()
{
    fetchStartTexts();
    if (!m_deviceInfoUrl.isEmpty())
        fetchText(DeviceInfoIdent, m_deviceInfoUrl, m_deviceInfo);
}

bool UpdateService::checking() const
{
    return m_programInfo || m_moduleList || m_deviceInfo;
}

void UpdateService::requestDeviceInfo(const QString &name, const QString &type, const QString &imei,
                                      const QString &soft)
{
    if (m_updateBase.isEmpty())
        return;
    // Remembered so that checkAgain() can repeat the request without knowing the device. It stays
    // empty as long as no update server is named.
    m_deviceInfoUrl = UpdateInfo::deviceInfoUrl(m_updateBase, name, type, imei, soft);
    fetchText(DeviceInfoIdent, m_deviceInfoUrl, m_deviceInfo);
}

// A call during a running round is dropped without a signal. Without a configuration base the list
// is empty, and modulesUpdated(0, 0) is emitted before this returns.
void UpdateService::updateModules(const QString &moduleList)
{
    if (m_modulesRunning)
        return;
    int refused = 0;
    m_modules =
        m_configBase.isEmpty()
            ? QList<UpdateInfo::Module>()
            : UpdateInfo::acceptedModules(UpdateInfo::parseModuleList(moduleList), &refused);
    // Refused entries count as listed, so the report shows the shortfall. A list of 205, 213, 205,
    // 300 gives two accepted and two refused: listed is 4, and stored can reach 2.
    m_modulesListed = int(m_modules.size()) + refused;
    m_modulesStored = 0;
    m_modulesRunning = true;
    nextModule();
}

// Takes one type off the list and calls itself again from the callback, until the list is empty. A
// type that fails is skipped and not tried again in this round.
void UpdateService::nextModule()
{
    if (m_modules.isEmpty()) {
        // Cleared before the page update and the signal, so both see the round as over and a
        // receiver may start a new one.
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

// Adds up the numbered descriptions on disk, leaving out the file about to be replaced. With 60
// MiB stored, 5 of them in the old 205.json, a new one of 8 MiB makes 63 and fits under 64; for a
// type not stored yet it would make 68 and be refused.
bool UpdateService::fitsStore(const UpdateInfo::Module &module, qint64 size) const
{
    qint64 total = size;
    const QString replaced = QString::number(module.id) + QStringLiteral(".json");
    const QFileInfoList stored =
        QDir(Process::dataFolder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    for (const QFileInfo &file : stored) {
        if (isModuleFile(file) && file.fileName() != replaced)
            total += file.size();
    }
    return total <= m_limits.storedModuleBytes;
}

void UpdateService::storeModule(const UpdateInfo::Module &module, const QByteArray &body)
{
    // What is refused leaves the stored one as it was, and the type stays listed.
    if (!isDescription(body) || !fitsStore(module, body.size()))
        return;
    const QString type = QString::number(module.id);
    // Written beside the stored file and swapped in whole, its time that of the description.
    QSaveFile file(Process::dataFolder() + type + QStringLiteral(".json"));
    // The flush has to precede setFileTime(), or a later write of buffered data would change the
    // time again. That time is what newerModules() compares, so a wrong one would offer the
    // description again or hide a newer one. On any failure the uncommitted file is discarded with
    // `file`.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.flush() ||
        !file.setFileTime(module.created, QFileDevice::FileModificationTime) || !file.commit())
        return;
    ++m_modulesStored;
    const Device *device = m_host.currentDevice();
    // The page on display was built from the old description, so it is loaded anew when it belongs
    // to this type.
    if (device && device->type() == type)
        m_host.loadSettingsPage(type);
}

// Ignored while a program is already being fetched. The QSaveFile is shared by the sink and the
// callback, so it stays open for the whole transfer, and the final name appears only on commit().
void UpdateService::updateProgram(const QUrl &url, const QByteArray &sha256)
{
    if (m_program)
        return;
    QDir().mkpath(Process::updateFolder());
    const QString path = ProgramInstall::downloadPath();
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        finishProgram(ProgramOutcome::Failed, file->errorString());
        return;
    }
    m_host.showProgressText(translated(QStringLiteral("mes_programloading")));
    m_program = fetch(
        url, QStringLiteral("program"), m_limits.programBytes,
        [file](const QByteArray &piece) { return file->write(piece) == piece.size(); },
        [this, file, path, sha256](const Answer &answer) {
            if (!answer.ok) {
                file->cancelWriting();
                finishProgram(ProgramOutcome::Failed, answer.error);
            } else if (!file->commit()) {
                finishProgram(ProgramOutcome::Failed, file->errorString());
            } else {
                takeProgram(path, sha256);
            }
        });
    // Null when fetch() refused the address; finishProgram() has then already run.
    if (m_program) {
        connect(m_program, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) {
                    // The total is -1 while the server has named no length; the host gets 0
                    // instead.
                    m_host.showProgress(received, total > 0 ? total : 0);
                });
    }
}

void UpdateService::setInstallerStarter(std::function<bool(const QString &)> start)
{
    m_startInstaller = std::move(start);
}

// Runs after the commit, so the checksum is taken from the file as it lies on disk. The kept
// program is recorded before finishProgram(), whose page update may already ask for it.
void UpdateService::takeProgram(const QString &path, const QByteArray &sha256)
{
    switch (ProgramInstall::checkSha256(path, sha256)) {
    case ProgramInstall::Check::Differs:
        QFile::remove(path);
        finishProgram(ProgramOutcome::Refused,
                      QStringLiteral("the SHA-256 differs from the published one; deleted"));
        return;
    case ProgramInstall::Check::Unpublished:
        m_downloadedProgram = {path, false};
        finishProgram(ProgramOutcome::Unverified,
                      path + QStringLiteral(" (not verified: no SHA-256 was published)"));
        return;
    case ProgramInstall::Check::Matches:
        m_downloadedProgram = {path, true};
        if (m_startInstaller(path)) {
            // The outcome is reported before quit(), while the window is still there to show it.
            finishProgram(ProgramOutcome::Installing, QStringLiteral("installer started: ") + path);
            QCoreApplication::quit(); // the installer replaces the running program
        } else {
            finishProgram(ProgramOutcome::Kept, path);
        }
        return;
    }
}

void UpdateService::cancelProgram()
{
    if (m_program)
        m_program->abort(); // ends as a failed download: the partial file goes
}

// Common end of every program download. The pointer is cleared first so that busy() is false while
// the host redraws. The signal's `ok` is true for a kept program too, verified or not; just Failed
// and Refused give false.
void UpdateService::finishProgram(ProgramOutcome outcome, const QString &detail)
{
    m_program = nullptr;
    m_host.showProgress(0, 0);
    const QString folder = Process::updateFolder();
    switch (outcome) {
    case ProgramOutcome::Failed:
        m_host.context().showHint(HintKind::Alarm,
                                  translated(QStringLiteral("mes_programdownloadfailed")));
        break;
    case ProgramOutcome::Refused:
        m_host.context().showHint(HintKind::Alarm,
                                  translated(QStringLiteral("mes_programrefused")));
        break;
    case ProgramOutcome::Unverified:
        m_host.context().showHint(HintKind::Notice,
                                  translated(QStringLiteral("mes_programunverified")).arg(folder));
        break;
    case ProgramOutcome::Kept:
        m_host.context().showHint(HintKind::Success,
                                  translated(QStringLiteral("mes_programdownloaded")).arg(folder));
        break;
    case ProgramOutcome::Installing:
        m_host.context().showHint(HintKind::Success,
                                  translated(QStringLiteral("mes_programinstalling")));
        break;
    }
    m_host.updateWelcomePage();
    Q_EMIT programUpdated(outcome != ProgramOutcome::Failed && outcome != ProgramOutcome::Refused,
                          detail);
}
