#pragma once

#include "journal/JournalTypes.h"

class Device;
class SettingsModel;

// What the journal is told of a terminal's settings, the same from the settings page as from
// the configuring station.
namespace SettingsJournal {

// The terminal as the journal tells terminals apart.
TerminalIdentity identityOf(const Device &device);
// What an Apply of the model's values changes, as the page shows it in `language`.
QList<SettingChange> pendingChanges(const SettingsModel &model, int language);

} // namespace SettingsJournal
