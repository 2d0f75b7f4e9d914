#pragma once

#include "update/UpdateInfo.h"

#include <QObject>

class QAction;
class QLabel;
class QToolButton;
class QWidget;

// The welcome page: what the update server says about the attached device, the strip that
// offers a newer program or newer device descriptions, and the data folder. Server texts are
// shown as plain text; a news page opens in the system's browser.
class TWelcomePage : public QObject
{
    Q_OBJECT

public:
    // `offerProgram` and `offerModules` are the actions the strip's button runs, `check` the
    // one that looks again.
    TWelcomePage(QWidget *window, QAction *offerProgram, QAction *offerModules, QAction *check);

    QWidget *WellcomePanel = nullptr;
    QLabel *WellcomeCaption = nullptr;
    QLabel *WellcomeText = nullptr;
    QToolButton *NewsButton = nullptr;
    QWidget *UpdatePanel = nullptr;
    QLabel *UpdateImage = nullptr;
    QLabel *UpdateProLabel1 = nullptr;
    QLabel *UpdateProLabel2 = nullptr;
    QToolButton *UpdateProButton = nullptr;
    QToolButton *CheckButton = nullptr;
    QLabel *PathLabel = nullptr;
    QToolButton *ButtonFon = nullptr;

    // Shows `state`; `downloadedProgram` is a newer program already kept in the update folder,
    // which the button then opens instead of downloading it again.
    void Show(const UpdateInfo::TWelcomeState &state, const QString &downloadedProgram,
              int language);

private:
    void OpenNews();
    void PressUpdate();

    QAction *m_offerProgram;
    QAction *m_offerModules;
    UpdateInfo::TWelcomeState::Offer m_offer = UpdateInfo::TWelcomeState::NoOffer;
    QString m_downloadedProgram;
    QUrl m_news;
};
