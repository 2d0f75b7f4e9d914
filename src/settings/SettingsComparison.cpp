/*
 * Compares two sets of setting values row by row and turns rows and values into the words the page
 * shows. Both comparisons walk the model's rows by index, so results come out in page order and
 * their row numbers mean something only for that model. The text functions translate a row's keys,
 * and `valueText` relies on `units` for values that are neither flags nor listed choices.
 */
#include "settings/SettingsComparison.h"

#include "i18n/Dictionary.h"
#include "settings/SettingsModel.h"

namespace SettingsComparison {

namespace {

// The long form of a caption that offers a short one after "|".
QString longForm(const QString &text)
{
    // Text without a "|" comes back whole; "Speed|Spd" gives "Speed".
    return text.section(u'|', 0, 0).trimmed();
}

} // namespace

QList<SettingDifference> differences(const SettingsModel &model, const QHash<int, Variant> &before,
                                     const QHash<int, Variant> &after, bool oneSided)
{
    QList<SettingDifference> found;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!model.row(row).holdsValue())
            continue;
        const auto was = before.constFind(row);
        const auto now = after.constFind(row);
        const bool inBefore = was != before.cend();
        const bool inAfter = now != after.cend();
        // A row that neither side holds matches no branch and is left out, whatever `oneSided`
        // says.
        if (inBefore && inAfter) {
            if (!was->sameAs(*now))
                found.append({row, *was, *now});
        } else if (oneSided && (inBefore || inAfter)) {
            found.append({row, inBefore ? std::optional(*was) : std::nullopt,
                          inAfter ? std::optional(*now) : std::nullopt});
        }
    }
    return found;
}

QList<SettingDifference> pendingChanges(const SettingsModel &model)
{
    QList<SettingDifference> found;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.differs(row))
            found.append({row, model.baseline(row), model.value(row)});
    }
    return found;
}

QString caption(const SettingRow &row, int language)
{
    // A check box often carries its whole text after the box.
    const QString &key = row.textBefore.isEmpty() ? row.textAfter : row.textBefore;
    return key.isEmpty() ? row.alias : longForm(translate(language, key));
}

QString units(const SettingRow &row, int language)
{
    // The text after the editor is a unit only when a text before it serves as the caption; alone,
    // it is already the caption.
    return row.textBefore.isEmpty() || row.textAfter.isEmpty()
               ? QString()
               : longForm(translate(language, row.textAfter));
}

QString place(const SettingsModel &model, int row, int language)
{
    const auto [section, block] = model.placeOf(row);
    const SettingsModel::Section &tab = model.sections()[section];
    const QString tabCaption = longForm(translate(language, tab.captionKey));
    const QString blockCaption = longForm(translate(language, tab.blocks[block].captionKey));
    // A block without a caption, or with the same one as its tab, adds nothing to the path, so the
    // tab stands alone.
    return blockCaption.isEmpty() || blockCaption == tabCaption
               ? tabCaption
               : tabCaption + QStringLiteral(" › ") + blockCaption;
}

QString valueText(const SettingRow &row, const std::optional<Variant> &value, int language)
{
    if (!value || value->isEmpty())
        return QStringLiteral("—");
    // Only a value equal to 1 reads as on; 0 and 2 both read as off.
    if (row.control == ControlFlag)
        return translate(language, value->sameAs(Variant(qint32(1)))
                                       ? QStringLiteral("SettingOn")
                                       : QStringLiteral("SettingOff"));
    // A value that no choice lists falls through to the raw text below, so it stays visible.
    if (row.control == ControlList) {
        for (const SettingChoice &choice : row.choices) {
            if (Variant(choice.number).sameAs(*value))
                return translate(language, choice.key);
        }
    }
    const QString unitText = units(row, language);
    return unitText.isEmpty() ? value->toString() : value->toString() + u' ' + unitText;
}

} // namespace SettingsComparison
