#pragma once

#include "settings/ChangesDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QTest>
#include <QTreeWidget>

// The changes dialog as a user meets it: found once it is up, read line by line, answered by
// the text of a button.

// The dialog a button of the page opened, once it is up; none when it did not come up.
inline ChangesDialog *openDialog(QWidget *window)
{
    ChangesDialog *dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        dialog = window->findChild<ChangesDialog *>();
        return dialog && dialog->isVisible();
    });
    return shown ? dialog : nullptr;
}

// The texts of the dialog's lines: caption, section, one side, the other.
inline QList<QStringList> dialogLines(const ChangesDialog *dialog)
{
    QList<QStringList> lines;
    for (int line = 0; line < dialog->list()->topLevelItemCount(); ++line) {
        const QTreeWidgetItem *item = dialog->list()->topLevelItem(line);
        lines.append({item->text(0), item->text(1), item->text(2), item->text(3)});
    }
    return lines;
}

inline void press(ChangesDialog *dialog, const QString &button)
{
    for (QAbstractButton *candidate : dialog->buttons()->buttons()) {
        if (candidate->text() == button)
            candidate->click();
    }
}
