/*
 * Turns the texts that arrive from background fetches into what the welcome page shows and offers.
 * UpdateService gets this object as its host and answers through showExternalInfo(), which stores
 * a text by its number and has updateWelcomePage() evaluate the stored texts together into m_state
 * and redraw. The page's actions run the other way: their handlers give the service the program
 * offer from m_state or the stored module list. Progress goes straight to the status strip.
 */
#include "shell/WelcomeController.h"

#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "shell/StatusStrip.h"
#include "ui/FormHelpers.h"
#include "update/WelcomePage.h"

#include <QAction>

// The page is built from the actions, so m_actions must stay declared before m_page in the header:
// members are initialised in that order, whatever the order here.
WelcomeController::WelcomeController(WindowContext &context, const QUrl &updateUrl,
                                     const QUrl &configUrl, StatusStrip &status,
                                     std::function<Device *()> currentDevice,
                                     std::function<void(const QString &)> loadSettingsPage,
                                     QWidget &window)
    : QObject(&window)
    , m_context(context)
    , m_actions{action("act_UpdatePro", &WelcomeController::updateProgram),
                action("act_UpdateModule", &WelcomeController::updateModules),
                action("act_checkUpdate", &WelcomeController::checkForUpdates)}
    , m_page(new WelcomePage(m_actions[0], m_actions[1], m_actions[2], &window))
    , m_status(status)
    , m_currentDevice(std::move(currentDevice))
    , m_loadSettingsPage(std::move(loadSettingsPage))
    , m_service(new UpdateService(*this, updateUrl, configUrl, this))
{
    // The page's texts and the update strip follow the language and the theme.
    connect(&context, &WindowContext::languageChanged, this, [this](int language) {
        for (QAction *pageAction : std::as_const(m_actions))
            Form::retranslate(pageAction, Form::ActionTexts::CaptionAndHint, language);
        updateWelcomePage();
    });
    connect(&context, &WindowContext::themeChanged, this, &WelcomeController::updateWelcomePage);
}

QAction *WelcomeController::action(const char *name, void (WelcomeController::*handler)())
{
    auto *result = new QAction(this);
    result->setObjectName(QString::fromLatin1(name));
    connect(result, &QAction::triggered, this, handler);
    return result;
}

void WelcomeController::requestDeviceInfo(const Device &device)
{
    // While one of the four texts is empty nothing is asked and nothing is reported, so a caller
    // may try again as the device's details come in.
    if (!device.name().isEmpty() && !device.reportedType().isEmpty() && !device.imei().isEmpty() &&
        !device.softwareVersion().isEmpty())
        m_service->requestDeviceInfo(device.name(), device.reportedType(), device.imei(),
                                     device.softwareVersion());
}

void WelcomeController::showExternalInfo(int kind, const QString &text)
{
    // Numbers 200 to 202 replace a stored text and go on to the redraw; another number leaves the
    // page as it is.
    switch (kind) {
    case 200:
        m_programInfo = text;
        break;
    case 201:
        m_moduleList = text;
        break;
    case 202:
        m_deviceInfo = text;
        break;
    default:
        m_context.showHint(HintKind(kind), text); // the service tells hints by their number
        return;
    }
    updateWelcomePage();
}

void WelcomeController::updateWelcomePage()
{
    const int language = m_context.language();
    // The last m_state goes in with the texts, so evaluate() can take the earlier result into
    // account before it is replaced.
    m_state = UpdateInfo::evaluate(m_programInfo, m_moduleList, m_deviceInfo, language,
                                   Process::buildDate(), Process::dataFolder(), m_state,
                                   m_service->updateServerState());
    if (m_state.malformed)
        m_context.showHint(HintKind::Notice,
                           translate(language, QStringLiteral("mes_updatestructure")));
    m_page->showState(m_state, m_service->downloadedProgram(), language);
}

void WelcomeController::checkForUpdates()
{
    m_service->checkAgain(); // each answer redraws the page as it comes
    updateWelcomePage();
}

void WelcomeController::updateProgram()
{
    // Without a program offer a trigger does nothing. The address and the checksum come from the
    // same evaluation, so they belong together.
    if (m_state.button == UpdateInfo::WelcomeState::ProgramOffer)
        m_service->updateProgram(m_state.programUrl, m_state.programSha256);
}

void WelcomeController::updateModules()
{
    m_service->updateModules(m_moduleList);
}

void WelcomeController::showProgress(qint64 position, qint64 count)
{
    m_status.showProgress(position, count);
}

void WelcomeController::showProgressText(const QString &text)
{
    m_status.showProgressText(text);
}
