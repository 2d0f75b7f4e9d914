#pragma once

#include "station/StationRecipe.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DeviceList;
class Journal;
class PortEnumerator;
class QLabel;
class QToolButton;
class QBoxLayout;
class Station;
class StationPage;
class WindowContext;
struct Options;

// The window's Station page: a recipe opened here runs a configuring station over every
// terminal plugged in, shown a line each. The station works the ports alone: the device list is
// held while it runs and takes them again when it stops; its report is written beside the
// recipe (or where the recipe says) once every terminal is through.
class StationDesk : public QWidget
{
    Q_OBJECT

public:
    StationDesk(WindowContext &context, DeviceList &devices, const Options &options,
                QWidget *parent);
    ~StationDesk() override;

    // Runs a station on the recipe at `path`; false, with the reason, when the recipe is unusable.
    bool start(const QString &path, QString *error);
    void stop();
    Station *station() const { return m_station.get(); }
    // The recipe of the station running or last run.
    const StationRecipe *recipe() const { return m_recipe ? &*m_recipe : nullptr; }
    StationPage *page() const { return m_page; }
    // Where the station keeps every write: the journal `source` gives when a run starts.
    void setJournalSource(std::function<Journal *()> source) { m_journal = std::move(source); }

Q_SIGNALS:
    // The station stopped: the ports are the device list's again.
    void released();

private:
    void openRecipe();
    void writeReport();
    void showState();

    WindowContext &m_context;
    DeviceList &m_devices;
    const QStringList m_givenPorts;
    const bool m_scans;
    QToolButton *m_openButton;
    QToolButton *m_stopButton;
    QLabel *m_state;
    QBoxLayout *m_layout;
    std::function<Journal *()> m_journal;
    std::optional<StationRecipe> m_recipe;
    QString m_reportPath;
    std::unique_ptr<PortEnumerator> m_ports;
    std::unique_ptr<Station> m_station;
    StationPage *m_page = nullptr;
};
