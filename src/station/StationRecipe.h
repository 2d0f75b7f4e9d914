#pragma once

#include "station/StationOverrides.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVersionNumber>

#include <optional>

// What a configuring station does to every terminal plugged in: the reference settings of each
// device type it covers, each terminal's own values, whether a write is checked by reading the
// settings back, the firmware a terminal must have at least, and what becomes of a terminal that
// fails. Read from a JSON file:
//
//   {
//     "references": {"206": "fleet206.cfg"},   or "reference": "fleet.cfg", "types": ["206"]
//     "password": "470913",                    the terminals' password (default the factory's)
//     "overrides": "terminals.csv",            see StationOverrides
//     "verify": true,                          read back and compare (default true)
//     "firmware": {"image": "fw.dfw", "minimumVersion": "2.4"},
//     "onFailure": "skip" | {"retry": 2},      (default "skip")
//     "report": "report.csv",                  the JSON report goes beside it (.json)
//     "timeoutSeconds": 600,                   the headless run stops there (default 600)
//     "terminals": 20                          the headless run waits for this many
//   }
//
// Paths are taken from the recipe's folder. Every file is read when the recipe is. A terminal
// whose software is older than the firmware's minimum is left untouched and told to be updated
// with that image first.
struct StationRecipe
{
    static constexpr int DefaultTimeoutSeconds = 600;
    static constexpr int MostRetries = 10;

    struct Firmware
    {
        QString path;
        QByteArray image;
        QVersionNumber minimumVersion;
    };

    QHash<QString, QByteArray> references; // settings image by device type
    QString password = QStringLiteral("470913");
    QHash<QString, TerminalOverride> overrides; // by IMEI
    bool verify = true;
    std::optional<Firmware> firmware;
    int retries = 0; // another attempt after a failure a retry may mend; 0: skip
    QString reportPath;
    int timeoutSeconds = DefaultTimeoutSeconds;
    int terminals = 0; // 0: as many as are plugged in

    bool covers(const QString &type) const { return references.contains(type); }
    // The password that writes to the terminal of `imei`.
    QString passwordOf(const QString &imei) const;

    // The recipe in `path`; nullopt with `error` saying what is wrong with it.
    static std::optional<StationRecipe> read(const QString &path, QString *error);
    // The recipe `json` holds, its files taken from `folder`.
    static std::optional<StationRecipe> parse(const QByteArray &json, const QString &folder,
                                              QString *error);
};
