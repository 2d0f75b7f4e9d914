#pragma once

#include "shell/JournalHistory.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class Automation;
class Device;
class MainWindow;

// A --do verb: the one place that names it, says what it takes and what it does, and runs it.
// The help of --do and the README's table are made from these.
struct AutomationVerb
{
    QString name;
    QString argument; // its form in the help ("PATH", "ru|en"); empty: it takes none
    QString help;     // what it does, and when it is done
    // Whether a value is one the verb takes; null: any.
    bool (*accepts)(const QString &argument) = nullptr;
    void (*run)(Automation &automation, const QString &argument) = nullptr;
    // The value may be left out (an empty password).
    bool argumentOptional = false;

    // "name:ARGUMENT", or the name alone.
    QString usage() const { return argument.isEmpty() ? name : name + u':' + argument; }
};

// One step of a --do script: a verb and what follows its colon ("set:1_2_1=8080").
struct AutomationStep
{
    // The longest a script waits or runs for: a day.
    static constexpr double LongestWaitSeconds = 24 * 3600;

    QString text; // as given, for the trace
    QString verb;
    QString argument;

    // The step a --do value names; nullopt (with the reason) for an unknown verb or a verb
    // without the argument it needs.
    static std::optional<AutomationStep> parse(const QString &text, QString *error);
    // Why a whole script cannot run: a repeat with no wait-device before it would run again
    // and again on the same device. Empty when it can.
    static QString checkScript(const QList<AutomationStep> &steps);
};

// Runs the --do steps in order once the window is up, as a user would: each step acts, waits
// for its effect or a time-out, and reports {"t":"do","action":…,"ok":…,"detail":…} to the
// trace. The window goes on after the last step unless a step quits it, or a repeat starts the
// steps again for the next device; the automation must not outlive the window.
class Automation : public QObject
{
    Q_OBJECT

public:
    Automation(MainWindow &window, JournalHistory &history, QList<AutomationStep> steps);

    void start();

    // Every verb, in the order the help lists them.
    static const QList<AutomationVerb> &verbs();
    static const AutomationVerb *verb(const QString &name);
    // The verbs' usages, comma-separated, for --help.
    static QString usageList();
    // The rows of the README's table of verbs, in Markdown.
    static QString markdownRows();

private:
    // What a step came to: nullopt while it still waits.
    using Outcome = std::optional<std::pair<bool, QString>>;
    using Check = std::function<Outcome()>;

    void next();
    void run(const AutomationStep &step);
    // `extra` adds fields to the step's event.
    void report(bool ok, const QString &detail, const QJsonObject &extra = {});
    // Polls `check` until it gives an outcome, or reports failure with `late` after `timeoutMs`.
    void await(Check check, int timeoutMs, const QString &late);
    void poll();
    // Reports what a journal step came to.
    void tell(const JournalHistory::Outcome &outcome);

    void waitDevice();
    void repeat();
    void waitSettings();
    void read();
    void setValue(const QString &assignment);
    void password(const QString &text);
    void apply();
    void openConfig(const QString &path);
    void saveConfig(const QString &path);
    void command(const QString &ident);
    void language(const QString &code);
    void theme(bool dark);
    void page(const QString &name);
    void station(const QString &path);
    // `waiting`: since when a download waits for the device to report its block store.
    void operation(int operation, const QString &path, QElapsedTimer waiting = {});
    void cancelOperation();
    void checkUpdate();
    void updateModules();
    void updateProgram();
    void awaitUpdate();
    // Waits until the capture given with --replay has been played back.
    void waitReplay();
    // Puts the values on the plot once each has shown a number.
    void plot(const QStringList &idents);
    // plot-whole, save-plot:PATH (an image) and save-samples:PATH (a table).
    void usePlot(const QString &verb, const QString &path);
    void quit();

    MainWindow &m_window;
    JournalHistory &m_history;
    QList<AutomationStep> m_steps;
    qsizetype m_next = 0;
    QString m_current;
    QTimer m_poll;
    QElapsedTimer m_clock;
    Check m_check;
    int m_timeoutMs = 0;
    QString m_late;
    // Settings reports since the page was last built, and write answers since the last Apply.
    int m_reports = 0;
    int m_answers = 0;
    int m_saved = 0;
    // How the last operation ended: "end", "failed" or "cancelled"; empty while one runs.
    QString m_operationState;
    QString m_operationDetail;
    // How the last download of descriptions or of the program ended; empty while one runs.
    Outcome m_updateOutcome;
    // The device the steps last ran for: wait-device waits for another one, and for the name
    // and IMEI of the new one since it said its type.
    QPointer<Device> m_served;
    QElapsedTimer m_identityWait;
    // What the read-back after the last Apply found; empty until it came.
    Outcome m_verification;
    // Fields the running step adds to its event.
    QJsonObject m_extra;
};
