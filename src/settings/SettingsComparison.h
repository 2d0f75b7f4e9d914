#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SettingsModel;
struct SettingRow;

// One setting whose value differs between two sides: what the page writes against what the
// device reported, or the page against a file, or one file against another.
struct SettingDifference
{
    int row = -1;
    std::optional<Variant> before; // nullopt: that side holds no value of the setting
    std::optional<Variant> after;
};

namespace SettingsComparison {

// The rows whose values differ between the two sides, in page order. Only rows both sides
// hold count unless `oneSided`, which also lists a row that only one side holds.
QList<SettingDifference> differences(const SettingsModel &model, const QHash<int, Variant> &before,
                                     const QHash<int, Variant> &after, bool oneSided);
// What an Apply changes: every written value that differs from what the device reported (or
// the file last opened supplied).
QList<SettingDifference> pendingChanges(const SettingsModel &model);

// How the page names and shows a row, in `language` (0 Russian, 1 English).
QString caption(const SettingRow &row, int language);
QString units(const SettingRow &row, int language);
// "Section › Block" of the tab and block the row is shown in.
QString place(const SettingsModel &model, int row, int language);
// A value as the row's editor shows it: a flag on or off, a list's line, a number or text with
// its units; "—" for none.
QString valueText(const SettingRow &row, const std::optional<Variant> &value, int language);

} // namespace SettingsComparison
