#include "update/WelcomePage.h"

#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>

using namespace Form;
using UpdateInfo::TWelcomeState;

namespace {

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

TWelcomePage::TWelcomePage(QWidget *window, QAction *offerProgram, QAction *offerModules,
                           QAction *check)
    : QObject(window)
    , m_offerProgram(offerProgram)
    , m_offerModules(offerModules)
{
    WellcomePanel = panel(QStringLiteral("WellcomePanel"), window);
    auto *layout = bare(new QVBoxLayout(WellcomePanel), 0);

    auto *textPanel = panel(QStringLiteral("PanelWC"), WellcomePanel);
    auto *textLayout = bare(new QVBoxLayout(textPanel), 24);
    textLayout->setSpacing(12);
    WellcomeCaption = label(QStringLiteral("WellcomeCaption"), textPanel);
    QFont big = WellcomeCaption->font();
    big.setPixelSize(26);
    big.setBold(true);
    WellcomeCaption->setFont(big);
    WellcomeText = label(QStringLiteral("WellcomeText"), textPanel);
    WellcomeText->setWordWrap(true);
    QFont body = WellcomeText->font();
    body.setPixelSize(14);
    WellcomeText->setFont(body);
    for (QLabel *serverText : {WellcomeCaption, WellcomeText}) {
        serverText->setTextFormat(Qt::PlainText);
        serverText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    NewsButton = flatButton(QStringLiteral("NewsButton"), textPanel);
    NewsButton->setCursor(Qt::PointingHandCursor);
    QFont link = NewsButton->font(); // it reads as a link
    link.setUnderline(true);
    NewsButton->setFont(link);
    QPalette linkColor = NewsButton->palette();
    linkColor.setColor(QPalette::ButtonText, QColor(ElementGreen));
    NewsButton->setPalette(linkColor);
    NewsButton->hide();
    connect(NewsButton, &QToolButton::clicked, this, &TWelcomePage::OpenNews);
    textLayout->addWidget(WellcomeCaption);
    textLayout->addWidget(WellcomeText);
    textLayout->addWidget(NewsButton, 0, Qt::AlignLeft);
    textLayout->addStretch(1);

    UpdatePanel = panel(QStringLiteral("UpdatePanel"), textPanel);
    UpdatePanel->setMinimumHeight(64);
    auto *update = bare(new QHBoxLayout(UpdatePanel), 12);
    update->setSpacing(12);
    UpdateImage = label(QStringLiteral("UpdateImage"), UpdatePanel);
    UpdateImage->setFixedSize(32, 32);
    UpdateImage->setPixmap(Icons::Pixmap(QStringLiteral("E_ATTENTION"), 32));
    auto *updateTexts = bare(new QVBoxLayout);
    UpdateProLabel1 = label(QStringLiteral("UpdateProLabel1"), UpdatePanel);
    UpdateProLabel2 = label(QStringLiteral("UpdateProLabel2"), UpdatePanel);
    QFont strong = UpdateProLabel1->font();
    strong.setPixelSize(13);
    strong.setBold(true);
    UpdateProLabel1->setFont(strong);
    for (QLabel *label : {UpdateProLabel1, UpdateProLabel2}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    updateTexts->addWidget(UpdateProLabel1);
    updateTexts->addWidget(UpdateProLabel2);
    UpdateProButton = flatButton(QStringLiteral("UpdateProButton"), UpdatePanel, QSize(126, 40));
    connect(UpdateProButton, &QToolButton::clicked, this, &TWelcomePage::PressUpdate);
    CheckButton = flatButton(QStringLiteral("CheckButton"), UpdatePanel, QSize(96, 40));
    connect(CheckButton, &QToolButton::clicked, check, &QAction::trigger);
    connect(check, &QAction::changed, CheckButton,
            [this, check] { CheckButton->setText(check->text()); });
    update->addWidget(UpdateImage);
    update->addLayout(updateTexts, 1);
    update->addWidget(CheckButton);
    update->addWidget(UpdateProButton);
    textLayout->addWidget(UpdatePanel);
    layout->addWidget(textPanel, 1);

    auto *bottom = bare(new QHBoxLayout, 0);
    bottom->setContentsMargins(8, 4, 0, 4);
    PathLabel = label(QStringLiteral("PathLabel"), WellcomePanel, Process::DataFolder());
    PathLabel->setCursor(Qt::PointingHandCursor);
    ButtonFon = flatButton(QStringLiteral("ButtonFon"), WellcomePanel, QSize(96, 28));
    ButtonFon->setText(QStringLiteral("LIGTH"));
    bottom->addWidget(PathLabel, 1);
    bottom->addWidget(ButtonFon);
    layout->addLayout(bottom);
}

void TWelcomePage::Show(const TWelcomeState &state, const QString &downloadedProgram, int language)
{
    m_offer = state.Button;
    m_downloadedProgram = downloadedProgram;
    WellcomeCaption->setText(state.Caption);
    WellcomeText->setText(state.Text);
    m_news = UpdateInfo::IsWebAddress(state.Page) ? state.Page : QUrl();
    NewsButton->setVisible(!m_news.isEmpty());
    NewsButton->setText(Translate(language, QStringLiteral("mes_newspage"))
                            .arg(m_news.toDisplayString(QUrl::RemoveUserInfo)));
    NewsButton->setToolTip(m_news.toDisplayString(QUrl::RemoveUserInfo));

    const bool offered = state.Button != TWelcomeState::NoOffer;
    const bool kept = state.Button == TWelcomeState::ProgramOffer && !downloadedProgram.isEmpty();
    UpdateProLabel1->setText(state.Label1);
    UpdateProLabel2->setText(kept ? Translate(language, QStringLiteral("mes_programdownloaded"))
                                        .arg(QFileInfo(downloadedProgram).absolutePath())
                                  : state.Label2);
    UpdateProButton->setVisible(offered);
    UpdateProButton->setText(
        kept ? Translate(language, QStringLiteral("OpenFolder"))
             : (state.Button == TWelcomeState::ModulesOffer ? m_offerModules : m_offerProgram)
                   ->text());
    m_offerProgram->setEnabled(offered);
    m_offerModules->setEnabled(offered);
    // An offer stands out on the accent colour; otherwise the strip is the panel's.
    const QColor strip = offered ? QColor(ElementGreen) : Theme::Current().Panel;
    QPalette pal = UpdatePanel->palette();
    pal.setColor(QPalette::Window, strip);
    pal.setColor(QPalette::ButtonText, offered ? QColor(Qt::black) : Theme::Current().Text);
    UpdatePanel->setPalette(pal);
    for (QToolButton *button : {UpdateProButton, CheckButton})
        button->setPalette(pal);
    setTextColor(UpdateProLabel2, offered ? QColor(Qt::black) : QColor(ElementGreen));
    setTextColor(UpdateProLabel1, offered ? QColor(Qt::black) : Theme::Current().Text);

    Trace::write({{QStringLiteral("t"), QStringLiteral("welcome")},
                  {QStringLiteral("caption"), WellcomeCaption->text()},
                  {QStringLiteral("text"), WellcomeText->text()},
                  {QStringLiteral("label1"), UpdateProLabel1->text()},
                  {QStringLiteral("label2"), UpdateProLabel2->text()},
                  {QStringLiteral("button"), offered ? UpdateProButton->text() : QString()}});
}

void TWelcomePage::OpenNews()
{
    if (!m_news.isEmpty())
        QDesktopServices::openUrl(m_news);
}

void TWelcomePage::PressUpdate()
{
    if (m_offer == TWelcomeState::ProgramOffer && !m_downloadedProgram.isEmpty())
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(m_downloadedProgram).absolutePath()));
    else if (m_offer == TWelcomeState::ProgramOffer)
        m_offerProgram->trigger();
    else if (m_offer == TWelcomeState::ModulesOffer)
        m_offerModules->trigger();
}
