#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class SettingsModel;

// One terminal's settings write, from the lines an Apply sent to their last answer and, with the
// read-back on, to the settings read again: what was written, the answers still owed, whether
// one was refused, and whether the terminal holds what it took. The settings page and the
// configuring station both follow their writes with it; it sends nothing itself.
class SettingsWriteTracker : public QObject
{
    Q_OBJECT

public:
    // What one answer of the terminal came to.
    struct Answer
    {
        bool last = false;     // no answer of the write is owed any more
        bool taken = false;    // the last one, and none was refused
        bool readBack = false; // the settings are to be read again and compared
    };

    explicit SettingsWriteTracker(SettingsModel &model, QObject *parent = nullptr);

    // An Apply sent `answers` lines writing what the model's writtenValues() gives.
    void begin(int answers);
    // Forgets the write and any read-back waited for (a new description, another terminal).
    void reset();
    // The terminal answered a line. Once it took all of them, what was written is what the
    // model holds; with `readBack` the tracker then waits for the settings read again.
    Answer answer(bool ok, bool readBack);
    bool isVerifying() const { return m_verifying.has_value(); }
    // The settings were read. When a read-back waited for them, compares what the terminal
    // reported with what was written and emits `verified` with the outcome in `language`.
    void settingsArrived(int language);

Q_SIGNALS:
    // `same` when the terminal holds what was written; `detail` says so or lists what differs,
    // one item of `differences` per setting.
    void verified(bool same, const QString &detail, const QStringList &differences);

private:
    SettingsModel &m_model;
    QHash<int, Variant> m_written;
    int m_answersOwed = 0;
    bool m_refused = false;
    // What the write wrote, until the terminal's settings come back, and the rows it reported
    // since.
    std::optional<QHash<int, Variant>> m_verifying;
    QSet<int> m_reportedRows;
};
