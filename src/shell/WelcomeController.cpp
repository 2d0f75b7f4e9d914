#include "shell/WelcomeController.h"

#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "shell/StatusStrip.h"
#include "update/WelcomePage.h"

WelcomeController::WelcomeController(WindowContext &context, const QUrl &updateUrl,
                                     const QUrl &configUrl, WelcomePage &page, StatusStrip &status,
                                     std::function<Device *()> currentDevice,
                                     std::function<void(const QString &)> loadSettingsPage,
                                     QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_page(page)
    , m_status(status)
    , m_currentDevice(std::move(currentDevice))
    , m_loadSettingsPage(std::move(loadSettingsPage))
    , m_service(new UpdateService(*this, updateUrl, configUrl, this))
{
    // The page's texts and the update strip follow the language and the theme.
    connect(&context, &WindowContext::languageChanged, this, &WelcomeController::updateWelcomePage);
    connect(&context, &WindowContext::themeChanged, this, &WelcomeController::updateWelcomePage);
}

void WelcomeController::requestDeviceInfo(const Device &device)
{
    if (!device.name().isEmpty() && !device.reportedType().isEmpty() && !device.imei().isEmpty() &&
        !device.softwareVersion().isEmpty())
        m_service->requestDeviceInfo(device.name(), device.reportedType(), device.imei(),
                                     device.softwareVersion());
}

void WelcomeController::showExternalInfo(int kind, const QString &text)
{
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
    m_state = UpdateInfo::evaluate(m_programInfo, m_moduleList, m_deviceInfo, language,
                                   Process::buildDate(), Process::dataFolder(), m_state,
                                   m_service->updateServerState());
    if (m_state.malformed)
        m_context.showHint(HintKind::Notice,
                           translate(language, QStringLiteral("mes_updatestructure")));
    m_page.showState(m_state, m_service->downloadedProgram(), language);
}

void WelcomeController::checkForUpdates()
{
    m_service->checkAgain(); // each answer redraws the page as it comes
    updateWelcomePage();
}

void WelcomeController::updateProgram()
{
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
