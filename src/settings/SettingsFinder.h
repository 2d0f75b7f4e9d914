#pragma once

#include "settings/SettingsSearch.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class SettingsModel;

// The search box of the settings page: what the user types lists the matching settings of
// every tab under the box while the box has the focus, and choosing one (click, or arrows and
// Enter) names its row. Escape, a cleared box or leaving the box closes the list.
class SettingsFinder : public QWidget
{
    Q_OBJECT

public:
    // The list of matches floats over `popupParent`, under the box.
    SettingsFinder(QWidget *popupParent, QWidget *parent = nullptr);

    // Indexes the rows of `model` in `language` and re-runs the current search.
    void index(const SettingsModel &model, int language);
    void setPlaceholder(const QString &text, const QString &noMatch);
    // Puts the cursor in the box, its text selected.
    void focusBox();
    QLineEdit *box() const { return m_box; }
    QListWidget *matches() const { return m_matches; }
    // Closes the list of matches (another tab or page came up).
    void dismiss();

Q_SIGNALS:
    void rowChosen(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void placeMatches();
    void choose(int line);

    QLineEdit *m_box;
    QListWidget *m_matches;
    SettingsSearch m_search;
    const SettingsModel *m_model = nullptr;
    int m_language = 0;
    QString m_noMatch;
};
