/*
 * Runs a script of steps against the main window, one at a time from the event loop. parse()
 * checks a step's text against the verb table, and next() later runs the function of that same
 * table row. A step ends in report(), which writes a trace line and queues the next step whether
 * or not this one succeeded. A step that has to wait hands await() a check, which poll() repeats
 * until it gives an outcome or the time runs out. The checks read counters and outcomes that the
 * constructor's signal handlers fill, so a step clears the ones it depends on before it starts the
 * work that sets them.
 */
#include "shell/Automation.h"

#include "commands/CommandMenu.h"
#include "core/Trace.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValueHistory.h"
#include "monitor/ValuePlot.h"
#include "protocol/operations/Operations.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsPage.h"
#include "shell/ConnectionStatus.h"
#include "shell/JournalHistory.h"
#include "shell/MainWindow.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StationDesk.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "station/Station.h"
#include "station/StationPage.h"
#include "ui/Elements.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>

#include <cmath>

namespace {

// How often a waiting step looks again, and also the pause between two tries of operation() while
// the block store is unknown.
constexpr int PollMs = 20;
constexpr int SettingsTimeoutMs = 30000;
// For one answer of the device, or for the first numbers of a plotted value. apply() allows twice
// this when the settings are also read back: 20 s for the answers and the comparison together.
constexpr int AnswerTimeoutMs = 10000;
// How long wait-device holds back a device whose type is known but whose name or IMEI is still
// empty. After that the device is reported with what it has.
constexpr int IdentityWaitMs = 5000;
// A device reports its block store with its records, a moment after it is attached.
constexpr int BlockStoreWaitMs = 5000;

// An operation ends on its own (a download gives up after 15 s without a block, an upload
// after 30 s without a request); this only bounds a script that went wrong.
constexpr int OperationTimeoutMs = 24 * 3600 * 1000;
// Every transfer gives up after a silence of its own; a program may take long to arrive.
constexpr int UpdateTimeoutMs = 3600 * 1000;
// The names parse() lets through for the page step. page() maps them to pages and treats the last
// case as the log, so a name added here needs its own branch there or it would open the log.
const QStringList PageNames = {QStringLiteral("welcome"), QStringLiteral("monitor"),
                               QStringLiteral("settings"), QStringLiteral("log"),
                               QStringLiteral("station")};

// Bytes written, as a script reads them: text in quotes, anything else in hexadecimal.
QString sentText(const QByteArray &bytes)
{
    // The line end is dropped for the test and for the quoted form, while the hexadecimal form
    // shows the bytes untrimmed. So ">D 1" with a line end after it reads as ">D 1" in quotes, and
    // the bytes 01 0D read as 01 0D.
    const QByteArray line = bytes.trimmed();
    // The range also refuses bytes from 0x80 up whether char is signed or not: as negative numbers
    // they fail the lower bound, as positive ones the upper. No bytes at all pass the test and
    // give an empty pair of quotes.
    const bool text =
        std::all_of(line.cbegin(), line.cend(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return text ? u'"' + QString::fromLatin1(line) + u'"'
                : QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// A number of seconds a script may wait: finite, not negative, a day at most.
bool isWait(const QString &text)
{
    bool number = false;
    const double seconds = text.toDouble(&number);
    return number && std::isfinite(seconds) && seconds >= 0 &&
           seconds <= AutomationStep::LongestWaitSeconds;
}

// What running command `row` came to, as a script is told.
QString outcomeText(CommandOutcome outcome, const Command *row)
{
    // `row` is read for Ran alone, so it may be null for the other outcomes, as it is when the
    // menu knows no such command. The switch has no default, which lets a compiler warn when an
    // outcome is added without a text.
    switch (outcome) {
    case CommandOutcome::Ran:
        // A script does not ask before a command that cannot be undone: it says what went out.
        return QStringLiteral("sent ") + sentText(row->send);
    case CommandOutcome::PasswordFirst:
        return QStringLiteral("the device's password went out first; run the command again");
    case CommandOutcome::Locked:
        return QStringLiteral("the device refuses commands until its password is given");
    case CommandOutcome::NoDevice:
        return QStringLiteral("no device");
    case CommandOutcome::NoRow:
        return QStringLiteral("no such command for this device");
    }
    return QString();
}

// The changes of an Apply as the trace reports them.
std::pair<QString, QJsonArray>
describeChanges(const SettingsModel &model, const QList<SettingDifference> &changes, int language)
{
    using namespace SettingsComparison;
    // The sentence and the JSON rows are built in one pass from the same strings, so a trace line
    // cannot tell two different stories. A port changed from 0 to 20965 gives "1 changed: Port: 0
    // → 20965" and one object with "was" 0 and "now" 20965.
    QStringList lines;
    QJsonArray rows;
    for (const SettingDifference &change : changes) {
        // change.row is a position in the model; the number a reader of the trace sees is
        // row.number, which is the setting's own.
        const SettingRow &row = model.row(change.row);
        const QString was = valueText(row, change.before, language);
        const QString now = valueText(row, change.after, language);
        lines.append(caption(row, language) + QStringLiteral(": ") + was + QStringLiteral(" → ") +
                     now);
        rows.append(QJsonObject{{QStringLiteral("number"), row.number},
                                {QStringLiteral("alias"), row.alias},
                                {QStringLiteral("caption"), caption(row, language)},
                                {QStringLiteral("was"), was},
                                {QStringLiteral("now"), now}});
    }
    // The count is filled in before the lines are joined on, so a percent sign inside a setting's
    // value is never taken for a placeholder.
    const QString text = changes.isEmpty() ? QStringLiteral("no setting changed")
                                           : QStringLiteral("%1 changed: ").arg(changes.size()) +
                                                 lines.join(QStringLiteral("; "));
    return {text, rows};
}

// Which device a step ran for, as the trace reports it.
QJsonObject deviceFields(const Device &device)
{
    return {{QStringLiteral("port"), device.portName()},
            {QStringLiteral("name"), device.name()},
            {QStringLiteral("imei"), device.imei()},
            {QStringLiteral("type"), device.type()}};
}

// A flag as a script may write it.
std::optional<bool> flagValue(const QString &text)
{
    // Case does not matter. Anything else, an empty text included, gives no value rather than
    // false, so setValue() can refuse a misspelt flag instead of switching it off.
    const QString value = text.toLower();
    if (value == u"1" || value == u"true" || value == u"on")
        return true;
    if (value == u"0" || value == u"false" || value == u"off")
        return false;
    return std::nullopt;
}

} // namespace

// Splits a step into verb and argument and checks both before anything runs. On failure it fills
// *error, which must not be null, and returns nothing; on success *error is left as it was.
std::optional<AutomationStep> AutomationStep::parse(const QString &text, QString *error)
{
    // Only the first colon separates, so an argument may contain more of them: "dump:C:/a.bin"
    // gives the verb "dump" and the argument "C:/a.bin". Without a colon the index is -1, for
    // which left() returns the whole text as the verb.
    const qsizetype colon = text.indexOf(u':');
    AutomationStep step{text, text.left(colon), colon < 0 ? QString() : text.mid(colon + 1)};
    const AutomationVerb *verb = Automation::verb(step.verb);
    if (!verb) {
        *error = QStringLiteral("unknown --do action '%1'").arg(text);
        return std::nullopt;
    }
    // The colon decides whether a value was given, not the text after it: "dump:" counts as having
    // one, an empty one. A verb whose argument is optional passes either way, so "password" alone
    // stands for an empty password.
    const bool needsArgument = !verb->argument.isEmpty();
    if (needsArgument != (colon >= 0) && !verb->argumentOptional) {
        *error = needsArgument ? QStringLiteral("--do %1 needs ':' and a value").arg(step.verb)
                               : QStringLiteral("--do %1 takes no value").arg(step.verb);
        return std::nullopt;
    }
    // A verb without an accepts function takes any text at this point. Its step then finds out
    // about a bad path or an unknown name when it runs.
    if (verb->accepts && !verb->accepts(step.argument)) {
        *error =
            QStringLiteral("--do %1: '%2' is not a value it takes").arg(step.verb, step.argument);
        return std::nullopt;
    }
    return step;
}

// Checks what a single step cannot show, the order of the steps. An empty string means the script
// may run.
QString AutomationStep::checkScript(const QList<AutomationStep> &steps)
{
    // The wait-device has to come earlier in the list than the repeat: that is the step the loop
    // stops at until another device is there. With the two the other way round, the first pass
    // would go back to the start without having met it.
    bool waits = false;
    for (const AutomationStep &step : steps) {
        waits = waits || step.verb == u"wait-device";
        if (step.verb == u"repeat" && !waits)
            return QStringLiteral("--do repeat needs a wait-device step before it");
    }
    return QString();
}

// Connects the signals that waiting steps depend on. The handlers only note what happened;
// deciding whether a step is over is left to its check, so signals that arrive while no step waits
// for them do no harm.
Automation::Automation(MainWindow &window, JournalHistory &history, QList<AutomationStep> steps)
    : m_window(window)
    , m_history(history)
    , m_steps(std::move(steps))
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &Automation::poll);
    SettingsPage *page = window.settingsPage();
    // A newly built page has had no settings reported to it yet. Without this reset, reports
    // counted for an earlier page would end a wait-settings step at once.
    connect(page, &SettingsPage::built, this, [this] { m_reports = 0; });
    connect(page, &SettingsPage::settingsReported, this, [this] { ++m_reports; });
    // One signal per answered line. `saved` adds 1 or 0, so m_saved equals m_answers exactly as
    // long as no line was refused, which is the comparison apply() makes.
    connect(page, &SettingsPage::settingsWritten, this, [this](bool saved) {
        ++m_answers;
        m_saved += saved;
    });
    connect(page, &SettingsPage::writeVerified, this,
            [this](bool same, const QString &detail) { m_verification = std::pair(same, detail); });
    // Success means the whole list was stored: 12 of 12 is a success, 11 of 12 a failure with the
    // same form of text. The program's download below fills the same variable, which works because
    // either step refuses to start while the service is busy.
    connect(window.welcomeController()->service(), &UpdateService::modulesUpdated, this,
            [this](int stored, int listed) {
                m_updateOutcome = std::pair(
                    stored == listed,
                    QStringLiteral("%1 of %2 descriptions stored").arg(stored).arg(listed));
            });
    connect(window.welcomeController()->service(), &UpdateService::programUpdated, this,
            [this](bool ok, const QString &detail) { m_updateOutcome = std::pair(ok, detail); });
    // A port that comes back is the same entry of the list, but another device may be behind it.
    connect(window.devices(), &DeviceList::currentLost, this, [this] { m_served = nullptr; });
    // The state text doubles as the sign that the operation is over: operation() empties it before
    // starting and waits until it is filled.
    connect(window.operations(), &Operations::ended, this,
            [this](int, const QString &state, const QString &detail) {
                m_operationState = state;
                m_operationDetail = detail;
            });
}

void Automation::start()
{
    // The first step runs from the event loop and not inside this call, so the caller finishes its
    // own work first.
    QTimer::singleShot(0, this, &Automation::next);
}

void Automation::next()
{
    // The end of the script. Nothing is closed here: the window stays open unless a quit step
    // closed it.
    if (m_next >= m_steps.size())
        return;
    // The index moves on before the step runs, because repeat() sets it back to 0 from inside
    // run(). Advancing afterwards would skip the first step of each new round.
    const AutomationStep &step = m_steps[m_next++];
    m_current = step.text;
    run(step);
}

// The one way a step ends. `ok` goes into the trace and decides nothing else: after a failed step
// the script carries on with the next.
void Automation::report(bool ok, const QString &detail, const QJsonObject &extra)
{
    // The wait is taken down before the next step is queued, so a check left from this step cannot
    // answer for a later one. poll() has the check's result in hand by the time it calls this, so
    // the function is not destroyed while it runs.
    m_poll.stop();
    m_check = nullptr;
    Trace::write({{QStringLiteral("t"), QStringLiteral("do")},
                  {QStringLiteral("action"), m_current},
                  {QStringLiteral("ok"), ok},
                  {QStringLiteral("detail"), detail}},
                 extra);
    // Queued rather than called: a script that repeats for many devices would otherwise nest one
    // step inside another and the stack would grow with each. It also gives events already waiting
    // a turn between two steps.
    QTimer::singleShot(0, this, &Automation::next);
}

// Begins a wait and returns at once; the step goes on in poll(). A check outlives the method that
// made it, so it has to capture that method's local variables by copy. `late` is the detail
// reported when the time runs out.
void Automation::await(Check check, int timeoutMs, const QString &late)
{
    m_check = std::move(check);
    m_timeoutMs = timeoutMs;
    m_late = late;
    m_clock.start();
    m_poll.start();
    // Looks once right away, so a condition that already holds ends the step without a 20 ms
    // delay. This also means that whatever the check looks at must be reset, and the work started,
    // before await() is called.
    poll();
}

void Automation::poll()
{
    if (!m_check)
        return;
    // The condition tests whether there is an outcome, not whether it is a good one: no value
    // means keep waiting, while a pair with false ends the step as a failure. The check comes
    // before the clock, so a condition met just at the limit still counts. m_extra is emptied as
    // it is handed over, or the next step's trace line would carry this one's fields.
    if (const Outcome outcome = m_check())
        report(outcome->first, outcome->second, std::exchange(m_extra, {}));
    else if (m_clock.elapsed() >= m_timeoutMs)
        report(false, m_late, std::exchange(m_extra, {}));
}

void Automation::run(const AutomationStep &step)
{
    // The lookup is not tested for null, since parse() has refused unknown verbs. Steps therefore
    // have to be made by parse().
    verb(step.verb)->run(*this, step.argument);
}

const AutomationVerb *Automation::verb(const QString &name)
{
    // The pointer handed out leads into the static table, so it stays valid for the rest of the
    // run. An unknown name gives null, which parse() turns into its error.
    const QList<AutomationVerb> &all = verbs();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&name](const AutomationVerb &verb) {
        return verb.name == name;
    });
    return found == all.cend() ? nullptr : &*found;
}

QString Automation::usageList()
{
    QStringList usages;
    for (const AutomationVerb &verb : verbs())
        usages.append(verb.usage());
    return usages.join(QStringLiteral(", "));
}

QString Automation::markdownRows()
{
    // A usage such as "theme:dark|light" contains the character that separates the cells of a
    // Markdown table, so it is escaped; otherwise the row would break into too many cells.
    QString rows;
    for (const AutomationVerb &verb : verbs())
        rows += QStringLiteral("| `%1` | %2 |\n")
                    .arg(QString(verb.usage()).replace(u'|', QStringLiteral("\\|")), verb.help);
    return rows;
}

const QList<AutomationVerb> &Automation::verbs()
{
    using A = Automation;
    // Built on the first call and shared by parsing, running and the two help texts, so a row
    // added here is known to all of them. A row holds the name, the argument's form (empty when it
    // takes none), the help, the test of the argument (null when any text will do) and the
    // function to run. The closing `true` of the password row makes its argument optional.
    static const QList<AutomationVerb> all = {
        {QStringLiteral("wait-settings"), QString(),
         QStringLiteral("waits until the settings page is built and the device's settings "
                        "arrived (30 s)"),
         nullptr, [](A &a, const QString &) { a.waitSettings(); }},
        {QStringLiteral("get"), QString(),
         QStringLiteral("reads the settings again and waits for them (10 s)"), nullptr,
         [](A &a, const QString &) { a.read(); }},
        {QStringLiteral("set"), QStringLiteral("ALIAS=VALUE"),
         QStringLiteral("types VALUE into the editor named ALIAS (a flag takes 1/0, a list its "
                        "number or line text); fails with the validation error"),
         [](const QString &value) { return value.contains(u'='); },
         [](A &a, const QString &value) { a.setValue(value); }},
        {QStringLiteral("password"), QStringLiteral("TEXT"),
         QStringLiteral("types TEXT into the password box; `detail` says whether the page is "
                        "unlocked"),
         nullptr, [](A &a, const QString &text) { a.password(text); }, true},
        {QStringLiteral("apply"), QString(),
         QStringLiteral(
             "writes the settings, without the confirmation the button asks for, and waits for "
             "the device's answer (10 s); `detail` is the answer and the changes (`saved; 2 "
             "changed: Port: 0 → 20965; …` or `saved; no setting changed`); fails while Apply is "
             "disabled; with `--read-back` it also waits for the settings read back and fails, "
             "naming the settings, when the terminal holds other values than were written; "
             "writes nothing, and fails, when the settings as read cannot be kept in the journal "
             "(unless `--no-journal`)"),
         nullptr, [](A &a, const QString &) { a.apply(); }},
        {QStringLiteral("open-cfg"), QStringLiteral("PATH"),
         QStringLiteral("opens a `.cfg` file without the dialog"), nullptr,
         [](A &a, const QString &path) { a.openConfig(path); }},
        {QStringLiteral("save-cfg"), QStringLiteral("PATH"),
         QStringLiteral("saves a `.cfg` file without the dialog; a path ending in `.json` or "
                        "`.csv` saves the readable document instead"),
         nullptr, [](A &a, const QString &path) { a.saveConfig(path); }},
        {QStringLiteral("wait-device"), QString(),
         QStringLiteral("waits for the next device to become current and say its type, name and "
                        "IMEI (a day at most; the name and IMEI at most 5 s more); the first one "
                        "may already be attached"),
         nullptr, [](A &a, const QString &) { a.waitDevice(); }},
        {QStringLiteral("repeat"), QString(),
         QStringLiteral("starts the actions again from the first, for the next device (needs a "
                        "`wait-device` before it)"),
         nullptr, [](A &a, const QString &) { a.repeat(); }},
        {QStringLiteral("command"), QStringLiteral("IDENT"),
         QStringLiteral("runs a command of the menu by its name (`SettingsGet`, `act_Reboot`, "
                        "`FindSensors250`, …) without the question the menu asks; `detail` says "
                        "what was sent (`sent \">D 1\"`); a command that would ask for a file "
                        "fails at once and names the action to use (`firmware:PATH`, "
                        "`dump:PATH`, `dump-all:PATH`)"),
         nullptr, [](A &a, const QString &ident) { a.command(ident); }},
        {QStringLiteral("dump-all"), QStringLiteral("PATH"),
         QStringLiteral("downloads the whole memory into PATH; waits up to 5 s for the terminal "
                        "to report its memory, then until the download ends"),
         nullptr, [](A &a, const QString &path) { a.operation(Device::WholeMemory, path); }},
        {QStringLiteral("dump"), QStringLiteral("PATH"),
         QStringLiteral("downloads the memory's recorded blocks into PATH, as `dump-all` does"),
         nullptr, [](A &a, const QString &path) { a.operation(Device::RecordedMemory, path); }},
        {QStringLiteral("firmware"), QStringLiteral("PATH"),
         QStringLiteral("uploads the firmware image PATH to the terminal; waits until it ends"),
         nullptr, [](A &a, const QString &path) { a.operation(Device::FirmwareUpload, path); }},
        {QStringLiteral("cancel"), QString(),
         QStringLiteral("stops the running download or upload (nothing is written)"), nullptr,
         [](A &a, const QString &) { a.cancelOperation(); }},
        {QStringLiteral("check-update"), QString(),
         QStringLiteral("asks the servers again and waits for their answers; `detail` is what "
                        "the update strip then says, `ok` false when the update server could not "
                        "be reached"),
         nullptr, [](A &a, const QString &) { a.checkUpdate(); }},
        {QStringLiteral("update-modules"), QString(),
         QStringLiteral("downloads every description the configuration service lists; waits "
                        "until done"),
         nullptr, [](A &a, const QString &) { a.updateModules(); }},
        {QStringLiteral("update-program"), QString(),
         QStringLiteral("downloads the newer program into the update folder; waits until done"),
         nullptr, [](A &a, const QString &) { a.updateProgram(); }},
        {QStringLiteral("lang"), QStringLiteral("ru|en"), QStringLiteral("as the language buttons"),
         [](const QString &code) { return code == u"ru" || code == u"en"; },
         [](A &a, const QString &code) { a.language(code); }},
        {QStringLiteral("theme"), QStringLiteral("dark|light"),
         QStringLiteral("as the theme button"),
         [](const QString &name) { return name == u"dark" || name == u"light"; },
         [](A &a, const QString &name) { a.theme(name == u"dark"); }},
        {QStringLiteral("page"), QStringLiteral("welcome|monitor|settings|log|station"),
         QStringLiteral("as the page buttons"),
         [](const QString &name) { return PageNames.contains(name); },
         [](A &a, const QString &name) { a.page(name); }},
        {QStringLiteral("station"), QStringLiteral("PATH"),
         QStringLiteral("runs a configuring station on the recipe PATH on the Station page (the "
                        "window's devices let the ports go) and waits until every terminal is "
                        "through, as long as the recipe allows; `detail` is the page's summary, "
                        "`ok` true when every terminal was verified (or written, where the recipe "
                        "reads nothing back); the ports stay the station's and its table on show"),
         nullptr, [](A &a, const QString &path) { a.station(path); }},
        {QStringLiteral("wait-replay"), QString(),
         QStringLiteral("waits until the capture given with `--replay` has been played back"),
         nullptr, [](A &a, const QString &) { a.waitReplay(); }},
        {QStringLiteral("plot"), QStringLiteral("IDENT[,IDENT…]"),
         QStringLiteral("puts the values on the plot once each has shown a number (10 s); "
                        "`detail` lists what is plotted"),
         nullptr,
         [](A &a, const QString &idents) { a.plot(idents.split(u',', Qt::SkipEmptyParts)); }},
        {QStringLiteral("plot-whole"), QString(),
         QStringLiteral("shows the whole history of the plotted values"), nullptr,
         [](A &a, const QString &) { a.usePlot(QStringLiteral("plot-whole"), QString()); }},
        {QStringLiteral("save-plot"), QStringLiteral("PATH"),
         QStringLiteral("saves the chart as PNG"), nullptr,
         [](A &a, const QString &path) { a.usePlot(QStringLiteral("save-plot"), path); }},
        {QStringLiteral("save-samples"), QStringLiteral("PATH"),
         QStringLiteral("saves the plot's samples on show as CSV"), nullptr,
         [](A &a, const QString &path) { a.usePlot(QStringLiteral("save-samples"), path); }},
        {QStringLiteral("history"), QStringLiteral("PATH"),
         QStringLiteral("writes the current terminal's history from the journal as JSON to PATH "
                        "(`-` for standard output), in the form of `--journal-export`; fails "
                        "with no journal, or none of the terminal in it"),
         nullptr, [](A &a, const QString &path) { a.tell(a.m_history.save(path)); }},
        {QStringLiteral("restore"), QStringLiteral("ID"),
         QStringLiteral("puts the settings the journal keeps as number ID (a read's `stateId`, a "
                        "write's `beforeStateId`) on the settings page as changes, as **Restore** "
                        "in the history does; only a later `apply` writes them; fails when they "
                        "are not the current terminal's or the page takes no changes"),
         [](const QString &id) { return id.toLongLong() > 0; },
         [](A &a, const QString &id) { a.tell(a.m_history.restore(id.toLongLong())); }},
        {QStringLiteral("sleep"), QStringLiteral("SECONDS"),
         QStringLiteral("waits (a day at most)"), &isWait,
         [](A &a, const QString &seconds) {
             // The one step that waits by a timer of its own instead of a check. The seconds
             // passed isWait() when the step was parsed, and 1.5 becomes 1500 ms. Passing the
             // Automation as context drops the call if the object is gone by then.
             QTimer::singleShot(int(seconds.toDouble() * 1000), &a,
                                [&a] { a.report(true, QString()); });
         }},
        {QStringLiteral("quit"), QString(),
         QStringLiteral("closes the window without asking, letting settings typed and not "
                        "written go (`detail` says how many)"),
         nullptr, [](A &a, const QString &) { a.quit(); }},
    };
    return all;
}

void Automation::quit()
{
    // A script is never asked: what was typed and not written goes, and it is told so.
    const int unwritten = m_window.settingsPage()->unwrittenCount();
    // The count is taken and the trace line written before the window closes, while the page still
    // holds the typed values and the line can still be written.
    report(true,
           unwritten > 0
               ? QStringLiteral("%1 settings typed and not written were discarded").arg(unwritten)
               : QString());
    m_window.close();
}

// Ends a step with the outcome of a journal action, which is complete when the call returns and so
// needs no wait.
void Automation::tell(const JournalHistory::Outcome &outcome)
{
    report(outcome.ok, outcome.text);
}

void Automation::waitDevice()
{
    await(
        [this]() -> Outcome {
            // The current device is asked for at each look, as it can go or change during a wait
            // of up to a day. A device equal to m_served was already handled; it counts again once
            // currentLost has cleared that pointer.
            Device *device = m_window.currentDevice();
            // A device counts once it has said what it is, and its name and IMEI for the log
            // unless they are slow to come.
            if (!device || device == m_served || device->type().isEmpty()) {
                // With no device to serve, the allowance for name and IMEI is dropped, so it runs
                // from the moment a device's type is first seen and not from the start of the
                // step.
                m_identityWait.invalidate();
                return std::nullopt;
            }
            // With the type known at 0 s and the IMEI at 2 s, the step ends at about 2 s. If the
            // IMEI never comes it ends at about 5 s, with an empty place in the text.
            if (!m_identityWait.isValid())
                m_identityWait.start();
            const bool named = !device->name().isEmpty() && !device->imei().isEmpty();
            if (!named && m_identityWait.elapsed() < IdentityWaitMs)
                return std::nullopt;
            // Remembered so that a second wait-device does not return at once with the same
            // device.
            m_served = device;
            m_extra = {{QStringLiteral("device"), deviceFields(*device)}};
            return std::pair(
                true, QStringLiteral("%1, IMEI %2, type %3 on %4")
                          .arg(device->name(), device->imei(), device->type(), device->portName()));
        },
        OperationTimeoutMs, QStringLiteral("no device came"));
}

void Automation::repeat()
{
    // Marks the device now attached as done even if the script never reported it, so the
    // wait-device of the next round holds out for another one, or for this one after it was lost
    // and came back.
    m_served = m_window.currentDevice();
    // Set before report(), whose queued next() then takes step 0.
    m_next = 0;
    report(true, QString());
}

void Automation::waitSettings()
{
    const SettingsPage *page = m_window.settingsPage();
    await(
        [this, page]() -> Outcome {
            // Both are needed: the page can be there before the device has reported anything into
            // it. Settings that arrived before this step count as well, so it may end on its first
            // look.
            if (!page->canShow() || m_reports == 0)
                return std::nullopt;
            return std::pair(true, QStringLiteral("%1 settings").arg(page->model().rowCount()));
        },
        SettingsTimeoutMs, QStringLiteral("the settings did not arrive"));
}

void Automation::read()
{
    SettingsPage *page = m_window.settingsPage();
    if (!page->canShow()) {
        report(false, QStringLiteral("no settings page for this device"));
        return;
    }
    // Cleared before the request goes out, so only a report that follows it ends the step, even
    // one delivered while trigger() is still running.
    m_reports = 0;
    page->readAction()->trigger();
    await(
        [this]() -> Outcome {
            return m_reports > 0 ? Outcome(std::pair(true, QString())) : std::nullopt;
        },
        AnswerTimeoutMs, QStringLiteral("the device did not answer"));
}

void Automation::setValue(const QString &assignment)
{
    // Split at the first equals sign, so the value may contain others: "Name=a=b" sets Name to
    // "a=b". The verb's own test has made sure there is at least one.
    const qsizetype equals = assignment.indexOf(u'=');
    const QString alias = assignment.left(equals);
    const QString value = assignment.mid(equals + 1);
    SettingsPage *page = m_window.settingsPage();
    SettingEditor *editor = page->editor(alias);
    if (!editor) {
        report(false, QStringLiteral("no setting '%1' on the page").arg(alias));
        return;
    }
    if (!page->editable()) {
        report(false, QStringLiteral("the page is locked until the device's password is given"));
        return;
    }
    // The kind decides which class the editor is cast to, without a check at run time. Everything
    // that is neither a flag nor a list is taken for a LineEditor, so a kind with another sort of
    // editor needs a case of its own.
    switch (editor->kind()) {
    case ElementKind::Flag: {
        const std::optional<bool> checked = flagValue(value);
        if (!checked) {
            report(false, QStringLiteral("a flag takes 1 or 0"));
            return;
        }
        static_cast<FlagEditor *>(editor)->checkBox()->setChecked(*checked);
        break;
    }
    case ElementKind::List: {
        auto *list = static_cast<ListEditor *>(editor);
        bool isNumber = false;
        const qint32 number = value.toInt(&isNumber);
        // The text is compared whole but without regard to case. A number is tried afterwards and
        // overrides it: with lines numbered 0, 2 and 5, the value 2 picks index 1. This relies on
        // the combo box holding its entries in the order of dictionaryLines(). If neither matches,
        // the index stays -1.
        int line = list->comboBox()->findText(value, Qt::MatchFixedString);
        for (qsizetype i = 0; isNumber && i < list->dictionaryLines().size(); ++i) {
            if (list->dictionaryLines()[i].number == number)
                line = int(i);
        }
        if (line < 0) {
            report(false, QStringLiteral("'%1' is no line of the list").arg(value));
            return;
        }
        list->comboBox()->setCurrentIndex(line);
        break;
    }
    default: {
        QLineEdit *edit = static_cast<LineEditor *>(editor)->lineEdit();
        // Has to be asked, because a read-only QLineEdit refuses only what the user types;
        // setText() would still change it.
        if (edit->isReadOnly()) {
            report(false, QStringLiteral("'%1' only shows a value").arg(alias));
            return;
        }
        edit->setText(value);
        // Read straight after the text was set, so it counts on the page checking the value while
        // the change is signalled. A refused value stays in the editor, and the error then keeps
        // Apply from being used until the value is replaced.
        const QString error = page->errors().text(editor->setting());
        if (!error.isEmpty()) {
            report(false, error);
            return;
        }
    }
    }
    // A success in both cases, since the value is in the editor. The detail warns that a later
    // apply will leave the setting out.
    report(true, editor->hasValue()
                     ? QString()
                     : QStringLiteral("the device never reported it: it is not written"));
}

// The step succeeds whatever the password did; a script learns from the detail whether the device
// is still locked.
void Automation::password(const QString &text)
{
    SettingsPage *page = m_window.settingsPage();
    page->setPassword(text);
    const Device *device = m_window.currentDevice();
    report(true, device && device->isWriteLocked() ? QStringLiteral("still locked")
                                                   : QStringLiteral("unlocked"));
}

void Automation::apply()
{
    SettingsPage *page = m_window.settingsPage();
    // Apply can be disabled for two reasons, told apart by the error on the page: with one, it is
    // quoted; without, the lock is named.
    if (!page->applyAction()->isEnabled()) {
        const QString error = page->errors().currentText();
        report(false, error.isEmpty() ? QStringLiteral("Apply is disabled: the device is locked")
                                      : QStringLiteral("Apply is disabled: ") + error);
        return;
    }
    // Both counters start from nothing before the lines go out, or answers to an earlier write
    // would be counted for this one.
    m_answers = 0;
    m_saved = 0;
    // Once written the device reports the new values: the changes are taken before.
    const auto described =
        describeChanges(page->model(), page->pendingChanges(), m_window.context().language());
    const QString changes = described.first;
    // Kept in a member so that the trace line carries the changes and the device however the wait
    // ends: saved, refused or out of time.
    m_extra = {{QStringLiteral("changes"), described.second}};
    if (const Device *device = m_window.currentDevice())
        m_extra.insert(QStringLiteral("device"), deviceFields(*device));
    const ApplyResult result = page->applySettings();
    if (!result.sent) {
        // This path does not pass through poll(), so it hands over the extra fields and empties
        // them itself.
        report(false, result.hint, std::exchange(m_extra, {}));
        return;
    }
    const int expected = result.answers;
    const bool readsBack = page->readsBack();
    // An outcome left from an earlier write would otherwise end this step before its own
    // comparison was made.
    m_verification.reset();
    // With the read-back on, "saved" waits for the settings to come back and be compared.
    await(
        [this, expected, changes, readsBack]() -> Outcome {
            // All answers are awaited even after a refusal, so the result covers the whole write.
            // With 3 lines sent, 2 answers keep the step waiting; 3 answers of which 2 were saved
            // end it as a failure, with the hint of the status strip and the changes.
            if (m_answers < expected)
                return std::nullopt;
            if (m_saved != m_answers)
                return std::pair(false, m_window.statusStrip()->lastHint() + QStringLiteral("; ") +
                                            changes);
            if (!readsBack)
                return std::pair(true, QStringLiteral("saved; ") + changes);
            // All lines were taken, but the settings have not been read again yet. The time limit
            // covers both phases and does not start anew here.
            if (!m_verification)
                return std::nullopt;
            return std::pair(m_verification->first, QStringLiteral("saved; ") +
                                                        m_verification->second +
                                                        QStringLiteral("; ") + changes);
        },
        readsBack ? 2 * AnswerTimeoutMs : AnswerTimeoutMs,
        QStringLiteral("the device did not answer; ") + changes);
}

void Automation::openConfig(const QString &path)
{
    SettingsPage *page = m_window.settingsPage();
    if (!page->openAction()->isEnabled()) {
        report(false,
               QStringLiteral("opening a file is disabled: no page, or the device is locked"));
        return;
    }
    // Kept in a variable so that the hint is read after the file was handled; the order in which
    // the arguments of one call are evaluated is not fixed.
    const bool opened = page->openFile(path);
    report(opened, m_window.statusStrip()->lastHint());
}

void Automation::saveConfig(const QString &path)
{
    SettingsPage *page = m_window.settingsPage();
    if (!page->saveAction()->isEnabled()) {
        report(false, QStringLiteral("saving is disabled: no page, or the device is locked"));
        return;
    }
    const bool saved = page->saveFile(path);
    report(saved, m_window.statusStrip()->lastHint());
}

void Automation::command(const QString &ident)
{
    // A command that starts a download or an upload would ask for a file: a script names the
    // file with the action made for it, and never waits behind a dialog.
    const Command *row = m_window.commandMenu()->find(ident);
    // An unknown name gives no row and goes on to runCommand(), whose outcome supplies the text.
    // Rows with an operation number above 0 are the ones that need a file.
    if (row && row->operation > 0) {
        const QString instead =
            row->operation == Device::FirmwareUpload   ? QStringLiteral("firmware:PATH")
            : row->operation == Device::RecordedMemory ? QStringLiteral("dump:PATH")
                                                       : QStringLiteral("dump-all:PATH");
        report(false, QStringLiteral("%1 asks for a file: use --do %2").arg(ident, instead));
        return;
    }
    // Success means the command went out, not that the device answered it. When the password was
    // sent first the step fails, and the script has to give the command again.
    const CommandOutcome outcome = m_window.services()->runCommand(ident);
    report(outcome == CommandOutcome::Ran, outcomeText(outcome, row));
}

void Automation::language(const QString &code)
{
    // The argument can only be "ru" or "en", as the verb table let nothing else through, so the
    // second branch is Russian.
    if (code == u"en")
        m_window.chooseLanguage(1);
    else
        m_window.chooseLanguage(0);
    report(true, QString());
}

void Automation::theme(bool dark)
{
    // The window only offers a switch between the two themes, so it is used just when the wanted
    // one is not on. Asking again afterwards makes the report tell what is really shown.
    if (Theme::isDark() != dark)
        m_window.toggleTheme();
    report(Theme::isDark() == dark, QString());
}

// Starts a download or an upload and waits for its end. It may call itself again through a timer
// while the block store is unknown; `waiting` is passed along by copy and keeps its first start
// time, so the tries share one limit.
void Automation::operation(int operation, const QString &path, QElapsedTimer waiting)
{
    Device *device = m_window.currentDevice();
    if (!device) {
        report(false, QStringLiteral("no device"));
        return;
    }
    // A download is laid out by the block store the device reported: a step that comes right
    // after the device was attached waits a little for the report rather than find it empty.
    const Device::MemoryGeometry memory = device->memoryGeometry();
    // Both numbers at zero are taken to mean that the device has not reported its store. An upload
    // does not depend on it and goes ahead.
    const bool storeUnknown = memory.firstBlock == 0 && memory.blockCount == 0;
    if (operation != Device::FirmwareUpload && storeUnknown) {
        if (!waiting.isValid())
            waiting.start();
        // A try every 20 ms for 5 s makes some 250 at most. After that the operation is started
        // anyway, and a refusal by start() supplies the reason. The device is looked up anew at
        // each try, so one that was unplugged meanwhile ends the step with "no device".
        if (!waiting.hasExpired(BlockStoreWaitMs)) {
            QTimer::singleShot(PollMs, this, [this, operation, path, waiting] {
                this->operation(operation, path, waiting);
            });
            return;
        }
    }
    // Emptied before start(), so an operation that ends while it is being started is still noticed
    // by the check.
    m_operationState.clear();
    if (!m_window.operations()->start(*device, operation, path)) {
        report(false, m_window.statusStrip()->lastHint());
        return;
    }
    await(
        [this]() -> Outcome {
            if (m_operationState.isEmpty())
                return std::nullopt;
            // Only the state "end" is a success. Any other state also ends the step, as a failure
            // with the operation's own detail.
            return std::pair(m_operationState == u"end", m_operationDetail);
        },
        OperationTimeoutMs, QStringLiteral("the operation did not end"));
}

// Asks the operation to stop and reports at once, without waiting for it to signal its end. With
// nothing running the step fails, so a script can tell the two apart.
void Automation::cancelOperation()
{
    Operations *operations = m_window.operations();
    if (!operations->running()) {
        report(false, QStringLiteral("no operation runs"));
        return;
    }
    operations->cancel();
    report(true, QString());
}

void Automation::station(const QString &path)
{
    StationDesk *desk = m_window.stationDesk();
    QString error;
    // A recipe that cannot be used ends the step here, before the Station page is brought up.
    if (!desk->start(path, &error)) {
        report(false, error);
        return;
    }
    m_window.pages()->show(PageSwitcher::Page::Station);
    // The check holds the desk and asks it for the station each time, because the station can
    // disappear while the step waits. The limit is worked out once, from the recipe: 600 seconds
    // become 600000 ms.
    await(
        [desk]() -> Outcome {
            if (!desk->station()) // Stop was pressed meanwhile
                return std::pair(false, QStringLiteral("the station was stopped"));
            if (!desk->station()->isDone())
                return std::nullopt;
            return std::pair(desk->station()->allSucceeded(), desk->page()->summary());
        },
        desk->recipe()->timeoutSeconds * 1000,
        QStringLiteral("the time ran out before every terminal was through"));
}

void Automation::checkUpdate()
{
    // Started before the wait, because await() looks at once and takes "not checking" for
    // finished. It counts on checking() being true by the time this call returns.
    m_window.welcomeController()->checkForUpdates();
    // What the strip says once the servers answered; a server not reached is a failure.
    await(
        [this]() -> Outcome {
            if (m_window.welcomeController()->service()->checking())
                return std::nullopt;
            const UpdateInfo::WelcomeState &state = m_window.welcomeController()->state();
            // Only the update server decides between success and failure. The two labels are
            // passed on as they stand, joined by a bar.
            return std::pair(m_window.welcomeController()->service()->updateServerState() !=
                                 UpdateInfo::ServerState::Unreachable,
                             state.label1 + QStringLiteral(" | ") + state.label2);
        },
        UpdateTimeoutMs, QStringLiteral("the servers did not answer"));
}

// The member has the form of a check's result itself: empty while the download runs, filled by the
// signals when it ends. Both callers have to empty it before they start, or the previous download
// would answer.
void Automation::awaitUpdate()
{
    await([this]() -> Outcome { return m_updateOutcome; }, UpdateTimeoutMs,
          QStringLiteral("the download did not end"));
}

void Automation::updateModules()
{
    // Any kind of offer will do here, whereas updateProgram() insists on an offer of the program.
    if (m_window.welcomeController()->state().button == UpdateInfo::WelcomeState::NoOffer) {
        report(false, QStringLiteral("no update is offered"));
        return;
    }
    // The end of a download that is already running would fill m_updateOutcome and be taken for
    // the end of this one.
    if (m_window.welcomeController()->service()->busy()) {
        report(false, QStringLiteral("a download is running"));
        return;
    }
    // Emptied before the start and not after it, so that a download which fails at once is not
    // waited for in vain.
    m_updateOutcome.reset();
    m_window.welcomeController()->updateModules();
    awaitUpdate();
}

void Automation::updateProgram()
{
    // An offer of descriptions alone is not enough: there would be no newer program to fetch.
    if (m_window.welcomeController()->state().button != UpdateInfo::WelcomeState::ProgramOffer) {
        report(false, QStringLiteral("no newer program is offered"));
        return;
    }
    if (m_window.welcomeController()->service()->busy()) {
        report(false, QStringLiteral("a download is running"));
        return;
    }
    m_updateOutcome.reset();
    m_window.welcomeController()->updateProgram();
    awaitUpdate();
}

void Automation::waitReplay()
{
    await(
        [this]() -> Outcome {
            // Anything but a running or finished replay fails at once instead of waiting a day for
            // a playback that was not asked for.
            switch (m_window.connectionStatus()->state()) {
            case ConnectionStatus::ReplayEnded:
                return std::pair(true, QString());
            case ConnectionStatus::Replaying:
                return std::nullopt;
            default:
                return std::pair(false, QStringLiteral("no capture is played back"));
            }
        },
        OperationTimeoutMs, QStringLiteral("the replay did not end"));
}

void Automation::plot(const QStringList &idents)
{
    // A value joins the plot once it has shown a number.
    await(
        [this, idents]() -> Outcome {
            // Asked for at each look, so a history switched off during the wait ends the step with
            // a reason instead of letting the time run out.
            const ValueHistory *history = m_window.history();
            if (!history)
                return std::pair(false, QStringLiteral("the value history is off"));
            // Every value has to be ready before the first is plotted, hence two loops: when one
            // never shows a number, the step fails and the plot stays as it was.
            for (const QString &ident : idents) {
                if (!history->span(ident))
                    return std::nullopt;
            }
            for (const QString &ident : idents) {
                // The service only toggles, so a value already on the plot has to be passed over
                // or it would be taken off.
                if (!m_window.services()->isPlotted(ident))
                    m_window.services()->togglePlot(ident);
            }
            return std::pair(true, m_window.plotDock()->plot()->values().join(u','));
        },
        AnswerTimeoutMs, QStringLiteral("no number came for ") + idents.join(u','));
}

void Automation::usePlot(const QString &verb, const QString &path)
{
    // There is no plot object while nothing is plotted, so a plot step has to come earlier or the
    // user has to have plotted something.
    ValuePlot *plot = m_window.plotDock()->plot();
    if (!plot) {
        report(false, QStringLiteral("nothing is plotted"));
        return;
    }
    if (verb == u"plot-whole") {
        plot->showWhole();
        report(true, QString());
        return;
    }
    QString error;
    // Any verb other than "plot-whole" and "save-plot" saves the samples. `error` is used only
    // when saving failed; otherwise the detail is the path itself.
    const bool saved =
        verb == u"save-plot" ? plot->saveImage(path, &error) : plot->saveSamples(path, &error);
    report(saved, saved ? path : QStringLiteral("cannot write %1: %2").arg(path, error));
}

void Automation::page(const QString &name)
{
    using Page = PageSwitcher::Page;
    const Page target = name == u"welcome"    ? Page::Welcome
                        : name == u"monitor"  ? Page::Monitor
                        : name == u"settings" ? Page::Settings
                        : name == u"station"  ? Page::Station
                                              : Page::Log;
    m_window.pages()->show(target);
    // Showing a page can be refused, for instance when it has nothing to show. What is on the
    // screen afterwards decides, and the status strip's hint gives the reason.
    const bool shown = m_window.pages()->isShown(target);
    report(shown, shown ? QString() : m_window.statusStrip()->lastHint());
}
