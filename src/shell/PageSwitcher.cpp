/*
 * Keeps six pages in one stacked widget and ties each to an action and a navigation bar button in
 * a table indexed by page number. Triggering an action runs show(), which either gives a hint and
 * leaves the stack alone or switches it and calls markCurrent() to bring the buttons and the
 * window frame into line. The other keys go through press(), which looks at the page on show and
 * hands over to the log or the settings page. The current device is asked for through a callback
 * at each use, so no device pointer is kept between calls.
 */
#include "shell/PageSwitcher.h"

#include "core/WindowContext.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "settings/SettingsPage.h"
#include "shell/NavigationBar.h"
#include "shell/WindowFrame.h"
#include "ui/FormHelpers.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QStackedWidget>

// `currentDevice` must be callable and may return nullptr, which stands for no device. The
// switcher and the stack are both children of `window`.
PageSwitcher::PageSwitcher(WindowContext &context, const Pages &pages, NavigationBar &navigation,
                           WindowFrame &frame, std::function<Device *()> currentDevice,
                           QWidget &window)
    : QObject(&window)
    , m_context(context)
    , m_window(window)
    , m_navigation(navigation)
    , m_frame(frame)
    , m_currentDevice(std::move(currentDevice))
    , m_settings(pages.settings)
    , m_log(pages.log)
    , m_stack(new QStackedWidget(&window))
{
    m_stack->setObjectName(QStringLiteral("MainPanel"));
    // The first widget added to a QStackedWidget becomes its current one, so the welcome page is
    // on show until show() picks another.
    createEntry(Page::Welcome, pages.welcome, "act_PageWellcome", "btnWellcome");
    createEntry(Page::Monitor, pages.monitor, "act_PageInfo", "btnInfo");
    createEntry(Page::Settings, pages.settings, "act_PageSettings", "BtnCONFIG");
    createEntry(Page::Log, pages.log, "act_PageLog", "BtnLog");
    createEntry(Page::Service, pages.service, "act_PageFuel", "btnFuel");
    createEntry(Page::Station, pages.station, "act_PageStation", "btnStation");
    // Needs the service entry made above. A hidden action does not answer to its shortcut either,
    // so Ctrl+5 is off along with the button.
    offerService(false);

    addKey("act_Save", QKeySequence::Save, Key::Save);
    addKey("act_Find", QKeySequence::Find, Key::Find);
    addKey("act_FindNext", QKeySequence(Qt::Key_F3), Key::FindNext);
    addKey("act_Pause", QKeySequence(Qt::CTRL | Qt::Key_P), Key::PauseOrPlay);
    addKey("act_Clear", QKeySequence(Qt::CTRL | Qt::Key_L), Key::Clear);

    connect(&context, &WindowContext::languageChanged, this, [this](int language) {
        // The page buttons carry their own captions: their actions take only the hint, but the
        // service page's, which has no picture of its own.
        for (const Entry &page : m_entries)
            Form::retranslate(page.action,
                              page.page == entry(Page::Service).page
                                  ? Form::ActionTexts::CaptionAndHint
                                  : Form::ActionTexts::HintOnly,
                              language);
        // The hub's tooltip is set on the button and not through its action, so it has to be made
        // again in the new language.
        updateAvailability();
    });
    connect(&context, &WindowContext::themeChanged, this, &PageSwitcher::markCurrent);
}

// The enum value decides both the shortcut and the slot: Page::Settings is 2, so it gets Qt::Key_1
// + 2, that is Ctrl+3, and m_entries[2]. Reordering Page moves the shortcuts, and a seventh page
// needs a larger m_entries.
void PageSwitcher::createEntry(Page page, QWidget *widget, const char *actionName,
                               const char *buttonName)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(actionName));
    // The pages by number, as they stand in the navigation bar.
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(page))));
    connect(action, &QAction::triggered, this, [this, page] { show(page); });
    // A shortcut works only while its action belongs to a widget; adding it to the window makes it
    // work whichever page is on show.
    m_window.addAction(action);
    m_stack->addWidget(widget);
    m_entries[size_t(page)] = {widget, action,
                               m_navigation.addPageButton(QString::fromLatin1(buttonName), action)};
}

// The shortcut is bound once for the whole window; which page it acts on is decided in press()
// when the key comes.
void PageSwitcher::addKey(const char *name, const QKeySequence &keys, Key key)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, key] { press(key); });
    m_window.addAction(action);
}

QString PageSwitcher::translated(const char *key) const
{
    return translate(m_context.language(), QString::fromLatin1(key));
}

QWidget *PageSwitcher::current() const
{
    return m_stack->currentWidget();
}

bool PageSwitcher::isShown(Page page) const
{
    return current() == entry(page).page;
}

// The checks run in order and the first that fails gives the hint and returns, leaving the page on
// show as it was. Only the monitoring and settings pages have conditions.
void PageSwitcher::show(Page page)
{
    Device *device = m_currentDevice();
    if (page == Page::Monitor && !m_monitorFed) {
        m_context.showHint(HintKind::Notice, translated("mes_infonodevice"));
        return;
    }
    if (page == Page::Monitor && device && device->isHub()) {
        m_context.showHint(HintKind::Notice, translated("mes_windownotallow"));
        return;
    }
    // Has to stay ahead of the canShow() check, whose branch dereferences `device`.
    if (page == Page::Settings && !device) {
        m_context.showHint(HintKind::Notice, translated("mes_settingsnodevice"));
        return;
    }
    if (page == Page::Settings && !m_settings->canShow()) {
        // A terminal that never tells its type (generation 2) has no description to look for.
        const QString type = device->reportedType();
        m_context.showHint(HintKind::Notice,
                           type.isEmpty() ? translated("mes_settingsnotedited")
                                          : translated("mes_settingsnoversion") + u' ' + type);
        return;
    }
    m_stack->setCurrentWidget(entry(page).page);
    entry(page).page->raise();
    markCurrent();
    // Reached only with a device present and canShow() true, after the page has been switched in.
    if (page == Page::Settings)
        m_settings->readSettingsUnlessAsked();
}

// Keys without a meaning on the page on show are dropped silently: FindNext, PauseOrPlay and Clear
// do nothing on the settings page, and no key does anything outside the log and settings pages.
void PageSwitcher::press(Key key)
{
    if (isShown(Page::Log)) {
        switch (key) {
        case Key::Save:
            m_log->save();
            break;
        case Key::Find:
            m_log->focusFind();
            break;
        case Key::FindNext:
            m_log->findNext();
            break;
        case Key::PauseOrPlay:
            m_log->setFollowing(!m_log->following());
            break;
        case Key::Clear:
            m_log->clear();
            break;
        }
    } else if (isShown(Page::Settings) && key == Key::Save) {
        m_settings->saveAction()->trigger();
    } else if (isShown(Page::Settings) && key == Key::Find) {
        m_settings->focusFind();
    }
}

void PageSwitcher::offerService(bool offered)
{
    // The action's visibility is the only record of the offer; offersService() reads it back.
    entry(Page::Service).action->setVisible(offered);
}

bool PageSwitcher::offersService() const
{
    return entry(Page::Service).action->isVisible();
}

void PageSwitcher::updateAvailability()
{
    // A hub has no monitoring page: its button says so before it is pressed.
    const Device *device = m_currentDevice();
    const bool hub = device && device->isHub();
    SpeedButton *button = entry(Page::Monitor).button;
    // Only the button is disabled, not the action: Ctrl+2 still reaches show(), which refuses a
    // hub with a hint. Having no device counts as not being a hub.
    button->setEnabled(!hub);
    if (hub)
        button->setToolTip(Form::plainToolTip(translated("mes_windownotallow")));
    else
        button->takeActionTexts();
}

void PageSwitcher::markCurrent()
{
    // Visits every entry, not just the new one, so the button of the page left behind goes out.
    // Running it again for the same page is harmless, which the theme change relies on.
    for (const Entry &page : m_entries) {
        const bool active = page.page == current();
        page.button->setActive(active);
        if (active) {
            m_frame.markPage(page.button);
            m_frame.setCaptionIcon(page.button->stem());
        }
    }
}
