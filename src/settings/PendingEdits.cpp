/*
 * Keeps typed edits in an in-memory list and finds, replaces or drops them by terminal.
 */
#include "settings/PendingEdits.h"

bool PendingEdits::belongTo(const QString &terminalImei, const QString &terminalPort,
                            const QString &terminalType) const
{
    if (terminalType != type)
        return false;
    // Edits kept without an IMEI match by port alone; with one, the port is ignored.
    return imei.isEmpty() ? terminalPort == port : terminalImei == imei;
}

void PendingEditsStore::keep(PendingEdits edits)
{
    // The old set goes first, since find returns the earliest match.
    forget(edits.imei, edits.port, edits.type);
    m_kept.append(std::move(edits));
}

std::optional<PendingEdits> PendingEditsStore::find(const QString &imei, const QString &port,
                                                    const QString &type) const
{
    for (const PendingEdits &edits : m_kept) {
        if (edits.belongTo(imei, port, type))
            return edits;
    }
    return std::nullopt;
}

void PendingEditsStore::forget(const QString &imei, const QString &port, const QString &type)
{
    m_kept.removeIf([&](const PendingEdits &edits) { return edits.belongTo(imei, port, type); });
}
