/*
 * Turns the settings an Apply would write into a JSON or CSV document and saves it. Both formats
 * take their rows from `writtenRows` and their wording from SettingsComparison, so they list the
 * same settings in the same order and with the same texts as the page. `save` picks the format by
 * the file's suffix and hands the finished bytes to SafeFile.
 */
#include "settings/SettingsExport.h"

#include "core/SafeFile.h"
#include "settings/SettingsComparison.h"
#include "settings/SettingsModel.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SettingsExport {

namespace {

// The rows an Apply writes, in page order.
QList<int> writtenRows(const SettingsModel &model)
{
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Both conditions are needed: a row may hold no value by its kind, or have none set at the
        // moment.
        if (model.isSet(row) && model.row(row).holdsValue())
            rows.append(row);
    }
    return rows;
}

QJsonValue rawValue(const Variant &value)
{
    // A text stays a text even when it looks like a number, so "007" keeps its zeros. JSON numbers
    // are doubles, exact for integers up to 2^53; a value with no integer form is written as text.
    if (const std::optional<qint64> number = value.isString() ? std::nullopt : value.toInteger())
        return double(*number);
    return value.toString();
}

QString readTime(const Terminal &terminal)
{
    return terminal.readAt.isValid() ? terminal.readAt.toString(Qt::ISODate) : QString();
}

QString csvField(const QString &text)
{
    // A field is quoted only when it contains a comma, a quote or a line feed, and inner quotes
    // are doubled: 5" pipe becomes "5"" pipe".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QByteArray json(const SettingsModel &model, const Terminal &terminal, int language)
{
    using namespace SettingsComparison;
    QJsonArray settings;
    for (int index : writtenRows(model)) {
        const SettingRow &row = model.row(index);
        settings.append(
            QJsonObject{{QStringLiteral("number"), row.number},
                        {QStringLiteral("alias"), row.alias},
                        {QStringLiteral("caption"), caption(row, language)},
                        {QStringLiteral("section"), place(model, index, language)},
                        {QStringLiteral("value"), rawValue(model.value(index))},
                        {QStringLiteral("text"), valueText(row, model.value(index), language)},
                        {QStringLiteral("units"), units(row, language)}});
    }
    const QString read = readTime(terminal);
    // QJsonObject sorts its keys, so the file lists them alphabetically and not in the order given
    // here. An unknown read time becomes null, not an empty string.
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), terminal.type},
                                     {QStringLiteral("terminal"),
                                      QJsonObject{{QStringLiteral("name"), terminal.name},
                                                  {QStringLiteral("imei"), terminal.imei},
                                                  {QStringLiteral("type"), terminal.type}}},
                                     {QStringLiteral("read"), read.isEmpty() ? QJsonValue() : read},
                                     {QStringLiteral("settings"), settings}})
        .toJson();
}

QByteArray csv(const SettingsModel &model, const Terminal &terminal, int language)
{
    using namespace SettingsComparison;
    QStringList lines{
        QStringLiteral("number,alias,caption,section,value,text,units,terminal,imei,type,read")};
    for (int index : writtenRows(model)) {
        const SettingRow &row = model.row(index);
        // These eleven fields must stay in the order of the header line above; a new column has to
        // be added in both places.
        const QStringList fields{QString::number(row.number),
                                 row.alias,
                                 caption(row, language),
                                 place(model, index, language),
                                 model.value(index).toString(),
                                 valueText(row, model.value(index), language),
                                 units(row, language),
                                 terminal.name,
                                 terminal.imei,
                                 terminal.type,
                                 readTime(terminal)};
        QStringList quoted;
        for (const QString &field : fields)
            quoted.append(csvField(field));
        lines.append(quoted.join(u','));
    }
    // The byte-order mark must be the very first bytes. Lines end in CRLF, the last included, and
    // with no rows the header still goes out.
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

bool save(const QString &path, const SettingsModel &model, const Terminal &terminal, int language,
          QString *error)
{
    // Lower case lets "Fleet.JSON" pass. Only the part after the last dot counts, so "a.cfg.csv"
    // is written as CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Any other suffix writes nothing and leaves `error` untouched.
    if (suffix != u"json" && suffix != u"csv")
        return false;
    return SafeFile::write(
        path, suffix == u"json" ? json(model, terminal, language) : csv(model, terminal, language),
        error);
}

} // namespace SettingsExport
