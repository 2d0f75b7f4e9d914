#pragma once

#include <QWidget>

class QLabel;
class QTableView;
class Station;
class StationTableModel;
class WindowContext;

// The Station page: every terminal the station works on, one line each, updated as they go,
// with a summary above. It follows the window's language.
class StationPage : public QWidget
{
    Q_OBJECT

public:
    StationPage(Station &station, WindowContext &context, QWidget *parent = nullptr);

    StationTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    // "n terminals: n verified, n failed, …"
    QString summary() const;

private:
    void retranslate(int language);
    void showSummary();

    Station &m_station;
    WindowContext &m_context;
    StationTableModel *m_model;
    QLabel *m_summary;
    QTableView *m_table;
};
