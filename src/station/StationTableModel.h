#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QTimer>

class Station;
class StationSession;

// The station's terminals as a table, one row per port in the order they were found, kept up to
// date from the station's signals: port, name, IMEI, type, software, state, time and message.
// Sixteen terminals change state many times a second: their changes are shown together, at most
// once a refresh, so that the view redraws at its own pace. No widgets: the Station page shows
// it, a test reads it.
class StationTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        PortColumn,
        NameColumn,
        ImeiColumn,
        TypeColumn,
        SoftwareColumn,
        StateColumn,
        TimeColumn,
        MessageColumn,
        ColumnCount
    };

    static constexpr int RefreshMs = 100;

    // Column captions in `language` (0 Russian, 1 English).
    StationTableModel(const Station &station, int language, QObject *parent = nullptr);

    void setLanguage(int language);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void follow(StationSession *session);
    void noteChange(StationSession *session);
    void showChanges();

    const Station &m_station;
    int m_language;
    QStringList m_ports;
    QSet<int> m_changedRows;
    QTimer m_refresh;
};
