#pragma once

#include "update/UpdateInfo.h"

#include <QUrl>
#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

// The welcome page: what the update server says about the attached device, the strip that
// offers a newer program or newer device descriptions, and the data folder. Server texts are
// shown as plain text; a news page opens in the system's browser.
class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    // `offerProgram` and `offerModules` are the actions the strip's button runs, `check` the
    // one that looks again.
    WelcomePage(QAction *offerProgram, QAction *offerModules, QAction *check,
                QWidget *parent = nullptr);

    // Shows `state`; `downloadedProgram` is a newer program already kept in the update folder,
    // which the button then opens instead of downloading it again.
    void showState(const UpdateInfo::WelcomeState &state,
                   const UpdateInfo::KeptProgram &downloadedProgram, int language);
    // Names the theme the button switches to.
    void showTheme(bool dark);

Q_SIGNALS:
    void themeSwitchClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_caption = nullptr;
    QLabel *m_text = nullptr;
    QToolButton *m_newsButton = nullptr;
    QWidget *m_textPanel = nullptr;
    QWidget *m_updateStrip = nullptr;
    QLabel *m_updateIcon = nullptr;
    QLabel *m_updateTitle = nullptr;
    QLabel *m_updateDetail = nullptr;
    QToolButton *m_updateButton = nullptr;
    QToolButton *m_checkButton = nullptr;
    QLabel *m_dataFolderLink = nullptr;
    QToolButton *m_themeButton = nullptr;

    void openNews();
    void pressUpdate();

    QAction *m_offerProgram;
    QAction *m_offerModules;
    UpdateInfo::WelcomeState::Offer m_offer = UpdateInfo::WelcomeState::NoOffer;
    QString m_downloadedProgram;
    QUrl m_news;
};
