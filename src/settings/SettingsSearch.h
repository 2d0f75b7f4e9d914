#pragma once

#include <QList>
#include <QString>

class SettingsModel;

// Finds the settings of the page by what a user remembers of them: words of the caption, the
// units, the text of a list's line, or the setting number, in the language the page shows.
class SettingsSearch
{
public:
    // Indexes every row with an editor that holds a value, in `language`.
    void index(const SettingsModel &model, int language);
    // Rows matching every word of `query` (ignoring case), in page order; a query of digits
    // also finds the setting of that number. Empty for an empty query.
    QList<int> find(const QString &query) const;

private:
    struct Entry
    {
        int row;
        int number;
        QString text; // caption, units and list lines, case-folded
    };
    QList<Entry> m_entries;
};
