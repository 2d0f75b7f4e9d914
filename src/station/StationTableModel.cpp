/*
 * Shows the station's sessions as table rows, reading each cell from its session when the view
 * asks. The station's signals add a row or mark it as changed, and a timer turns the marks
 * gathered meanwhile into one dataChanged. Rows are found by port in m_ports but read by position
 * in the station's list, so both have to keep the same order.
 */
#include "station/StationTableModel.h"

#include "core/Colors.h"
#include "i18n/Dictionary.h"
#include "station/Station.h"
#include "station/StationSession.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <utility>

namespace {

// In the order of Column, which headerData uses as the index; a new column needs its key at the
// same place.
const char16_t *const HeaderKeys[] = {u"StationPort", u"StationName",   u"StationImei",
                                      u"StationType", u"StationSoft",   u"StationState",
                                      u"StationTime", u"StationMessage"};

QRgb colorOf(StationSession::State state)
{
    switch (state) {
    case StationSession::State::Verified:
        return ElementGreen;
    case StationSession::State::Failed:
        return ElementRed;
    case StationSession::State::Skipped:
        return ElementSilver;
    default:
        return ElementAmber; // still on its way
    }
}

} // namespace

StationTableModel::StationTableModel(const Station &station, int language, QObject *parent)
    : QAbstractTableModel(parent)
    , m_station(station)
    , m_language(language)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &StationTableModel::showChanges);
    // Sessions that exist already sent their signal before this model was there, so they are taken
    // in by hand.
    for (StationSession *session : station.sessions())
        follow(session);
    connect(&station, &Station::sessionStarted, this, &StationTableModel::follow);
    connect(&station, &Station::sessionChanged, this, &StationTableModel::noteChange);
}

void StationTableModel::setLanguage(int language)
{
    m_language = language;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // State texts are translated in data, so the cells change along with the headers. An empty
    // table has no valid corner indexes to report.
    if (!m_ports.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void StationTableModel::follow(StationSession *session)
{
    const QString port = session->row().port;
    if (m_ports.contains(port)) {
        noteChange(session); // another attempt on a port already shown
        return;
    }
    // The new row goes to the end, so first and last are both the present row count; the port has
    // to be appended between the two calls.
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    m_ports.append(port);
    endInsertRows();
}

void StationTableModel::noteChange(StationSession *session)
{
    const int row = int(m_ports.indexOf(session->row().port));
    if (row < 0)
        return;
    m_changedRows.insert(row);
    // A running timer is left alone: restarting it would put the refresh off for as long as
    // changes keep coming.
    if (!m_refresh.isActive())
        m_refresh.start();
}

void StationTableModel::showChanges()
{
    // Emptied before the signal, so a change noted while the view reacts belongs to the next
    // round.
    const QSet<int> rows = std::exchange(m_changedRows, {});
    if (rows.isEmpty())
        return;
    // One range covers all marks: changes in rows 2 and 7 report rows 2 to 7, including the
    // unchanged ones between.
    const auto [first, last] = std::minmax_element(rows.cbegin(), rows.cend());
    Q_EMIT dataChanged(index(*first, 0), index(*last, ColumnCount - 1));
}

int StationTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_ports.size());
}

int StationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StationTableModel::data(const QModelIndex &index, int role) const
{
    const QList<StationSession *> sessions = m_station.sessions();
    if (!index.isValid() || index.row() >= sessions.size())
        return QVariant();
    const StationSession &session = *sessions[index.row()];
    const StationRow &row = session.row();
    if (role == Qt::ForegroundRole && index.column() == StateColumn)
        return QBrush(QColor(colorOf(session.state())));
    // Except for messages, the tooltip repeats the cell's text.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case PortColumn:
        return row.port;
    case NameColumn:
        return row.name;
    case ImeiColumn:
        return row.imei;
    case TypeColumn:
        return row.type;
    case SoftwareColumn:
        return row.software;
    case StateColumn:
        // The state "verified" is looked up as "StationState_verified".
        return translate(m_language, QStringLiteral("StationState_") + row.state);
    case TimeColumn:
        // 12345 ms is shown as "12.3 s".
        return QStringLiteral("%1 s").arg(row.totalMs / 1000.0, 0, 'f', 1);
    case MessageColumn:
        // Hovering over the message lists the settings changed, one to a line, when there are
        // some.
        return role == Qt::ToolTipRole && !row.changes.isEmpty() ? row.changes.join(u'\n')
                                                                 : row.message;
    default:
        return QVariant();
    }
}

QVariant StationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QVariant();
    return translate(m_language, QString::fromUtf16(HeaderKeys[section]));
}
