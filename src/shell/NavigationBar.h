#pragma once

#include <QWidget>

class QAction;
class WindowContext;
class QLabel;
class QTimer;
class SpeedButton;

// The bar at the window's left: a button per page, the tiles of the devices present stacked
// upward from its bottom, or, while none is, a picture that hops every 7.5 seconds.
class NavigationBar : public QWidget
{
    Q_OBJECT

public:
    NavigationBar(const WindowContext &context, QWidget *parent);

    // A button under the last one that runs `action` and is shown while the action is.
    SpeedButton *addPageButton(const QString &name, QAction *action);
    // Puts a device's tile above the others.
    void addTile(QWidget *tile);
    // The hopping picture instead of the tiles, or the tiles.
    void showEmpty(bool empty);

private:
    void hop();

    QWidget *m_tilesPanel;
    QWidget *m_emptyPanel;
    QLabel *m_emptyPicture;
    QTimer *m_hopTimer;
    int m_hopCounter = 0;
};
