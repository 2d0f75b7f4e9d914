#pragma once

#include "core/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Settings typed and not written to a terminal, kept for the session when its page goes (the
// cable pulled, another terminal chosen), so that they can be had back when it returns.
struct PendingEdits
{
    // The terminal: by its IMEI where it told one, else by its port; and its type.
    QString imei;
    QString port;
    QString type;
    QDateTime at;
    QList<std::pair<QString, Variant>> values; // by setting alias, in page order
    QString password;                          // as typed in the password box

    // The terminal is the one these were typed for.
    bool belongTo(const QString &terminalImei, const QString &terminalPort,
                  const QString &terminalType) const;
};

// The edits kept, one set per terminal.
class PendingEditsStore
{
public:
    // Keeps `edits`, replacing those kept for the same terminal.
    void keep(PendingEdits edits);
    // What is kept for the terminal, if anything.
    std::optional<PendingEdits> find(const QString &imei, const QString &port,
                                     const QString &type) const;
    void forget(const QString &imei, const QString &port, const QString &type);

private:
    QList<PendingEdits> m_kept;
};
