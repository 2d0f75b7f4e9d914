/*
 * Builds a StationRecipe from a JSON file and from the files it names. StationRecipe::read loads
 * the text and passes it with its folder to parse, which hands the JSON object to a RecipeReader.
 * The reader refuses unknown keys, then runs one method per group of keys; each fills its part of
 * the recipe, or sets the error through fail and returns false, which ends the reading. An
 * optional key that is left out keeps the default set in the struct.
 */
#include "station/StationRecipe.h"

#include "core/SafeFile.h"
#include "settings/SettingsModel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A recipe and its overrides table are small: a few lines per terminal.
constexpr qint64 RecipeCap = 1 << 20;
// The generation-1 types: the station writes their settings image.
constexpr int FirstType = 5;
// Both ends count as valid: isType takes 5 and 249 and refuses 4 and 250.
constexpr int LastType = 249;
constexpr qsizetype PasswordLength = 6;

// A key that one of the read methods looks up must also be listed here, or read refuses the recipe
// before that method runs.
const QStringList Keys = {
    QStringLiteral("reference"),      QStringLiteral("types"),     QStringLiteral("references"),
    QStringLiteral("password"),       QStringLiteral("overrides"), QStringLiteral("verify"),
    QStringLiteral("firmware"),       QStringLiteral("onFailure"), QStringLiteral("report"),
    QStringLiteral("timeoutSeconds"), QStringLiteral("terminals")};

// Reads a recipe, stopping at the first fault: `error` says what it is.
class RecipeReader
{
public:
    // The reader writes its faults through `error`, so the pointer must stay valid while read
    // runs.
    RecipeReader(const QString &folder, QString *error)
        : m_folder(folder)
        , m_error(error)
    {
    }

    std::optional<StationRecipe> read(const QJsonObject &json)
    {
        // Comes first, so a misspelt optional key such as "verfy" is a fault and does not quietly
        // leave the default in force.
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!Keys.contains(it.key()))
                return fail(QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        StationRecipe recipe;
        // The chain stops at the first false. Later methods then neither read more files nor
        // overwrite the error already set.
        if (!readReferences(json, recipe) || !readPassword(json, recipe) ||
            !readOverrides(json, recipe) || !readFirmware(json, recipe) ||
            !readFailure(json, recipe) || !readRun(json, recipe))
            return std::nullopt;
        return recipe;
    }

private:
    // Methods that return an optional can return this result directly; those that return bool
    // ignore it and return false themselves.
    std::nullopt_t fail(const QString &why)
    {
        *m_error = why;
        return std::nullopt;
    }
    // A relative name is joined to the recipe's folder, while an absolute one stays as it is.
    QString pathOf(const QString &name) const { return QDir(m_folder).absoluteFilePath(name); }

    // Brings both spellings into one list of type and file pairs, so that the checks and the
    // loading below are written once.
    bool readReferences(const QJsonObject &json, StationRecipe &recipe)
    {
        const bool one = json.contains(u"reference");
        // The two are equal when both keys are present or both are missing, and either case is a
        // fault.
        if (one == json.contains(u"references")) {
            fail(QStringLiteral("give either \"reference\" with \"types\", or \"references\""));
            return false;
        }
        if (!one && json.contains(u"types")) {
            fail(QStringLiteral("\"types\" goes with \"reference\""));
            return false;
        }
        QList<std::pair<QString, QJsonValue>> files;
        if (one) {
            // toArray gives an empty array for a missing key and for a value that is no array, so
            // the one test below covers these and an empty list.
            const QJsonArray types = json.value(u"types").toArray();
            if (types.isEmpty()) {
                fail(QStringLiteral("\"reference\" needs \"types\": the device types it is for"));
                return false;
            }
            // Types may be numbers or texts: 206 and "206" both become "206". A fraction such as
            // 206.5 makes toInt return 0, which isType then refuses.
            for (const QJsonValue &type : types)
                files.append({type.isDouble() ? QString::number(type.toInt()) : type.toString(),
                              json.value(u"reference")});
        } else {
            const QJsonObject references = json.value(u"references").toObject();
            if (references.isEmpty()) {
                fail(QStringLiteral("\"references\" names no device type"));
                return false;
            }
            for (auto it = references.begin(); it != references.end(); ++it)
                files.append({it.key(), it.value()});
        }
        for (const auto &[type, file] : files) {
            if (!isType(type)) {
                fail(QStringLiteral("\"%1\" is no generation-1 device type (%2 to %3)")
                         .arg(type)
                         .arg(FirstType)
                         .arg(LastType));
                return false;
            }
            // Catches a list such as ["206", 206], whose entries turn into the same text.
            if (recipe.references.contains(type)) {
                fail(QStringLiteral("type %1 is given twice").arg(type));
                return false;
            }
            if (!file.isString() || file.toString().isEmpty()) {
                fail(QStringLiteral("the reference of type %1 is no file name").arg(type));
                return false;
            }
            // With "types" the same file is loaded once for each type listed. readConfig has
            // already set the error when it returns nothing.
            const std::optional<QByteArray> image = readConfig(file.toString());
            if (!image)
                return false;
            recipe.references.insert(type, *image);
        }
        return true;
    }

    // The number must turn back into the same text, so "0206" is refused although it parses as
    // 206. References are looked up by text, and such a spelling would never match "206".
    static bool isType(const QString &text)
    {
        bool isNumber = false;
        const int type = text.toInt(&isNumber);
        return isNumber && type >= FirstType && type <= LastType && QString::number(type) == text;
    }

    // Tells a file that could not be read, where the reason is passed on, from one that was read
    // but gave no settings image.
    std::optional<QByteArray> readConfig(const QString &name)
    {
        SettingsModel::FileError error = SettingsModel::FileError::None;
        QString reason;
        std::optional<QByteArray> image = SettingsModel::readConfig(pathOf(name), &error, &reason);
        if (!image && error == SettingsModel::FileError::Unreadable)
            fail(QStringLiteral("cannot read %1: %2").arg(name, reason));
        else if (!image)
            fail(QStringLiteral("%1 holds no settings image").arg(name));
        return image;
    }

    bool readPassword(const QJsonObject &json, StationRecipe &recipe)
    {
        if (!json.contains(u"password"))
            return true;
        const QJsonValue password = json.value(u"password");
        // A bare JSON number is refused: it could not keep leading zeros.
        if (!password.isString() || password.toString().size() != PasswordLength) {
            fail(QStringLiteral("\"password\" takes a text of %1 characters").arg(PasswordLength));
            return false;
        }
        recipe.password = password.toString();
        return true;
    }

    bool readOverrides(const QJsonObject &json, StationRecipe &recipe)
    {
        if (!json.contains(u"overrides"))
            return true;
        // A value that is no text reads as an empty name and ends in the same fault.
        const QString name = json.value(u"overrides").toString();
        if (name.isEmpty()) {
            fail(QStringLiteral("\"overrides\" takes the name of a CSV file"));
            return false;
        }
        QString error;
        const std::optional<QByteArray> csv =
            SafeFile::readRegular(pathOf(name), RecipeCap, &error);
        if (!csv) {
            fail(QStringLiteral("cannot read %1: %2").arg(name, error));
            return false;
        }
        std::optional<QHash<QString, TerminalOverride>> overrides =
            StationOverrides::parse(*csv, &error);
        if (!overrides) {
            fail(QStringLiteral("%1: %2").arg(name, error));
            return false;
        }
        recipe.overrides = std::move(*overrides);
        return true;
    }

    bool readFirmware(const QJsonObject &json, StationRecipe &recipe)
    {
        if (!json.contains(u"firmware"))
            return true;
        const QJsonObject firmware = json.value(u"firmware").toObject();
        const QString name = firmware.value(u"image").toString();
        const QVersionNumber minimum =
            QVersionNumber::fromString(firmware.value(u"minimumVersion").toString());
        // Two members with both values usable means there is no third, unknown one. A value that
        // is no object has size 0 and fails here too. The version must begin with a number: "2.4"
        // is taken, "v2.4" gives a null version.
        if (firmware.size() != 2 || name.isEmpty() || minimum.isNull()) {
            fail(QStringLiteral("\"firmware\" takes {\"image\": FILE, \"minimumVersion\": "
                                "\"N.N\"} and nothing else"));
            return false;
        }
        QString error;
        const std::optional<QByteArray> image =
            SafeFile::readRegular(pathOf(name), SafeFile::FirmwareCap, &error);
        // An empty file is read without an error text, so the message supplies its own word for
        // that case.
        if (!image || image->isEmpty()) {
            fail(QStringLiteral("cannot read %1: %2")
                     .arg(name, image ? QStringLiteral("empty") : error));
            return false;
        }
        recipe.firmware = StationRecipe::Firmware{pathOf(name), *image, minimum};
        return true;
    }

    bool readFailure(const QJsonObject &json, StationRecipe &recipe)
    {
        // Left out or "skip", retries stays 0.
        if (!json.contains(u"onFailure") || json.value(u"onFailure").toString() == u"skip")
            return true;
        const QJsonObject retry = json.value(u"onFailure").toObject();
        const QJsonValue times = retry.value(u"retry");
        if (retry.size() != 1 || !times.isDouble() || times.toDouble() != times.toInt() ||
            times.toInt() < 1 || times.toInt() > StationRecipe::MostRetries) {
            fail(QStringLiteral("\"onFailure\" takes \"skip\" or {\"retry\": N}, N from 1 to %1")
                     .arg(StationRecipe::MostRetries));
            return false;
        }
        recipe.retries = times.toInt();
        return true;
    }

    bool readRun(const QJsonObject &json, StationRecipe &recipe)
    {
        if (json.contains(u"verify")) {
            // Checked first because toBool turns any other type into false: "verify": "yes" would
            // switch the read-back off.
            if (!json.value(u"verify").isBool()) {
                fail(QStringLiteral("\"verify\" takes true or false"));
                return false;
            }
            recipe.verify = json.value(u"verify").toBool();
        }
        if (json.contains(u"report")) {
            const QString name = json.value(u"report").toString();
            // StationReport::jsonPath swaps the last suffix for .json. A report named
            // "report.json" would give both reports the same path.
            if (!name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
                fail(QStringLiteral("\"report\" takes the name of a .csv file"));
                return false;
            }
            recipe.reportPath = pathOf(name);
        }
        // The longest time-out is one day; StationRun multiplies it by 1000, and 86,400,000
        // milliseconds still fit an int. A written 0 is refused for "terminals", so the default of
        // no fixed number is had only by leaving the key out.
        return readWhole(json, u"timeoutSeconds", 1, 86400, recipe.timeoutSeconds) &&
               readWhole(json, u"terminals", 1, 1000, recipe.terminals);
    }

    // A whole number from `least` to `most` under `key`, when the recipe gives one.
    bool readWhole(const QJsonObject &json, QStringView key, int least, int most, int &target)
    {
        if (!json.contains(key))
            return true;
        const QJsonValue value = json.value(key);
        if (!value.isDouble() || value.toDouble() != value.toInt() || value.toInt() < least ||
            value.toInt() > most) {
            fail(QStringLiteral("\"%1\" takes %2 to %3").arg(key).arg(least).arg(most));
            return false;
        }
        target = value.toInt();
        return true;
    }

    QString m_folder;
    QString *m_error;
};

} // namespace

QString StationRecipe::passwordOf(const QString &imei) const
{
    // An IMEI without a row gives a default TerminalOverride, whose password is empty, so it falls
    // back just as a row with an empty password cell does.
    const QString own = overrides.value(imei).password;
    return own.isEmpty() ? password : own;
}

std::optional<StationRecipe> StationRecipe::read(const QString &path, QString *error)
{
    const std::optional<QByteArray> json = SafeFile::readRegular(path, RecipeCap, error);
    if (!json) {
        *error = QStringLiteral("cannot read the recipe %1: %2").arg(path, *error);
        return std::nullopt;
    }
    // The absolute folder makes the recipe's file names independent of the directory the program
    // was started in.
    return parse(*json, QFileInfo(path).absolutePath(), error);
}

std::optional<StationRecipe> StationRecipe::parse(const QByteArray &json, const QString &folder,
                                                  QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Text that does not parse gives a null document, which is no object either; parseError tells
    // that case from valid JSON of another kind, such as an array.
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError
                     ? QStringLiteral("the recipe is no JSON: %1 at %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset)
                     : QStringLiteral("the recipe must be a JSON object");
        return std::nullopt;
    }
    return RecipeReader(folder, error).read(document.object());
}
