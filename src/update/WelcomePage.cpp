/*
 * Builds the welcome page and fills it from a WelcomeState. The constructor lays out the server's
 * caption, text and news link, below them the update strip, and at the bottom the data folder and
 * the theme button. showState() sets all texts and colours and stores the offer, the kept
 * program's path and the news address; openNews() and pressUpdate() later act on those stored
 * values. Downloads are not started here but through the actions passed in.
 */
#include "update/WelcomePage.h"

#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>

using namespace Form;
using UpdateInfo::WelcomeState;

namespace {

// Changes one role of the label's own palette and leaves its other colours as they are.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

// The actions are used without a null check and are not taken over: the caller has to keep them
// alive as long as the page, since showState() reads their texts and enables them.
WelcomePage::WelcomePage(QAction *offerProgram, QAction *offerModules, QAction *check,
                         QWidget *parent)
    : QWidget(parent)
    , m_offerProgram(offerProgram)
    , m_offerModules(offerModules)
{
    setObjectName(QStringLiteral("WellcomePanel"));
    setAutoFillBackground(true);
    auto *layout = bare(new QVBoxLayout(this), 0);

    m_textPanel = panel(QStringLiteral("PanelWC"), this);
    auto *textLayout = bare(new QVBoxLayout(m_textPanel), 24);
    textLayout->setSpacing(12);
    m_caption = label(QStringLiteral("WellcomeCaption"), m_textPanel);
    QFont big = m_caption->font();
    big.setPixelSize(26);
    big.setBold(true);
    m_caption->setFont(big);
    m_text = label(QStringLiteral("WellcomeText"), m_textPanel);
    m_text->setWordWrap(true);
    QFont body = m_text->font();
    body.setPixelSize(14);
    m_text->setFont(body);
    // These texts come from a server. Left to itself a QLabel would render anything resembling
    // HTML; as plain text, tags show up as typed characters.
    for (QLabel *serverText : {m_caption, m_text}) {
        serverText->setTextFormat(Qt::PlainText);
        serverText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_newsButton = flatButton(QStringLiteral("NewsButton"), m_textPanel);
    m_newsButton->setCursor(Qt::PointingHandCursor);
    QFont link = m_newsButton->font(); // it reads as a link
    link.setUnderline(true);
    m_newsButton->setFont(link);
    // Stays hidden until showState() gets a page with a web address.
    m_newsButton->hide();
    connect(m_newsButton, &QToolButton::clicked, this, &WelcomePage::openNews);
    textLayout->addWidget(m_caption);
    textLayout->addWidget(m_text);
    textLayout->addWidget(m_newsButton, 0, Qt::AlignLeft);
    // Takes up the spare height, which keeps the strip added later at the lower edge of the panel.
    textLayout->addStretch(1);

    m_updateStrip = panel(QStringLiteral("UpdatePanel"), m_textPanel);
    m_updateStrip->setMinimumHeight(64);
    auto *update = bare(new QHBoxLayout(m_updateStrip), 12);
    update->setSpacing(12);
    m_updateIcon = label(QStringLiteral("UpdateImage"), m_updateStrip);
    m_updateIcon->setFixedSize(32, 32);
    m_updateIcon->setPixmap(Icons::pixmap(QStringLiteral("E_ATTENTION"), 32));
    auto *updateTexts = bare(new QVBoxLayout);
    m_updateTitle = label(QStringLiteral("UpdateProLabel1"), m_updateStrip);
    m_updateDetail = label(QStringLiteral("UpdateProLabel2"), m_updateStrip);
    QFont strong = m_updateTitle->font();
    strong.setPixelSize(13);
    strong.setBold(true);
    m_updateTitle->setFont(strong);
    for (QLabel *label : {m_updateTitle, m_updateDetail}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    updateTexts->addWidget(m_updateTitle);
    updateTexts->addWidget(m_updateDetail);
    m_updateButton = flatButton(QStringLiteral("UpdateProButton"), m_updateStrip, QSize(126, 40));
    connect(m_updateButton, &QToolButton::clicked, this, &WelcomePage::pressUpdate);
    m_checkButton = flatButton(QStringLiteral("CheckButton"), m_updateStrip, QSize(96, 40));
    connect(m_checkButton, &QToolButton::clicked, check, &QAction::trigger);
    // The button copies the action's text whenever the action changes, so a caption in a new
    // language arrives without showState(). The button is the connection's context, so the
    // connection ends with it.
    connect(check, &QAction::changed, m_checkButton,
            [this, check] { m_checkButton->setText(check->text()); });
    update->addWidget(m_updateIcon);
    // The texts take all the spare width and wrap within it; the buttons keep their size.
    update->addLayout(updateTexts, 1);
    update->addWidget(m_checkButton);
    update->addWidget(m_updateButton);
    textLayout->addWidget(m_updateStrip);
    layout->addWidget(m_textPanel, 1);

    auto *bottom = bare(new QHBoxLayout, 0);
    bottom->setContentsMargins(8, 4, 0, 4);
    m_dataFolderLink = label(QStringLiteral("PathLabel"), this, Process::dataFolder());
    m_dataFolderLink->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so hovering and clicking are handled in eventFilter().
    m_dataFolderLink->installEventFilter(this);
    m_themeButton = flatButton(QStringLiteral("ButtonFon"), this, QSize(96, 28));
    showTheme(true);
    connect(m_themeButton, &QToolButton::clicked, this, &WelcomePage::themeSwitchClicked);
    bottom->addWidget(m_dataFolderLink, 1);
    bottom->addWidget(m_themeButton);
    layout->addLayout(bottom);
}

// Has to be called again after a change of theme or language as well, since the colours and
// translated texts are worked out here and not kept up to date elsewhere.
void WelcomePage::showState(const WelcomeState &state,
                            const UpdateInfo::KeptProgram &downloadedProgram, int language)
{
    m_offer = state.button;
    m_downloadedProgram = downloadedProgram.path;
    m_caption->setText(state.caption);
    m_text->setText(state.text);
    // Any other kind of address is dropped, which hides the button and leaves openNews() nothing
    // to open.
    m_news = UpdateInfo::isWebAddress(state.page) ? state.page : QUrl();
    m_newsButton->setVisible(!m_news.isEmpty());
    // A user name and password in the address are left out of what is shown; m_news itself keeps
    // them.
    m_newsButton->setText(translate(language, QStringLiteral("mes_newspage"))
                              .arg(m_news.toDisplayString(QUrl::RemoveUserInfo)));
    m_newsButton->setToolTip(Form::plainToolTip(m_news.toDisplayString(QUrl::RemoveUserInfo)));
    // In the theme's link colour, which reads on the page.
    QPalette link = m_newsButton->palette();
    link.setColor(QPalette::ButtonText, Theme::palette(Theme::current()).color(QPalette::Link));
    m_newsButton->setPalette(link);

    const bool offered = state.button != WelcomeState::NoOffer;
    // A kept program matters just while a program is on offer. pressUpdate() makes the same test
    // on the stored values; the two must agree, or a button labelled as opening the folder would
    // start a download.
    const bool kept =
        state.button == WelcomeState::ProgramOffer && !downloadedProgram.path.isEmpty();
    const QString keptText =
        translate(language, downloadedProgram.verified ? QStringLiteral("mes_programdownloaded")
                                                       : QStringLiteral("mes_programunverified"));
    m_updateTitle->setText(state.label1);
    // absolutePath() drops the file name, so the text names the folder that the button opens.
    m_updateDetail->setText(kept ? keptText.arg(QFileInfo(downloadedProgram.path).absolutePath())
                                 : state.label2);
    m_updateButton->setVisible(offered);
    // Three cases: open the folder for a kept program, otherwise the text of the modules action or
    // of the program action. Without an offer the last is set too, but the button is hidden.
    m_updateButton->setText(
        kept ? translate(language, QStringLiteral("OpenFolder"))
             : (state.button == WelcomeState::ModulesOffer ? m_offerModules : m_offerProgram)
                   ->text());
    m_offerProgram->setEnabled(offered);
    m_offerModules->setEnabled(offered);
    paintPanel(m_textPanel, Theme::current().panel);
    // An offer stands out on the accent colour; otherwise the strip is the panel's.
    const QColor strip = offered ? QColor(ElementGreen) : Theme::current().panel;
    // One palette serves the strip and both its buttons, so they change together. On the accent
    // colour the text is black in either theme; otherwise it is the theme's text colour.
    QPalette pal = m_updateStrip->palette();
    pal.setColor(QPalette::Window, strip);
    pal.setColor(QPalette::ButtonText, offered ? QColor(Qt::black) : Theme::current().text);
    m_updateStrip->setPalette(pal);
    for (QToolButton *button : {m_updateButton, m_checkButton})
        button->setPalette(pal);
    // Without an offer the detail is in the accent colour, adjusted by Theme::legible() to the
    // strip behind it.
    setTextColor(m_updateDetail,
                 offered ? QColor(Qt::black) : Theme::legible(QColor(ElementGreen), strip));
    setTextColor(m_updateTitle, offered ? QColor(Qt::black) : Theme::current().text);

    // Read back from the widgets, so the trace holds what is displayed, such as the kept program's
    // text in place of label2. A hidden button is written as empty although it has a text.
    Trace::write({{QStringLiteral("t"), QStringLiteral("welcome")},
                  {QStringLiteral("caption"), m_caption->text()},
                  {QStringLiteral("text"), m_text->text()},
                  {QStringLiteral("label1"), m_updateTitle->text()},
                  {QStringLiteral("label2"), m_updateDetail->text()},
                  {QStringLiteral("button"), offered ? m_updateButton->text() : QString()}});
}

// Changes the label and nothing else: with `dark` true it reads "LIGHT". The switch itself is left
// to whoever receives themeSwitchClicked.
void WelcomePage::showTheme(bool dark)
{
    // The button names the theme it switches to.
    m_themeButton->setText(dark ? QStringLiteral("LIGHT") : QStringLiteral("DARK"));
}

// Underlines the data folder while the mouse is over it and opens it when a mouse button is
// released. The event is then passed on to the base class, so the label still handles it as usual.
bool WelcomePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dataFolderLink) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont font = m_dataFolderLink->font();
            font.setUnderline(event->type() == QEvent::Enter);
            m_dataFolderLink->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(Process::dataFolder()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WelcomePage::openNews()
{
    if (!m_news.isEmpty())
        QDesktopServices::openUrl(m_news);
}

// The kept program is tested first, because both of the first two cases are a ProgramOffer and the
// second would download it again. Its folder is opened, not the file, so nothing is run from here.
// Without an offer a press does nothing.
void WelcomePage::pressUpdate()
{
    if (m_offer == WelcomeState::ProgramOffer && !m_downloadedProgram.isEmpty())
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(m_downloadedProgram).absolutePath()));
    else if (m_offer == WelcomeState::ProgramOffer)
        m_offerProgram->trigger();
    else if (m_offer == WelcomeState::ModulesOffer)
        m_offerModules->trigger();
}
