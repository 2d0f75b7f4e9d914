#pragma once

#include <QByteArray>
#include <QString>

class SettingsModel;

// The page's settings as documents a person or a fleet record reads: every value an Apply would
// write, with its number, alias, caption, place on the page and units, in `language`. Only the
// .cfg file goes back to a device; these are for review.
namespace SettingsExport {

// {"type": …, "settings": [{"number", "alias", "caption", "section", "value", "text", "units"}]}
// where "value" is the raw value (a number or a text) and "text" what the editor shows.
QByteArray json(const SettingsModel &model, const QString &type, int language);
// The same rows as comma-separated values with a header line, UTF-8 with a byte-order mark so
// that spreadsheets read the Cyrillic texts.
QByteArray csv(const SettingsModel &model, int language);
// Writes the document `path`'s suffix names (.json or .csv) whole or not at all; `error` gets
// the system's reason.
bool save(const QString &path, const SettingsModel &model, const QString &type, int language,
          QString *error);

} // namespace SettingsExport
