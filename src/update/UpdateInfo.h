#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What the update server and the configuration service answer, and what the welcome page makes
// of it. Nothing here touches the network or a widget.
namespace UpdateInfo {

// The newest program: when it was built, where it is, and (optionally) its SHA-256 in hex.
struct ProgramInfo
{
    QDateTime version;
    QUrl url;
    QByteArray sha256;
};

// What the update server says about the attached device, in one language.
struct DeviceInfo
{
    QString caption;
    QString text;
    QUrl page; // a news page for the device; empty when none
};

// A device type whose description the configuration service holds, and when it was made.
struct Module
{
    int id = 0;
    QDateTime created;
};

// "yymmdd" (20yy) or "yyyy-MM-dd", either optionally followed by " hh:mm" or " hh:mm:ss".
std::optional<QDateTime> parseDate(const QString &text);

// The program information; nullopt when the text is no well-formed <info> document, or its
// version's date cannot be read. Text before the first "<info>" is skipped.
std::optional<ProgramInfo> parseProgramInfo(const QString &text);
// The device information in `language` (0 Russian, 1 English); nullopt when the text is no
// well-formed <info> document. An <info> without that language's element gives no caption and
// no text (`found` false).
std::optional<DeviceInfo> parseDeviceInfo(const QString &text, int language, bool *found);
// The entries of the device-type list, in order, up to the first that cannot be read.
QList<Module> parseModuleList(const QString &text);
// The entries worth a download: a device type is numbered 1 to 255, and each is fetched once,
// so no list makes the program store more descriptions than there are types. `refused` counts
// the others (an id out of that range, a type named again).
QList<Module> acceptedModules(const QList<Module> &modules, int *refused);
// The types whose description was made after `buildDate` and is newer than the file the data
// folder holds: "v205; v213".
QString newerModules(const QList<Module> &modules, const QString &dataFolder,
                     const QDateTime &buildDate);

// Only what a plain web address names is fetched.
bool isWebAddress(const QUrl &url);
// The addresses asked; `updateBase` and `configBase` are scheme, host and optional path. The
// configuration service listens on port 8089 unless its base names another.
QUrl programInfoUrl(const QUrl &updateBase, const QDate &buildDate);
QUrl deviceInfoUrl(const QUrl &updateBase, const QString &name, const QString &type,
                   const QString &imei, const QString &soft);
QUrl moduleListUrl(const QUrl &configBase);
QUrl moduleUrl(const QUrl &configBase, int type);

// How the update server's answer to the program information stands.
enum class ServerState
{
    NotConfigured, // no server named: nothing is asked
    Asking,
    Answered,
    Unreachable, // refused, silent until the time-out, or not a whole 2xx answer
};

// A newer program downloaded and kept in the update folder; `verified` when its SHA-256 matched
// the published one.
struct KeptProgram
{
    QString path;
    bool verified = false;
};

// What the welcome page shows.
struct WelcomeState
{
    enum Offer
    {
        NoOffer,
        ProgramOffer,
        ModulesOffer
    };
    QString caption;
    QString text;
    QUrl page;
    QString label1;
    QString label2;
    Offer button = NoOffer;
    QDateTime version; // the newest program's date, invalid when unknown
    QUrl programUrl;
    QByteArray programSha256;
    QString modules;        // "v205; v213" when newer descriptions wait
    bool malformed = false; // an answer arrived and could not be read
};

// Evaluates the three answers (empty: not fetched, or the fetch failed). A device answer without
// the language's element keeps the caption and text of `previous`. Without program information
// the strip says why: no server named, the server not reached, or nothing known yet.
WelcomeState evaluate(const QString &programInfo, const QString &moduleList,
                      const QString &deviceInfo, int language, const QDate &buildDate,
                      const QString &dataFolder, const WelcomeState &previous,
                      ServerState updateServer);

} // namespace UpdateInfo
