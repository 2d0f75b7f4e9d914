/*
 * Gives the journal who a terminal is and what a write would change, by copying the device's
 * identity fields and turning the comparison's row differences into texts of one language.
 */
#include "settings/SettingsJournal.h"

#include "link/Device.h"
#include "settings/SettingsComparison.h"
#include "settings/SettingsModel.h"

namespace SettingsJournal {

TerminalIdentity identityOf(const Device &device)
{
    return {device.imei(), device.name(), device.portName(), device.type(),
            device.softwareVersion()};
}

QList<SettingChange> pendingChanges(const SettingsModel &model, int language)
{
    using namespace SettingsComparison;
    QList<SettingChange> changes;
    // The qualification is needed: unqualified, the name would find this namespace's own function,
    // which takes a language.
    for (const SettingDifference &difference : SettingsComparison::pendingChanges(model)) {
        const SettingRow &row = model.row(difference.row);
        changes.append({row.number,
                        row.alias,
                        caption(row, language),
                        valueText(row, difference.before, language),
                        valueText(row, difference.after, language),
                        {},
                        {}});
    }
    return changes;
}

} // namespace SettingsJournal
