/*
 * Lays out a narrow column with page buttons above either the tiles or the picture, and animates
 * the picture. Buttons go in just before the tiles panel, so they keep the order they were added
 * in. The timer runs from construction until showEmpty(false) stops it; each tick calls hop, which
 * advances m_hopCounter and places the picture.
 */
#include "shell/NavigationBar.h"

#include "core/Common.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace Form;

NavigationBar::NavigationBar(const WindowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_tilesPanel(panel(QStringLiteral("TilesPanel"), this))
    , m_emptyPanel(panel(QStringLiteral("EmptyPanel"), this))
    , m_emptyPicture(label(QStringLiteral("EmptyImage"), m_emptyPanel))
    , m_hopTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("LPanel"));
    setAutoFillBackground(true);
    setFixedWidth(76);
    auto *layout = bare(new QVBoxLayout(this));

    // Device tiles stack upward from the bottom of the bar.
    m_tilesPanel->setAutoFillBackground(false);
    auto *tiles = bare(new QVBoxLayout(m_tilesPanel));
    tiles->setSpacing(4);
    // This stretch has to stay at index 0: it pushes the tiles down, and addTile inserts at index
    // 1, right beneath it.
    tiles->addStretch(1);
    layout->addWidget(m_tilesPanel, 1);

    m_emptyPanel->setAutoFillBackground(false);
    auto *emptyLayout = bare(new QVBoxLayout(m_emptyPanel));
    emptyLayout->addStretch(1);
    auto *noDevice = captioned(label(QStringLiteral("Label_NoDevice"), m_emptyPanel), context,
                               QStringLiteral("NoDevice"));
    noDevice->setAlignment(Qt::AlignCenter);
    noDevice->setWordWrap(true);
    emptyLayout->addWidget(noDevice);
    emptyLayout->addSpacing(128);
    // The picture is in no layout, so hop can move it; the 128 pixels under the caption are its
    // room. At a hop of 60 its top is 76 + 60 - 16 = 120 pixels above the bar's bottom.
    m_emptyPicture->setFixedSize(76, 76);
    m_emptyPicture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyPicture->setPixmap(Icons::pixmap(QStringLiteral("D_INFO"), 56));
    layout->addWidget(m_emptyPanel, 1);

    m_hopTimer->setObjectName(QStringLiteral("Timer1"));
    m_hopTimer->setInterval(30);
    m_hopTimer->setTimerType(Qt::CoarseTimer);
    connect(m_hopTimer, &QTimer::timeout, this, &NavigationBar::hop);
    m_hopTimer->start();
}

SpeedButton *NavigationBar::addPageButton(const QString &name, QAction *action)
{
    auto *button = new SpeedButton(name, this);
    button->setFixedSize(76, 56);
    QFont caption = button->font(); // "Приветствие" fits the bar's width
    caption.setPixelSize(10);
    button->setFont(caption);
    button->setVisible(action->isVisible());
    button->runAction(action);
    // The signal tells later changes only, hence the setVisible above. With the button as context,
    // the connection ends when the button is destroyed.
    connect(action, &QAction::changed, button,
            [button, action] { button->setVisible(action->isVisible()); });
    auto *layout = static_cast<QBoxLayout *>(this->layout());
    layout->insertWidget(layout->indexOf(m_tilesPanel), button);
    return button;
}

void NavigationBar::addTile(QWidget *tile)
{
    // Newer tiles stack above the older ones, all against the bottom of the bar.
    static_cast<QBoxLayout *>(m_tilesPanel->layout())->insertWidget(1, tile, 0, Qt::AlignHCenter);
    tile->show();
}

void NavigationBar::showEmpty(bool empty)
{
    m_emptyPanel->setVisible(empty);
    m_tilesPanel->setVisible(!empty);
    if (empty)
        m_hopTimer->start();
    else
        m_hopTimer->stop();
    m_emptyPicture->setVisible(empty);
}

void NavigationBar::hop()
{
    // A round is 250 ticks of 30 ms. Outside ticks 0-15, 30-45 and 60-75 the -1 leaves the picture
    // where it is.
    m_hopCounter = (m_hopCounter + 1) % 250;
    const int a = m_hopCounter;
    int hop = -1;
    if (a < 16)
        hop = easeStep(0, 60, 15, 0, a);
    else if (a >= 30 && a < 46)
        hop = easeStep(0, 60, 15, 0, a - 30);
    else if (a >= 60 && a <= 75)
        hop = easeStep(60, 0, 15, 0, a - 60);
    if (hop >= 0) {
        // Reckoned in the bar's coordinates, then mapped to the panel's, which move needs. In a
        // bar 600 high, a hop of 0 gives 600 - 76 + 16 = 540.
        const int top = height() - m_emptyPicture->height() - hop + 16;
        m_emptyPicture->move(0, m_emptyPanel->mapFrom(this, QPoint(0, top)).y());
    }
    m_emptyPicture->repaint();
}
