#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class SettingsModel;

// The page's settings as documents a person or a fleet record reads: every value an Apply would
// write, with its number, alias, caption, place on the page and units, in `language`. Only the
// .cfg file goes back to a device; these are for review.
namespace SettingsExport {

// Whose settings they are, so that a fleet's records are matched to its terminals.
struct Terminal
{
    QString name;
    QString imei;
    QString type;
    QDateTime readAt; // when the terminal reported them; invalid when it did not
};

// {"type": …, "terminal": {"name", "imei", "type"}, "read": ISO 8601 time or null,
//  "settings": [{"number", "alias", "caption", "section", "value", "text", "units"}]}
// where "value" is the raw value (a number or a text) and "text" what the editor shows.
QByteArray json(const SettingsModel &model, const Terminal &terminal, int language);
// The same rows as comma-separated values with a header line, each ending with the terminal's
// name, IMEI, type and time of the read; UTF-8 with a byte-order mark so that spreadsheets read
// the Cyrillic texts.
QByteArray csv(const SettingsModel &model, const Terminal &terminal, int language);
// Writes the document `path`'s suffix names (.json or .csv) whole or not at all; `error` gets
// the system's reason.
bool save(const QString &path, const SettingsModel &model, const Terminal &terminal, int language,
          QString *error);

} // namespace SettingsExport
