#pragma once

#include "station/StationRow.h"

#include <QHash>
#include <QList>
#include <QObject>

class Journal;
class PortEnumerator;
class PortPoller;
class StationSession;
struct PortDescriptor;
struct StationRecipe;

// The configuring station: it watches the ports, gives every supported terminal plugged in a
// session of its own and runs them side by side on the GUI thread, each at its terminal's pace.
// A session that fails is tried again as the recipe allows: at once, or once its terminal is
// plugged back. Every change of state goes to the trace, every write to the journal when one
// is given.
class Station : public QObject
{
    Q_OBJECT

public:
    // `recipe` and `ports` must outlive the station; texts are in `language`.
    Station(const StationRecipe &recipe, PortEnumerator &ports, int language,
            QObject *parent = nullptr);
    ~Station() override;

    // Writes and their answers go to `journal` too (nullptr: none is kept).
    void setJournal(Journal *journal) { m_journal = journal; }
    // Takes the ports present now and follows them from here on.
    void start();
    // Takes the ports present now.
    void rescan();

    // The latest session of every port a terminal was seen on, in the order they were found.
    QList<StationSession *> sessions() const;
    QList<StationRow> rows() const;
    // Every terminal is through, and as many as the recipe waits for (if it says) were seen.
    bool isDone() const;
    // Done, and every terminal verified (or written, where the recipe does not read back).
    bool allSucceeded() const;

Q_SIGNALS:
    // A session began on a port (also another attempt).
    void sessionStarted(StationSession *session);
    void sessionChanged(StationSession *session);
    // isDone() became true.
    void done();

private:
    struct Port
    {
        StationSession *session = nullptr;
        QString usbId;
        int attempts = 0;
        bool present = false;
    };
    void takePorts(const QList<PortDescriptor> &ports);
    void startSession(const QString &port);
    void follow(StationSession *session);
    // A failed session is tried again when the recipe allows and the port is there.
    void retryIfAllowed(const QString &port);
    void trace(const StationSession &session) const;
    void journalWrite(StationSession *session);

    const StationRecipe &m_recipe;
    PortEnumerator &m_ports;
    int m_language;
    PortPoller *m_poller = nullptr;
    Journal *m_journal = nullptr;
    QHash<QString, Port> m_byPort;
    QStringList m_order;
    bool m_done = false;
};
