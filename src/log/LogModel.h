#pragma once

#include "log/LogRows.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

struct ReceiveState;

// Which records the data log lists.
struct LogFilter
{
    enum Direction
    {
        Both,
        Received,
        Sent
    };
    Direction direction = Both;
    QString text; // case-insensitive, as the row reads in the current mode

    bool isEmpty() const { return direction == Both && text.isEmpty(); }
};

// The data log as a virtual list over the shown packet log: it holds only a row count, and each
// row's texts are built from the receive buffer when the row is drawn.
class LogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        TimeRole = Qt::UserRole + 1,
        DataRole,
        ColorRole,
        StateRole
    };

    explicit LogModel(const ReceiveState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Lists the first `count` records of the shown log that pass the filter; a smaller count
    // starts over.
    void setRowCount(int count);
    void setTextMode(bool hex, bool showEnter);
    // The language of the rows that are the program's own notes.
    void setLanguage(int language);
    const LogRows::Style &style() const { return m_style; }
    // Lists only the records that pass `filter`, looking at the records taken in so far.
    void setFilter(const LogFilter &filter);
    const LogFilter &filter() const { return m_filter; }
    // The shown log's index of the record on `row`.
    qsizetype recordOf(int row) const { return m_filter.isEmpty() ? row : m_matches.value(row); }
    // Whether record `index` passes `filter`.
    bool passes(qsizetype index, const LogFilter &filter) const;

private:
    const ReceiveState &m_state;
    int m_rows = 0;
    LogFilter m_filter;
    int m_scanned = 0;          // records of the shown log looked at by the filter
    QList<qsizetype> m_matches; // with a filter: the records that pass it, in order
    LogRows::Style m_style;
};

// Draws a log row: the time, the data, and the row's colour by its packet's state.
class LogDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static int rowHeight(QFont font);
    // Where the data of a row starts: after the widest time a row shows.
    static int dataLeft(QFont font);
};
