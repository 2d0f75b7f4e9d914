#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What one terminal gets besides the reference: its own password, when it does not keep the
// recipe's, and its own values of some settings (its server port, its ID), by alias.
struct TerminalOverride
{
    QString password; // empty: the recipe's
    QList<std::pair<QString, QString>> values;
};

// The overrides CSV: a header row whose first column is "imei" and whose others are
// "password" or setting aliases, then one row per terminal. An empty cell overrides nothing.
// Cells may be quoted ("a,b", with "" for a quote).
namespace StationOverrides {

// The overrides by IMEI; nullopt with `error` (naming the line) when the text is no such table.
std::optional<QHash<QString, TerminalOverride>> parse(QByteArrayView csv, QString *error);

} // namespace StationOverrides
