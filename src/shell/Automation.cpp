#include "shell/Automation.h"

#include "core/Trace.h"
#include "link/PortInfo.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "protocol/operations/Operations.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"
#include "ui/Elements.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int PollMs = 20;
constexpr int SettingsTimeoutMs = 30000;
constexpr int AnswerTimeoutMs = 10000;

const QStringList VerbsWithoutArgument = {
    QStringLiteral("wait-settings"),  QStringLiteral("get"),
    QStringLiteral("apply"),          QStringLiteral("cancel"),
    QStringLiteral("check-update"),   QStringLiteral("update-modules"),
    QStringLiteral("update-program"), QStringLiteral("quit")};
const QStringList VerbsWithArgument = {
    QStringLiteral("set"),      QStringLiteral("password"), QStringLiteral("open-cfg"),
    QStringLiteral("save-cfg"), QStringLiteral("command"),  QStringLiteral("lang"),
    QStringLiteral("page"),     QStringLiteral("sleep"),    QStringLiteral("dump-all"),
    QStringLiteral("dump"),     QStringLiteral("firmware")};
// An operation ends on its own (a download gives up after 15 s without a block, an upload
// after 30 s without a request); this only bounds a script that went wrong.
constexpr int OperationTimeoutMs = 24 * 3600 * 1000;
// Every transfer gives up after a silence of its own; a program may take long to arrive.
constexpr int UpdateTimeoutMs = 3600 * 1000;
const QStringList PageNames = {QStringLiteral("welcome"), QStringLiteral("monitor"),
                               QStringLiteral("settings"), QStringLiteral("log")};

QString outcomeText(TCommandOutcome outcome)
{
    switch (outcome) {
    case TCommandOutcome::Ran:
        return QStringLiteral("sent");
    case TCommandOutcome::PasswordFirst:
        return QStringLiteral("the device's password went out first; run the command again");
    case TCommandOutcome::Locked:
        return QStringLiteral("the device refuses commands until its password is given");
    case TCommandOutcome::NoDevice:
        return QStringLiteral("no device");
    case TCommandOutcome::NoRow:
        return QStringLiteral("no such command for this device");
    }
    return QString();
}

// A flag as a script may write it.
std::optional<bool> flagValue(const QString &text)
{
    const QString value = text.toLower();
    if (value == u"1" || value == u"true" || value == u"on")
        return true;
    if (value == u"0" || value == u"false" || value == u"off")
        return false;
    return std::nullopt;
}

} // namespace

std::optional<TAutomationStep> TAutomationStep::Parse(const QString &text, QString *error)
{
    const qsizetype colon = text.indexOf(u':');
    TAutomationStep step{text, text.left(colon), colon < 0 ? QString() : text.mid(colon + 1)};
    const bool needsArgument = VerbsWithArgument.contains(step.Verb);
    if (!needsArgument && !VerbsWithoutArgument.contains(step.Verb)) {
        *error = QStringLiteral("unknown --do action '%1'").arg(text);
        return std::nullopt;
    }
    if (needsArgument != (colon >= 0) && step.Verb != u"password") {
        *error = needsArgument ? QStringLiteral("--do %1 needs ':' and a value").arg(step.Verb)
                               : QStringLiteral("--do %1 takes no value").arg(step.Verb);
        return std::nullopt;
    }
    bool number = false;
    if ((step.Verb == u"lang" && step.Argument != u"ru" && step.Argument != u"en") ||
        (step.Verb == u"page" && !PageNames.contains(step.Argument)) ||
        (step.Verb == u"sleep" && (step.Argument.toDouble(&number) < 0 || !number)) ||
        (step.Verb == u"set" && !step.Argument.contains(u'='))) {
        *error =
            QStringLiteral("--do %1: '%2' is not a value it takes").arg(step.Verb, step.Argument);
        return std::nullopt;
    }
    return step;
}

TAutomation::TAutomation(TMF &window, QList<TAutomationStep> steps)
    : m_window(window)
    , m_steps(std::move(steps))
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &TAutomation::Poll);
    TSettingsPage *page = window.Settings();
    connect(page, &TSettingsPage::Loaded, this, [this] { m_reports = 0; });
    connect(page, &TSettingsPage::SettingsReported, this, [this] { ++m_reports; });
    connect(page, &TSettingsPage::SettingsWritten, this, [this](bool saved) {
        ++m_answers;
        m_saved += saved;
    });
    connect(
        window.Updates(), &TUpdateService::ModulesUpdated, this, [this](int stored, int listed) {
            m_updateOutcome =
                std::pair(stored == listed,
                          QStringLiteral("%1 of %2 descriptions stored").arg(stored).arg(listed));
        });
    connect(window.Updates(), &TUpdateService::ProgramUpdated, this,
            [this](bool ok, const QString &detail) { m_updateOutcome = std::pair(ok, detail); });
    connect(window.Operations(), &TOperations::Ended, this,
            [this](int, const QString &state, const QString &detail) {
                m_operationState = state;
                m_operationDetail = detail;
            });
}

void TAutomation::Start()
{
    QTimer::singleShot(0, this, &TAutomation::Next);
}

void TAutomation::Next()
{
    if (m_next >= m_steps.size())
        return;
    const TAutomationStep &step = m_steps[m_next++];
    m_current = step.Text;
    Run(step);
}

void TAutomation::Report(bool ok, const QString &detail)
{
    m_poll.stop();
    m_check = nullptr;
    Trace::write({{QStringLiteral("t"), QStringLiteral("do")},
                  {QStringLiteral("action"), m_current},
                  {QStringLiteral("ok"), ok},
                  {QStringLiteral("detail"), detail}});
    QTimer::singleShot(0, this, &TAutomation::Next);
}

void TAutomation::Await(Check check, int timeoutMs, const QString &late)
{
    m_check = std::move(check);
    m_timeoutMs = timeoutMs;
    m_late = late;
    m_clock.start();
    m_poll.start();
    Poll();
}

void TAutomation::Poll()
{
    if (!m_check)
        return;
    if (const Outcome outcome = m_check())
        Report(outcome->first, outcome->second);
    else if (m_clock.elapsed() >= m_timeoutMs)
        Report(false, m_late);
}

void TAutomation::Run(const TAutomationStep &step)
{
    const QString &verb = step.Verb;
    if (verb == u"wait-settings")
        WaitSettings();
    else if (verb == u"get")
        Get();
    else if (verb == u"set")
        Set(step.Argument);
    else if (verb == u"password")
        Password(step.Argument);
    else if (verb == u"apply")
        Apply();
    else if (verb == u"open-cfg")
        OpenConfig(step.Argument);
    else if (verb == u"save-cfg")
        SaveConfig(step.Argument);
    else if (verb == u"command")
        Command(step.Argument);
    else if (verb == u"lang")
        Language(step.Argument);
    else if (verb == u"page")
        Page(step.Argument);
    else if (verb == u"dump-all")
        Operation(TPortInfo::WholeMemory, step.Argument);
    else if (verb == u"dump")
        Operation(TPortInfo::RecordedMemory, step.Argument);
    else if (verb == u"firmware")
        Operation(TPortInfo::FirmwareUpload, step.Argument);
    else if (verb == u"cancel")
        CancelOperation();
    else if (verb == u"check-update")
        CheckUpdate();
    else if (verb == u"update-modules")
        UpdateModules();
    else if (verb == u"update-program")
        UpdateProgram();
    else if (verb == u"sleep")
        QTimer::singleShot(int(step.Argument.toDouble() * 1000), this,
                           [this] { Report(true, QString()); });
    else if (verb == u"quit") {
        Report(true, QString());
        m_window.close();
    }
}

void TAutomation::WaitSettings()
{
    const TSettingsPage *page = m_window.Settings();
    Await(
        [this, page]() -> Outcome {
            if (!page->FCanShowSettings || m_reports == 0)
                return std::nullopt;
            return std::pair(true, QStringLiteral("%1 settings").arg(page->Model().rowCount()));
        },
        SettingsTimeoutMs, QStringLiteral("the settings did not arrive"));
}

void TAutomation::Get()
{
    TSettingsPage *page = m_window.Settings();
    if (!page->FCanShowSettings) {
        Report(false, QStringLiteral("no settings page for this device"));
        return;
    }
    m_reports = 0;
    page->act_GetCFG->trigger();
    Await(
        [this]() -> Outcome {
            return m_reports > 0 ? Outcome(std::pair(true, QString())) : std::nullopt;
        },
        AnswerTimeoutMs, QStringLiteral("the device did not answer"));
}

void TAutomation::Set(const QString &assignment)
{
    const qsizetype equals = assignment.indexOf(u'=');
    const QString alias = assignment.left(equals);
    const QString value = assignment.mid(equals + 1);
    TSettingsPage *page = m_window.Settings();
    TControlClass *editor = AsSettingEditor(m_window.VisualFind(page->PanelT1, alias));
    if (!editor) {
        Report(false, QStringLiteral("no setting '%1' on the page").arg(alias));
        return;
    }
    if (!page->PanelT1->isEnabled()) {
        Report(false, QStringLiteral("the page is locked until the device's password is given"));
        return;
    }
    switch (editor->Kind()) {
    case TElementKind::Flag: {
        const std::optional<bool> checked = flagValue(value);
        if (!checked) {
            Report(false, QStringLiteral("a flag takes 1 or 0"));
            return;
        }
        static_cast<TFlagClass *>(editor)->Check()->setChecked(*checked);
        break;
    }
    case TElementKind::List: {
        auto *list = static_cast<TListClass *>(editor);
        bool isNumber = false;
        const qint32 number = value.toInt(&isNumber);
        int line = list->Combo()->findText(value, Qt::MatchFixedString);
        for (qsizetype i = 0; isNumber && i < list->FValues.size(); ++i) {
            if (list->FValues[i].ID == number)
                line = int(i);
        }
        if (line < 0) {
            Report(false, QStringLiteral("'%1' is no line of the list").arg(value));
            return;
        }
        list->Combo()->setCurrentIndex(line);
        break;
    }
    default: {
        QLineEdit *edit = static_cast<TEditBoxClass *>(editor)->Edit();
        if (edit->isReadOnly()) {
            Report(false, QStringLiteral("'%1' only shows a value").arg(alias));
            return;
        }
        edit->setText(value);
        const QString error = page->Errors().Text(editor->FSetting);
        if (!error.isEmpty()) {
            Report(false, error);
            return;
        }
    }
    }
    Report(true, editor->FIsSet
                     ? QString()
                     : QStringLiteral("the device never reported it: it is not written"));
}

void TAutomation::Password(const QString &text)
{
    TSettingsPage *page = m_window.Settings();
    page->PasswordEdit->setText(text);
    const TPortInfo *device = m_window.Q();
    Report(true, device && device->WriteLocked() ? QStringLiteral("still locked")
                                                 : QStringLiteral("unlocked"));
}

void TAutomation::Apply()
{
    TSettingsPage *page = m_window.Settings();
    if (!page->act_SetCFG->isEnabled()) {
        const QString error = page->Errors().CurrentText();
        Report(false, error.isEmpty() ? QStringLiteral("Apply is disabled: the device is locked")
                                      : QStringLiteral("Apply is disabled: ") + error);
        return;
    }
    m_answers = 0;
    m_saved = 0;
    const TApplyResult result = page->act_SetCFGExecute();
    if (!result.Sent) {
        Report(false, result.Hint);
        return;
    }
    const int expected = result.Answers;
    Await(
        [this, expected]() -> Outcome {
            if (m_answers < expected)
                return std::nullopt;
            return std::pair(m_saved == m_answers,
                             m_saved == m_answers ? QStringLiteral("saved") : m_window.LastHint());
        },
        AnswerTimeoutMs, QStringLiteral("the device did not answer"));
}

void TAutomation::OpenConfig(const QString &path)
{
    TSettingsPage *page = m_window.Settings();
    if (!page->act_OpenCFG->isEnabled()) {
        Report(false,
               QStringLiteral("opening a file is disabled: no page, or the device is locked"));
        return;
    }
    const bool opened = page->OpenConfigFile(path);
    Report(opened, m_window.LastHint());
}

void TAutomation::SaveConfig(const QString &path)
{
    TSettingsPage *page = m_window.Settings();
    if (!page->act_SaveCFG->isEnabled()) {
        Report(false, QStringLiteral("saving is disabled: no page, or the device is locked"));
        return;
    }
    const bool saved = page->SaveConfigFile(path);
    Report(saved, m_window.LastHint());
}

void TAutomation::Command(const QString &ident)
{
    const TCommandOutcome outcome = m_window.RunCommand(ident);
    Report(outcome == TCommandOutcome::Ran, outcomeText(outcome));
}

void TAutomation::Language(const QString &code)
{
    if (code == u"en")
        m_window.ButtonENClick();
    else
        m_window.ButtonRUClick();
    Report(true, QString());
}

void TAutomation::Operation(int operation, const QString &path)
{
    TPortInfo *device = m_window.Q();
    if (!device) {
        Report(false, QStringLiteral("no device"));
        return;
    }
    m_operationState.clear();
    if (!m_window.Operations()->Start(*device, operation, path)) {
        Report(false, m_window.LastHint());
        return;
    }
    Await(
        [this]() -> Outcome {
            if (m_operationState.isEmpty())
                return std::nullopt;
            return std::pair(m_operationState == u"end", m_operationDetail);
        },
        OperationTimeoutMs, QStringLiteral("the operation did not end"));
}

void TAutomation::CancelOperation()
{
    TOperations *operations = m_window.Operations();
    if (!operations->Running()) {
        Report(false, QStringLiteral("no operation runs"));
        return;
    }
    operations->Cancel();
    Report(true, QString());
}

void TAutomation::CheckUpdate()
{
    m_window.act_checkUpdate->trigger();
    const UpdateInfo::TWelcomeState &state = m_window.WelcomeState();
    Report(true, state.Label1 + QStringLiteral(" | ") + state.Label2);
}

void TAutomation::AwaitUpdate()
{
    Await([this]() -> Outcome { return m_updateOutcome; }, UpdateTimeoutMs,
          QStringLiteral("the download did not end"));
}

void TAutomation::UpdateModules()
{
    if (m_window.Updates()->Busy()) {
        Report(false, QStringLiteral("a download is running"));
        return;
    }
    m_updateOutcome.reset();
    m_window.act_UpdateModule->trigger();
    AwaitUpdate();
}

void TAutomation::UpdateProgram()
{
    if (m_window.WelcomeState().Button != UpdateInfo::TWelcomeState::ProgramOffer) {
        Report(false, QStringLiteral("no newer program is offered"));
        return;
    }
    if (m_window.Updates()->Busy()) {
        Report(false, QStringLiteral("a download is running"));
        return;
    }
    m_updateOutcome.reset();
    m_window.act_UpdatePro->trigger();
    AwaitUpdate();
}

void TAutomation::Page(const QString &name)
{
    QWidget *target = nullptr;
    if (name == u"welcome") {
        m_window.act_PageWellcomeExecute();
        target = m_window.WellcomePanel;
    } else if (name == u"monitor") {
        m_window.act_PageInfoExecute();
        target = m_window.Monitor();
    } else if (name == u"settings") {
        m_window.act_PageSettingsExecute();
        target = m_window.SettingsPanel;
    } else {
        m_window.act_PageLogExecute();
        target = m_window.Log();
    }
    const bool shown = m_window.PageOnShow() == target;
    Report(shown, shown ? QString() : m_window.LastHint());
}
