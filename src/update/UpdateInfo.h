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
struct TProgramInfo
{
    QDateTime Version;
    QUrl Url;
    QByteArray Sha256;
};

// What the update server says about the attached device, in one language.
struct TDeviceInfo
{
    QString Caption;
    QString Text;
    QUrl Page; // a news page for the device; empty when none
};

// A device type whose description the configuration service holds, and when it was made.
struct TModule
{
    int Id = 0;
    QDateTime Created;
};

// "yymmdd" (20yy) or "yyyy-MM-dd", either optionally followed by " hh:mm" or " hh:mm:ss".
std::optional<QDateTime> ParseDate(const QString &text);

// The program information; nullopt when the text is no well-formed <info> document, or its
// version's date cannot be read. Text before the first "<info>" is skipped.
std::optional<TProgramInfo> ParseProgramInfo(const QString &text);
// The device information in `language` (0 Russian, 1 English); nullopt when the text is no
// well-formed <info> document. An <info> without that language's element gives no caption and
// no text (`found` false).
std::optional<TDeviceInfo> ParseDeviceInfo(const QString &text, int language, bool *found);
// The entries of the device-type list, in order, up to the first that cannot be read.
QList<TModule> ParseModuleList(const QString &text);
// The types whose description was made after `buildDate` and is newer than the file the data
// folder holds: "v205; v213".
QString NewerModules(const QList<TModule> &modules, const QString &dataFolder,
                     const QDateTime &buildDate);

// Only what a plain web address names is fetched.
bool IsWebAddress(const QUrl &url);
// The addresses asked; `updateBase` and `configBase` are scheme, host and optional path. The
// configuration service listens on port 8089 unless its base names another.
QUrl ProgramInfoUrl(const QUrl &updateBase, const QDate &buildDate);
QUrl DeviceInfoUrl(const QUrl &updateBase, const QString &name, const QString &type,
                   const QString &imei, const QString &soft);
QUrl ModuleListUrl(const QUrl &configBase);
QUrl ModuleUrl(const QUrl &configBase, int type);

// What the welcome page shows.
struct TWelcomeState
{
    enum Offer
    {
        NoOffer,
        ProgramOffer,
        ModulesOffer
    };
    QString Caption;
    QString Text;
    QUrl Page;
    QString Label1;
    QString Label2;
    Offer Button = NoOffer;
    QDateTime Version; // the newest program's date, invalid when unknown
    QUrl ProgramUrl;
    QByteArray ProgramSha256;
    QString Modules;        // "v205; v213" when newer descriptions wait
    bool Malformed = false; // an answer arrived and could not be read
};

// Evaluates the three answers (empty: not fetched, or the fetch failed). A device answer without
// the language's element keeps the caption and text of `previous`.
TWelcomeState Evaluate(const QString &programInfo, const QString &moduleList,
                       const QString &deviceInfo, int language, const QDate &buildDate,
                       const QString &dataFolder, const TWelcomeState &previous);

} // namespace UpdateInfo
