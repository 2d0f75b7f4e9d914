/*
 * Keeps one case-folded text per searchable row and answers queries by scanning those texts, so
 * index() has to run again when the rows or the language change.
 */
#include "settings/SettingsSearch.h"

#include "i18n/Dictionary.h"
#include "settings/SettingsComparison.h"
#include "settings/SettingsModel.h"

void SettingsSearch::index(const SettingsModel &model, int language)
{
    m_entries.clear();
    for (int index = 0; index < model.rowCount(); ++index) {
        const SettingRow &row = model.row(index);
        if (!row.complete || !row.holdsValue())
            continue;
        QStringList texts{SettingsComparison::caption(row, language),
                          SettingsComparison::units(row, language)};
        for (const SettingChoice &choice : row.choices)
            texts.append(translate(language, choice.key));
        // The line break keeps a query word from matching across the end of one text and the start
        // of the next.
        m_entries.append({index, row.number, texts.join(u'\n').toCaseFolded()});
    }
}

QList<int> SettingsSearch::find(const QString &query) const
{
    const QStringList words = query.toCaseFolded().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    bool isNumber = false;
    // The whole query must be a number: "12" finds setting 12 and rows whose text contains 12,
    // while "12 v" is matched by text alone.
    const int number = query.trimmed().toInt(&isNumber);
    QList<int> rows;
    for (const Entry &entry : m_entries) {
        const bool byText =
            std::all_of(words.cbegin(), words.cend(),
                        [&entry](const QString &word) { return entry.text.contains(word); });
        if (byText || (isNumber && entry.number == number))
            rows.append(entry.row);
    }
    return rows;
}
