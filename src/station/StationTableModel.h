#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class Station;
class StationSession;

// The station's terminals as a table, one row per port in the order they were found, kept up to
// date from the station's signals: port, name, IMEI, type, software, state, time and message.
// No widgets: the Station page shows it, a test reads it.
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
    void showChange(StationSession *session);

    const Station &m_station;
    int m_language;
    QStringList m_ports;
};
