/*
 * Finds the settings in which two files differ and prints them as JSON or as an aligned table.
 * run() picks the description for the device type, loads it into one SettingsModel and reads both
 * files through that model, then compares the two value sets and hands the result to one printer.
 * Both printers get their captions and value texts from SettingsComparison. Errors go to `err` and
 * end the run before anything is written to `out`.
 */
#include "settings/ConfigComparison.h"

#include "core/Common.h"
#include "core/Process.h"
#include "settings/SettingsComparison.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace ConfigComparison {

namespace {

// Strings are kept out of the integer branch, so a text value "007" stays a string and does not
// become 7. A side without a value gives null. The number goes through double, which holds
// integers exactly up to 2^53.
QJsonValue jsonValue(const std::optional<Variant> &value)
{
    if (!value)
        return QJsonValue::Null;
    if (const std::optional<qint64> number = value->isString() ? std::nullopt : value->toInteger())
        return double(*number);
    return value->toString();
}

// Gives each value twice: as readable text and as the bare value for programs. Without differences
// it still prints the whole object, with "equal" true and an empty array.
void printJson(const Request &request, const SettingsModel &model,
               const QList<SettingDifference> &differences, QTextStream &out)
{
    using namespace SettingsComparison;
    QJsonArray rows;
    for (const SettingDifference &difference : differences) {
        const SettingRow &row = model.row(difference.row);
        rows.append(QJsonObject{
            {QStringLiteral("number"), row.number},
            {QStringLiteral("alias"), row.alias},
            {QStringLiteral("caption"), caption(row, request.language)},
            {QStringLiteral("section"), place(model, difference.row, request.language)},
            {QStringLiteral("first"), valueText(row, difference.before, request.language)},
            {QStringLiteral("second"), valueText(row, difference.after, request.language)},
            {QStringLiteral("firstValue"), jsonValue(difference.before)},
            {QStringLiteral("secondValue"), jsonValue(difference.after)}});
    }
    out << QJsonDocument(QJsonObject{{QStringLiteral("type"), request.type},
                                     {QStringLiteral("first"), request.first},
                                     {QStringLiteral("second"), request.second},
                                     {QStringLiteral("equal"), differences.isEmpty()},
                                     {QStringLiteral("differences"), rows}})
               .toJson();
}

void printTable(const Request &request, const SettingsModel &model,
                const QList<SettingDifference> &differences, QTextStream &out)
{
    using namespace SettingsComparison;
    // The headings are the first line of the same list, so the width pass below counts them too.
    QList<QStringList> lines{{QStringLiteral("#"), QStringLiteral("Setting"),
                              printableText(request.first), printableText(request.second)}};
    for (const SettingDifference &difference : differences) {
        const SettingRow &row = model.row(difference.row);
        // Values come from the files: what they hold is printed, never acted on by the terminal.
        lines.append({QString::number(row.number), printableText(caption(row, request.language)),
                      printableText(valueText(row, difference.before, request.language)),
                      printableText(valueText(row, difference.after, request.language))});
    }
    QList<qsizetype> widths(4, 0);
    for (const QStringList &line : std::as_const(lines)) {
        for (qsizetype column = 0; column < 4; ++column)
            widths[column] = qMax(widths[column], line[column].size());
    }
    for (const QStringList &line : std::as_const(lines)) {
        QString text;
        // The last column is not padded, which avoids trailing blanks. If the longest number has 3
        // characters, the first column is filled to 5.
        for (qsizetype column = 0; column < 4; ++column)
            text += column == 3 ? line[column] : line[column].leftJustified(widths[column] + 2);
        out << text << '\n';
    }
}

} // namespace

Status run(const Request &request, QTextStream &out, QTextStream &err)
{
    const std::optional<QJsonObject> description =
        SettingsDescription::choose(request.type, Process::dataFolder(), Process::buildDate());
    if (!description) {
        err << "no settings description for device type " << request.type << '\n';
        return Failed;
    }
    if (std::optional<QList<ModuleTranslation>> texts =
            SettingsDescription::translations(*description))
        moduleTranslations.setRows(std::move(*texts));
    SettingsModel model;
    model.load(*description);

    // sides[0] belongs to request.first and sides[1] to request.second; the first file that fails
    // ends the run, so past the loop both entries exist.
    QList<QHash<int, Variant>> sides;
    for (const QString &path : {request.first, request.second}) {
        SettingsModel::FileError error = SettingsModel::FileError::None;
        const std::optional<QByteArray> image = SettingsModel::readConfig(path, &error);
        if (!image) {
            err << printableText(path)
                << (error == SettingsModel::FileError::Unreadable ? ": cannot be read\n"
                                                                  : ": holds no settings image\n");
            return Failed;
        }
        sides.append(model.imageValues(*image));
    }
    const QList<SettingDifference> differences =
        SettingsComparison::differences(model, sides[0], sides[1], true);
    // JSON is chosen before the test for differences, so its reader gets a document for equal
    // files too.
    if (request.json)
        printJson(request, model, differences, out);
    else if (!differences.isEmpty())
        printTable(request, model, differences, out);
    else
        out << "The files hold the same settings.\n";
    return differences.isEmpty() ? Equal : Different;
}

} // namespace ConfigComparison
