/*
 * Turns a list of setting differences into rows of text, once, in the constructor. The model is
 * only read there, so the rows do not follow later changes to it. The caller then supplies the
 * summary and the captions of the two value columns, which start out empty. Swapping the sides
 * works on the shown texts alone.
 */
#include "settings/ChangesDialog.h"

#include "i18n/Dictionary.h"
#include "settings/SettingsModel.h"
#include "ui/FormHelpers.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order has to match the header labels and the texts given to each QTreeWidgetItem, which are
// positional.
enum Column
{
    CaptionColumn,
    PlaceColumn,
    BeforeColumn,
    AfterColumn
};

} // namespace

ChangesDialog::ChangesDialog(const SettingsModel &model,
                             const QList<SettingDifference> &differences, int language,
                             QWidget *parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_list(new QTreeWidget(this))
    , m_buttons(new QDialogButtonBox(this))
{
    setObjectName(QStringLiteral("ChangesDialog"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("ChangesList"));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels({translate(language, QStringLiteral("ChangesSetting")),
                             translate(language, QStringLiteral("ChangesSection")), QString(),
                             QString()});
    for (const SettingDifference &difference : differences) {
        const SettingRow &row = model.row(difference.row);
        using namespace SettingsComparison;
        auto *item = new QTreeWidgetItem(m_list, {caption(row, language),
                                                  place(model, difference.row, language),
                                                  valueText(row, difference.before, language),
                                                  valueText(row, difference.after, language)});
        // Keeps the model row with the item, so whoever uses list() can get from a line back to
        // its setting. The number in the tooltip is row.number, not this index.
        item->setData(CaptionColumn, Qt::UserRole, difference.row);
        item->setToolTip(
            CaptionColumn,
            Form::plainToolTip(QStringLiteral("#%1  %2").arg(row.number).arg(row.alias)));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With no differences the empty list is hidden and the window opens smaller, for the summary
    // and the buttons.
    m_list->setVisible(!differences.isEmpty());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_buttons);
    resize(differences.isEmpty() ? QSize(520, 140) : QSize(820, 460));
}

void ChangesDialog::setSummary(const QString &text)
{
    m_summary->setText(text);
}

void ChangesDialog::setSides(const QString &before, const QString &after)
{
    m_list->headerItem()->setText(BeforeColumn, before);
    m_list->headerItem()->setText(AfterColumn, after);
}

// Header and rows go through the same lambda, so each caption stays above its own values; a second
// call restores the first state.
void ChangesDialog::swapSides()
{
    const auto swap = [](QTreeWidgetItem *item) {
        const QString before = item->text(BeforeColumn);
        item->setText(BeforeColumn, item->text(AfterColumn));
        item->setText(AfterColumn, before);
    };
    swap(m_list->headerItem());
    for (int line = 0; line < m_list->topLevelItemCount(); ++line)
        swap(m_list->topLevelItem(line));
}
