#pragma once

#include "i18n/Dictionary.h"

#include <QDate>
#include <QJsonObject>

#include <optional>

// The description of a device type's settings: sections, sub-sections, setting views, the
// dictionaries of list views and the texts in both languages. One per type is embedded; the
// module update may store newer ones in the data folder.
namespace SettingsDescription {

// The `data` object of the description of `type`. The data folder's "<type>.json" is taken
// when it was written on or after `buildDate`, or when no copy is embedded; a file that cannot
// be read or used falls back to the embedded copy. nullopt when neither gives a usable one.
std::optional<QJsonObject> choose(const QString &type, const QString &dataFolder,
                                  const QDate &buildDate);
// What a description may hold: several times what the largest real type has (a few hundred
// setting views and dictionary lines), so that a description made to exhaust the program is
// refused before anything is built from it.
inline constexpr qsizetype MostSettingViews = 2000;
inline constexpr qsizetype MostDictionaryLines = 20000;
inline constexpr qsizetype MostTranslations = 20000;

// The `data` object of a description document, or nullopt when the text is no JSON, lacks the
// sections, the setting views or the dictionaries, or holds more than the limits above.
std::optional<QJsonObject> parse(const QByteArray &json);
// The description's texts, one row per translation with a key; a language it leaves out is
// empty. nullopt when the description has no `translations` (the previous texts then stay).
std::optional<QList<ModuleTranslation>> translations(const QJsonObject &data);

} // namespace SettingsDescription
