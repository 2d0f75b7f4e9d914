#pragma once

#include "settings/SettingsComparison.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTreeWidget;
class SettingsModel;

// Lists settings that differ between two sides (caption, section, one side's value, the
// other's) under a summary line, with the buttons the caller adds.
class ChangesDialog : public QDialog
{
    Q_OBJECT

public:
    ChangesDialog(const SettingsModel &model, const QList<SettingDifference> &differences,
                  int language, QWidget *parent);

    void setSummary(const QString &text);
    // The captions of the columns of the two sides.
    void setSides(const QString &before, const QString &after);
    // Exchanges the two sides' columns.
    void swapSides();
    QDialogButtonBox *buttons() const { return m_buttons; }
    QTreeWidget *list() const { return m_list; }

private:
    QLabel *m_summary;
    QTreeWidget *m_list;
    QDialogButtonBox *m_buttons;
};
