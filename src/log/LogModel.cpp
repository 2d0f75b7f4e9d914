/*
 * Feeds the data log's list from the packet log and paints its rows. setRowCount() takes in
 * records up to a count and, with a filter, keeps the indexes of those that pass, so a row becomes
 * a record through recordOf(). The texts are not stored: data() builds them from the receive
 * buffer in the current style. Since a text filter matches those same texts, a change of style
 * runs the filter again.
 */
#include "log/LogModel.h"

#include "log/LogRows.h"
#include "protocol/ReceiveState.h"
#include "ui/Theme.h"

#include <QPainter>

LogModel::LogModel(const ReceiveState &state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
{
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

// Goes on from where the last call stopped. With 5 records scanned, 2 of them matches, and a count
// of 8, records 5 to 7 are tested; if one passes, row 2 is inserted.
void LogModel::setRowCount(int count)
{
    if (count < m_scanned) {
        beginResetModel();
        m_rows = 0;
        m_scanned = 0;
        m_matches.clear();
        endResetModel();
    }
    int rows = count;
    if (!m_filter.isEmpty()) {
        for (; m_scanned < count; ++m_scanned) {
            if (passes(m_scanned, m_filter))
                m_matches.append(m_scanned);
        }
        rows = int(m_matches.size());
    }
    m_scanned = count;
    if (rows > m_rows && m_rows == 0) {
        // Rows announced as inserted cost the view's header a pass of bookkeeping per row; a
        // reset has it size all sections at once, which halves opening a log of millions.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void LogModel::setTextMode(bool hex, bool showEnter)
{
    // Rows are built when drawn: the view only needs to repaint, unless a text filter reads them.
    m_style.hex = hex;
    m_style.showEnter = showEnter;
    if (!m_filter.text.isEmpty())
        setFilter(m_filter);
}

void LogModel::setLanguage(int language)
{
    m_style.language = language;
    if (!m_filter.text.isEmpty())
        setFilter(m_filter);
}

void LogModel::setFilter(const LogFilter &filter)
{
    // Kept before the reset clears it: setRowCount() then scans the same records again from 0
    // under the new filter.
    const int count = m_scanned;
    beginResetModel();
    m_filter = filter;
    m_rows = 0;
    m_scanned = 0;
    m_matches.clear();
    endResetModel();
    setRowCount(count);
}

bool LogModel::passes(qsizetype index, const LogFilter &filter) const
{
    const Packet &packet = m_state.shownLog->at(index);
    const bool sent = packet.state == Packet::Sent;
    // The direction is tested first, as that spares building the row's text. The index must lie
    // within the shown log.
    if ((filter.direction == LogFilter::Sent && !sent) ||
        (filter.direction == LogFilter::Received && sent))
        return false;
    return filter.text.isEmpty() ||
           LogRows::dataText(m_state.buffer, packet, m_style, LogRows::Use::List)
               .contains(filter.text, Qt::CaseInsensitive);
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    const PacketList &shown = *m_state.shownLog;
    const qsizetype record = index.isValid() ? recordOf(index.row()) : -1;
    // A row whose record lies past the end of the log gives no data.
    if (record < 0 || record >= shown.size())
        return QVariant();
    const Packet &packet = shown[record];
    switch (role) {
    case TimeRole:
        return LogRows::timeText(packet);
    case DataRole:
        return LogRows::dataText(m_state.buffer, packet, m_style, LogRows::Use::List);
    case Qt::DisplayRole:
        return QString(LogRows::timeText(packet) + u'\t' +
                       LogRows::dataText(m_state.buffer, packet, m_style, LogRows::Use::List));
    case ColorRole: {
        // Rows received before the current detection began are greyed.
        const bool earlier = packet.position < m_state.detectionStartPosition();
        return QColor::fromRgb(earlier ? qRgb(128, 128, 128) : packet.color());
    }
    case StateRole:
        return int(packet.state);
    default:
        return QVariant();
    }
}

void LogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    QFont font = option.font;
    font.setPointSize(11);
    painter->setFont(font);
    const QRect row = option.rect;
    if (selected) {
        painter->fillRect(row, option.palette.color(QPalette::Base).lighter(130));
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(row.left(), row.top() + painter->fontMetrics().ascent(),
                          QStringLiteral("►"));
    } else {
        painter->setPen(Theme::legible(index.data(LogModel::ColorRole).value<QColor>(),
                                       option.palette.color(QPalette::Base)));
    }
    // This drawText takes a baseline and the one for the data a rectangle, so the ascent is added
    // here to put both texts on one line. The 10 pixels on the left leave room for the selection
    // mark.
    const int baseline = row.top() + 1 + painter->fontMetrics().ascent();
    painter->drawText(row.left() + 10, baseline, index.data(LogModel::TimeRole).toString());
    const int left = dataLeft(option.font);
    painter->drawText(QRect(row.left() + left, row.top() + 1, row.width() - left, row.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(LogModel::DataRole).toString());
    painter->restore();
}

// The list's fixed row height comes from here, so the point size must be the one paint() sets.
int LogDelegate::rowHeight(QFont font)
{
    font.setPointSize(11);
    return QFontMetrics(font).height() + 2;
}

// The 10 is the offset at which paint() starts the time, the 12 a gap after it.
int LogDelegate::dataLeft(QFont font)
{
    font.setPointSize(11);
    return 10 + QFontMetrics(font).horizontalAdvance(QStringLiteral("00:00:00.000 →")) + 12;
}

QSize LogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(100, rowHeight(option.font));
}
