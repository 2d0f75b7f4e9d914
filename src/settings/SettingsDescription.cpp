/*
 * Finds the description of a device type, checks its shape and size, and extracts its texts.
 * `choose` picks between the downloaded and the embedded file, and both pass through `readFile`
 * and `parse`, so neither skips the limits. `translations` then works on the object that `choose`
 * or `parse` returned.
 */
#include "settings/SettingsDescription.h"

#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace SettingsDescription {

namespace {

std::optional<QJsonObject> readFile(const QString &path)
{
    QString error;
    const std::optional<QByteArray> json =
        SafeFile::readRegular(path, SafeFile::DescriptionCap, &error);
    return json ? parse(*json) : std::nullopt;
}

} // namespace

std::optional<QJsonObject> parse(const QByteArray &json)
{
    // Text that is no JSON gives an empty object here, whose `data` is undefined, so the check
    // below covers it too.
    const QJsonValue data = QJsonDocument::fromJson(json).object().value(u"data");
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject object = data.toObject();
    for (const char16_t *list : {u"sectionList", u"settingViewList", u"settingDictionaryList"}) {
        if (!object.value(list).isArray())
            return std::nullopt;
    }
    // The limit is on the sum over the dictionaries: 300 of them with 100 lines each make 30000
    // and are refused.
    qsizetype lines = 0;
    for (const QJsonValue &dictionary : object.value(u"settingDictionaryList").toArray())
        lines += dictionary[u"items"].toArray().size();
    // A missing `translations` counts as zero entries and passes; only the three lists above are
    // required.
    if (object.value(u"settingViewList").toArray().size() > MostSettingViews ||
        lines > MostDictionaryLines ||
        object.value(u"translations").toArray().size() > MostTranslations)
        return std::nullopt;
    return object;
}

std::optional<QJsonObject> choose(const QString &type, const QString &dataFolder,
                                  const QDate &buildDate)
{
    const QString embedded = QStringLiteral(":/descriptions/") + type + QStringLiteral(".json");
    // The folder and the name are joined as they are, so `dataFolder` must end with a separator.
    const QFileInfo downloaded(dataFolder + type + QStringLiteral(".json"));
    const bool hasEmbedded = QFile::exists(embedded);
    // Whole days are compared, so a file written earlier on the build day itself still wins.
    if (downloaded.isFile() && (!hasEmbedded || downloaded.lastModified().date() >= buildDate)) {
        if (std::optional<QJsonObject> data = readFile(downloaded.filePath()))
            return data;
    }
    return hasEmbedded ? readFile(embedded) : std::nullopt;
}

std::optional<QList<ModuleTranslation>> translations(const QJsonObject &data)
{
    const QJsonValue translations = data.value(u"translations");
    if (!translations.isArray())
        return std::nullopt;
    QList<ModuleTranslation> rows;
    for (const QJsonValue &element : translations.toArray()) {
        const QJsonObject entry = element.toObject();
        if (!entry.value(u"key").isString())
            continue;
        ModuleTranslation row{entry.value(u"key").toString(), QString(), QString()};
        for (const QJsonValue &text : entry.value(u"translationList").toArray()) {
            // Codes match in either case, other languages are ignored, and a repeated language
            // keeps its last text.
            const QString lang = text[u"lang"].toString().toLower();
            if (lang == u"ru")
                row.ru = text[u"text"].toString();
            else if (lang == u"en")
                row.en = text[u"text"].toString();
        }
        rows.append(row);
    }
    return rows;
}

} // namespace SettingsDescription
