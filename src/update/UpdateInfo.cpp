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
    base.setPath(base.path().chopped(base.path().endsWith(u'/') ? 1 : 0) + path);
    return base;
}

QString tr(int language, const char *key)
{
    return Translate(language, QString::fromLatin1(key));
}

} // namespace

std::optional<QDateTime> ParseDate(const QString &text)
{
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
    const QTime time(match.captured(7).toInt(), match.captured(8).toInt(),
                     match.captured(9).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<TProgramInfo> ParseProgramInfo(const QString &text)
{
    QDomDocument document;
    const std::optional<QDomElement> info = infoElement(text, document);
    if (!info)
        return std::nullopt;
    TProgramInfo program;
    const QDomElement version = info->firstChildElement(QStringLiteral("version"));
    if (version.isNull())
        return program;
    const std::optional<QDateTime> date = ParseDate(version.attribute(QStringLiteral("date")));
    if (!date)
        return std::nullopt;
    program.Version = *date;
    program.Url = QUrl(version.attribute(QStringLiteral("url")));
    program.Sha256 = version.attribute(QStringLiteral("sha256")).toLatin1().toLower();
    return program;
}

std::optional<TDeviceInfo> ParseDeviceInfo(const QString &text, int language, bool *found)
{
    QDomDocument document;
    const std::optional<QDomElement> info = infoElement(text, document);
    if (!info)
        return std::nullopt;
    const QDomElement element =
        info->firstChildElement(language == 1 ? QStringLiteral("en") : QStringLiteral("ru"));
    *found = !element.isNull();
    if (!*found)
        return TDeviceInfo{};
    return TDeviceInfo{element.attribute(QStringLiteral("name")), element.text(),
                       QUrl(element.attribute(QStringLiteral("URL")))};
}

QList<TModule> ParseModuleList(const QString &text)
{
    QList<TModule> modules;
    const QJsonArray entries = QJsonDocument::fromJson(text.toUtf8())[u"data"].toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonValue id = entry[u"deviceTypeId"];
        const std::optional<QDateTime> created = ParseDate(entry[u"createdAt"].toString());
        if (!created || id.isUndefined())
            break;
        const QString idText = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
        modules.append({idText.toInt(), *created});
    }
    return modules;
}

QString NewerModules(const QList<TModule> &modules, const QString &dataFolder,
                     const QDateTime &buildDate)
{
    QStringList newer;
    for (const TModule &module : modules) {
        const QFileInfo file(dataFolder + QString::number(module.Id) + QStringLiteral(".json"));
        const bool older = !file.exists() || file.lastModified() < module.Created;
        if (module.Created > buildDate && older)
            newer.append(u'v' + QString::number(module.Id));
    }
    return newer.join(QStringLiteral("; "));
}

bool IsWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"http" || url.scheme() == u"https");
}

QUrl ProgramInfoUrl(const QUrl &updateBase, const QDate &buildDate)
{
    QUrl url = withPath(updateBase, QStringLiteral("/info_application.php"));
    url.setQuery(QStringLiteral("soft=") + buildDate.toString(QStringLiteral("yyyyMMdd")));
    return url;
}

QUrl DeviceInfoUrl(const QUrl &updateBase, const QString &name, const QString &type,
                   const QString &imei, const QString &soft)
{
    QUrl url = withPath(updateBase, QStringLiteral("/info_device.php"));
    const auto value = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    url.setQuery(QStringLiteral("idsn=") + value(name) + QStringLiteral("&type=") + value(type) +
                     QStringLiteral("&imei=") + value(imei) + QStringLiteral("&soft=") +
                     value(soft),
                 QUrl::StrictMode);
    return url;
}

QUrl ModuleListUrl(const QUrl &configBase)
{
    QUrl url =
        withPath(configBase, QStringLiteral("/public-api/v1/device-types/configurations/current"));
    url.setPort(configBase.port(ConfigurationPort));
    return url;
}

QUrl ModuleUrl(const QUrl &configBase, int type)
{
    QUrl url = withPath(configBase, QStringLiteral("/public-api/v1/device-types/%1/configuration/"
                                                   "with-translations")
                                        .arg(type));
    url.setPort(configBase.port(ConfigurationPort));
    return url;
}

TWelcomeState Evaluate(const QString &programInfo, const QString &moduleList,
                       const QString &deviceInfo, int language, const QDate &buildDate,
                       const QString &dataFolder, const TWelcomeState &previous)
{
    TWelcomeState state;
    if (!programInfo.isEmpty()) {
        if (const std::optional<TProgramInfo> program = ParseProgramInfo(programInfo)) {
            state.Version = program->Version;
            state.ProgramUrl = program->Url;
            state.ProgramSha256 = program->Sha256;
        } else {
            state.Malformed = true;
        }
    }

    state.Caption = tr(language, "_WellcomeCaption");
    state.Text = tr(language, "_WellcomeText");
    if (!deviceInfo.isEmpty()) {
        bool found = false;
        if (const std::optional<TDeviceInfo> device =
                ParseDeviceInfo(deviceInfo, language, &found)) {
            if (found) {
                state.Caption = device->Caption;
                state.Text = device->Text;
                state.Page = device->Page;
            } else {
                state.Caption = previous.Caption;
                state.Text = previous.Text;
            }
        } else {
            state.Malformed = true;
        }
    }

    const QDateTime build(buildDate, QTime(0, 0));
    if (!moduleList.isEmpty())
        state.Modules = NewerModules(ParseModuleList(moduleList), dataFolder, build);

    const QString softVersion = tr(language, "_SoftVersion") + QStringLiteral(": ") +
                                buildDate.toString(QStringLiteral("dd.MM.yyyy"));
    state.Label2 = softVersion;
    if (state.Version.isValid() && state.Version > build) {
        const QLocale locale(language == 0 ? QLocale::Russian : QLocale::English);
        state.Label1 = tr(language, "mes_versionupdate") + QStringLiteral(": ") +
                       locale.toString(state.Version.date(), QLocale::ShortFormat);
        state.Button = TWelcomeState::ProgramOffer;
    } else if (!state.Modules.isEmpty()) {
        state.Label1 = tr(language, "mes_moduleupdate");
        state.Label2 = state.Modules;
        state.Button = TWelcomeState::ModulesOffer;
    } else {
        state.Label1 =
            tr(language, state.Version.isValid() ? "mes_versionislast" : "mes_versionempty");
    }
    return state;
}

} // namespace UpdateInfo
