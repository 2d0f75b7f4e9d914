#pragma once

#include "journal/JournalTypes.h"
#include "station/StationRow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class Device;
class ReceivePipeline;
class SettingsModel;
class SettingsWriteTracker;
struct StationRecipe;

// One terminal on one port of the station, from the port's opening to its last state: it has
// its own device (driver and send queue), receive pipeline and settings model, and speaks to the
// terminal exactly as the settings page does to the current one: it asks for the identity,
// reads the settings, writes the recipe's over them in one Apply and, when the recipe says so,
// reads them back and compares them with what was written. Nothing of it touches a window.
class StationSession : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Found,      // the port is open; nothing recognised yet
        Recognised, // the terminal told who it is
        Read,       // its settings arrived
        Writing,    // the write went out; its answer is awaited
        Written,    // it took the write (and, verifying, the read-back is awaited)
        Verified,   // the read-back holds what was written
        Skipped,    // a terminal the recipe does not cover: reported, not touched
        Failed,
    };
    Q_ENUM(State)

    // How long a terminal may stay in one state before it is taken for lost.
    static constexpr int StepTimeoutMs = 30000;
    // What a session's pipeline keeps of the traffic: a settings exchange is a few lines.
    static constexpr qint64 RetainedBytes = 256 * 1024;

    // `recipe` must outlive the session; texts are in `language` (0 Russian, 1 English).
    StationSession(const QString &port, const QString &usbId, const StationRecipe &recipe,
                   int language, QObject *parent = nullptr);
    ~StationSession() override;

    // Opens the port and listens.
    void start();
    // The port went away or failed.
    void lose();

    State state() const { return m_state; }
    static QString stateName(State state);
    // Nothing more happens to the terminal in this session.
    bool isFinished() const;
    // It ended well: verified, or written where the recipe does not read back.
    bool succeeded() const;
    // It failed in a way another attempt may mend (not a wrong password, say).
    bool mayRetry() const { return m_state == State::Failed && m_retryable; }
    // It failed because the port went away.
    bool wasLost() const { return m_lost; }
    const StationRow &row() const { return m_row; }
    void setAttempt(int attempt) { m_row.attempts = attempt; }
    const Device &device() const { return *m_device; }
    // The terminal as the journal knows it.
    TerminalIdentity identity() const;

Q_SIGNALS:
    // The state or the row changed.
    void changed();
    // The terminal reported its settings (also when read back).
    void settingsRead(const QByteArray &image);
    // A write goes out: the settings it replaces and what it changes.
    void writing(const QByteArray &before, const QList<SettingChange> &changes);
    // The terminal answered the whole write; `taken` unless it refused.
    void writeEnded(bool taken);
    // The read-back found what `detail` says.
    void verified(bool same, const QString &detail);

private:
    class Host;
    friend class Host;

    // --- What the terminal reports (through the host) ---
    void followIdentity();
    void takeSettingsBlock(const QByteArray &image);
    void writeAnswered(bool saved);

    void afterDetection();
    // The description of its type, then its settings.
    void readSettings();
    void askSettings();
    void write();
    // The recipe's values for this terminal over what it reported; an error text, or empty.
    QString takeRecipeValues();
    void setState(State state, const QString &message = QString());
    // The dictionary's text for `key` in the station's language.
    QString translated(const char *key) const;
    void fail(const QString &message, bool retryable);
    void fillIdentity();

    const StationRecipe &m_recipe;
    int m_language;
    std::unique_ptr<Host> m_host;
    Device *m_device;
    ReceivePipeline *m_pipeline;
    SettingsModel *m_model;
    SettingsWriteTracker *m_write;
    QTimer m_stepTimer;
    QElapsedTimer m_clock;
    qint64 m_readAt = -1;
    qint64 m_writtenAt = -1;
    State m_state = State::Found;
    bool m_retryable = false;
    bool m_lost = false;
    QByteArray m_heldImage; // what the terminal last reported
    StationRow m_row;
};
