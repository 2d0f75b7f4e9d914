/*
 * Reads the answers of the update and configuration servers, builds the addresses to ask them at,
 * and sums the answers up for the welcome page. evaluate is where it comes together: it runs the
 * parsers on the texts, filters the module list by id and by the dates of local files, and picks
 * one message and at most one offer. Nothing here uses the network: the answers are passed in as
 * text, and an empty text stands for no answer.
 */
#include "update/UpdateInfo.h"

#include "i18n/Dictionary.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace UpdateInfo {

namespace {

constexpr int ConfigurationPort = 8089;

// The <info> element of an answer, text before "<info>" skipped. Declarations of a document
// type are refused: the answers need none, and they are how entities get in.
std::optional<QDomElement> infoElement(const QString &text, QDomDocument &document)
{
    // The character after the name is required, so that a longer tag name such as "information" is
    // not taken for the start.
    static const QRegularExpression infoStart(QStringLiteral(R"(<info[\s/>])"));
    const qsizetype start = text.indexOf(infoStart);
    if (start < 0)
        return std::nullopt;
    const QString xml = text.mid(start);
    if (xml.contains(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive) ||
        xml.contains(QStringLiteral("<!ENTITY"), Qt::CaseInsensitive))
        return std::nullopt;
    if (!document.setContent(xml))
        return std::nullopt;
    const QDomElement info = document.documentElement();
    if (info.tagName() != u"info")
        return std::nullopt;
    return info;
}

QUrl withPath(QUrl base, const QString &path)
{
    // A trailing slash of the base is dropped because the path brings its own: "/api/" and
    // "/info_device.php" give "/api/info_device.php".
    base.setPath(base.path().chopped(base.path().endsWith(u'/') ? 1 : 0) + path);
    return base;
}

QString tr(int language, const char *key)
{
    return translate(language, QString::fromLatin1(key));
}

} // namespace

std::optional<QDateTime> parseDate(const QString &text)
{
    // Takes 250131 or 2025-01-31, alone or followed by a space and 14:05 or 14:05:30. Groups 1 to
    // 3 hold the short date, 4 to 6 the long one and 7 to 9 the time.
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:(\d{2})(\d{2})(\d{2})|(\d{4})-(\d{2})-(\d{2}))(?: (\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool shortForm = match.capturedLength(1) > 0;
    const int year = shortForm ? 2000 + match.captured(1).toInt() : match.captured(4).toInt();
    const int month = match.captured(shortForm ? 2 : 5).toInt();
    const int day = match.captured(shortForm ? 3 : 6).toInt();
    const QDate date(year, month, day);
    // Groups that took no part in the match are empty and read as 0, so a date alone means
    // midnight.
    const QTime time(match.captured(7).toInt(), match.captured(8).toInt(),
                     match.captured(9).toInt());
    // The pattern checks only the digits: 250230 gets this far and fails here as 30 February.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<ProgramInfo> parseProgramInfo(const QString &text)
{
    QDomDocument document;
    const std::optional<QDomElement> info = infoElement(text, document);
    if (!info)
        return std::nullopt;
    ProgramInfo program;
    const QDomElement version = info->firstChildElement(QStringLiteral("version"));
    // An answer without a version is still well formed: the result has no version set, which
    // evaluate tells apart from the nullopt of an unreadable answer.
    if (version.isNull())
        return program;
    const std::optional<QDateTime> date = parseDate(version.attribute(QStringLiteral("date")));
    if (!date)
        return std::nullopt;
    program.version = *date;
    program.url = QUrl(version.attribute(QStringLiteral("url")));
    program.sha256 = version.attribute(QStringLiteral("sha256")).toLatin1().toLower();
    return program;
}

std::optional<DeviceInfo> parseDeviceInfo(const QString &text, int language, bool *found)
{
    QDomDocument document;
    const std::optional<QDomElement> info = infoElement(text, document);
    if (!info)
        return std::nullopt;
    const QDomElement element =
        info->firstChildElement(language == 1 ? QStringLiteral("en") : QStringLiteral("ru"));
    *found = !element.isNull();
    if (!*found)
        return DeviceInfo{};
    return DeviceInfo{element.attribute(QStringLiteral("name")), element.text(),
                      QUrl(element.attribute(QStringLiteral("URL")))};
}

QList<Module> parseModuleList(const QString &text)
{
    QList<Module> modules;
    const QJsonArray entries = QJsonDocument::fromJson(text.toUtf8())[u"data"].toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonValue id = entry[u"deviceTypeId"];
        const std::optional<QDateTime> created = parseDate(entry[u"createdAt"].toString());
        // The first entry without a readable date or an id ends the list; the modules before it
        // are kept.
        if (!created || id.isUndefined())
            break;
        // The id may come as a number or as text. Text that is no number becomes 0, which
        // acceptedModules refuses.
        const QString idText = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
        modules.append({idText.toInt(), *created});
    }
    return modules;
}

QList<Module> acceptedModules(const QList<Module> &modules, int *refused)
{
    constexpr int LastType = 255;
    QList<Module> accepted;
    QList<bool> named(LastType + 1, false);
    for (const Module &module : modules) {
        // The range is tested first because the id then serves as an index into `named`. Of a
        // repeated id the first entry wins: ids 7, 300, 7 leave one module and a refused count of
        // 2.
        if (module.id < 1 || module.id > LastType || named[module.id])
            continue;
        named[module.id] = true;
        accepted.append(module);
    }
    *refused = int(modules.size() - accepted.size());
    return accepted;
}

QString newerModules(const QList<Module> &modules, const QString &dataFolder,
                     const QDateTime &buildDate)
{
    QStringList newer;
    for (const Module &module : modules) {
        const QFileInfo file(dataFolder + QString::number(module.id) + QStringLiteral(".json"));
        // A missing file counts as older, so its module is listed too, provided it was created
        // after the build.
        const bool older = !file.exists() || file.lastModified() < module.created;
        if (module.created > buildDate && older)
            newer.append(u'v' + QString::number(module.id));
    }
    return newer.join(QStringLiteral("; "));
}

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"http" || url.scheme() == u"https");
}

QUrl programInfoUrl(const QUrl &updateBase, const QDate &buildDate)
{
    QUrl url = withPath(updateBase, QStringLiteral("/info_application.php"));
    url.setQuery(QStringLiteral("soft=") + buildDate.toString(QStringLiteral("yyyyMMdd")));
    return url;
}

QUrl deviceInfoUrl(const QUrl &updateBase, const QString &name, const QString &type,
                   const QString &imei, const QString &soft)
{
    QUrl url = withPath(updateBase, QStringLiteral("/info_device.php"));
    const auto value = [](const QString &text) {
        // Encoding turns an "&" inside a value into "%26", so a device name cannot start another
        // parameter.
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    url.setQuery(QStringLiteral("idsn=") + value(name) + QStringLiteral("&type=") + value(type) +
                     QStringLiteral("&imei=") + value(imei) + QStringLiteral("&soft=") +
                     value(soft),
                 QUrl::StrictMode);
    return url;
}

QUrl moduleListUrl(const QUrl &configBase)
{
    QUrl url =
        withPath(configBase, QStringLiteral("/public-api/v1/device-types/configurations/current"));
    // Keeps a port given in the base address and falls back to ConfigurationPort when it has none.
    url.setPort(configBase.port(ConfigurationPort));
    return url;
}

QUrl moduleUrl(const QUrl &configBase, int type)
{
    QUrl url = withPath(configBase, QStringLiteral("/public-api/v1/device-types/%1/configuration/"
                                                   "with-translations")
                                        .arg(type));
    url.setPort(configBase.port(ConfigurationPort));
    return url;
}

WelcomeState evaluate(const QString &programInfo, const QString &moduleList,
                      const QString &deviceInfo, int language, const QDate &buildDate,
                      const QString &dataFolder, const WelcomeState &previous,
                      ServerState updateServer)
{
    // Starts from an empty state: of the previous one only the caption and text can be carried
    // over. An empty answer is skipped, not marked as malformed.
    WelcomeState state;
    if (!programInfo.isEmpty()) {
        if (const std::optional<ProgramInfo> program = parseProgramInfo(programInfo)) {
            state.version = program->version;
            state.programUrl = program->url;
            state.programSha256 = program->sha256;
        } else {
            state.malformed = true;
        }
    }

    state.caption = tr(language, "_WellcomeCaption");
    state.text = tr(language, "_WellcomeText");
    if (!deviceInfo.isEmpty()) {
        bool found = false;
        if (const std::optional<DeviceInfo> device =
                parseDeviceInfo(deviceInfo, language, &found)) {
            if (found) {
                state.caption = device->caption;
                state.text = device->text;
                state.page = device->page;
            } else {
                // The answer is readable but has nothing in this language: the texts shown before
                // stay, in place of the welcome texts set above.
                state.caption = previous.caption;
                state.text = previous.text;
            }
        } else {
            state.malformed = true;
        }
    }

    // Midnight of the build day: a version dated that day without a time is not newer, one dated
    // that day at 10:00 is.
    const QDateTime build(buildDate, QTime(0, 0));
    if (!moduleList.isEmpty()) {
        int refused = 0;
        state.modules =
            newerModules(acceptedModules(parseModuleList(moduleList), &refused), dataFolder, build);
    }

    const QString softVersion = tr(language, "_SoftVersion") + QStringLiteral(": ") +
                                buildDate.toString(QStringLiteral("dd.MM.yyyy"));
    state.label2 = softVersion;
    // A newer program goes before newer modules, so only one button is offered; the modules are
    // still listed in the state.
    if (state.version.isValid() && state.version > build) {
        const QLocale locale(language == 0 ? QLocale::Russian : QLocale::English);
        state.label1 = tr(language, "mes_versionupdate") + QStringLiteral(": ") +
                       locale.toString(state.version.date(), QLocale::ShortFormat);
        state.button = WelcomeState::ProgramOffer;
    } else if (!state.modules.isEmpty()) {
        state.label1 = tr(language, "mes_moduleupdate");
        state.label2 = state.modules;
        state.button = WelcomeState::ModulesOffer;
    } else if (state.version.isValid()) {
        state.label1 = tr(language, "mes_versionislast");
    } else {
        // Neither a version nor a newer module is known, so the message tells why, by the state of
        // the update server.
        state.label1 =
            tr(language, updateServer == ServerState::NotConfigured ? "mes_updatenoserver"
                         : updateServer == ServerState::Unreachable ? "mes_updateunreachable"
                                                                    : "mes_versionempty");
    }
    return state;
}

} // namespace UpdateInfo
