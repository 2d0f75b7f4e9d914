#pragma once

#include <QObject>
#include <QPoint>

class ActivityStrip;
class QBoxLayout;
class QLabel;
class QLayout;
class QToolButton;
class QWidget;
class WindowContext;

// The chrome of the frameless window: the caption bar with its icon, caption, language buttons
// and window buttons; the strip under it that marks the language or fills with progress; the
// borders that resize the window (the left one marks the page on show, the bottom one is the
// traffic meter). It moves and resizes the window when they are dragged.
class WindowFrame : public QObject
{
    Q_OBJECT

public:
    // The drag in progress on the caption bar or a border.
    enum class Drag
    {
        None,
        Left,
        Right,
        Bottom,
        Caption
    };

    // Lays `window` out: the caption bar and the strip over `body`, the borders around it.
    WindowFrame(QWidget &window, WindowContext &context, QLayout *body);

    // Puts `tool` in the caption bar, before the language buttons.
    void addCaptionTool(QWidget *tool);
    QWidget *captionBar() const { return m_captionBar; }
    // The window's title, in the caption bar too.
    void setCaption(const QString &caption);
    // The icon named `stem` (in the theme's shade) in the caption bar and the task bar.
    void setCaptionIcon(const QString &stem);
    // Marks the page `button` opens, against the left border.
    void markPage(const QWidget *button);
    // Progress `position` of `count` fills the strip; without, it marks the language.
    void showProgress(qint64 position, qint64 count);
    ActivityStrip *activityStrip() const { return m_bottomBorder; }

    // A press on the caption bar or a border starts a drag of that kind; moves follow it.
    void startDrag(Drag drag, const QPoint &globalPos);
    void moveDrag(const QPoint &globalPos);
    void endDrag();

Q_SIGNALS:
    void languageChosen(int language);
    // The window's first frame is out.
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createCaptionBar();
    void toggleMaximized();
    // The window buttons in the theme's shade, maximise or restore as the window stands.
    void paintWindowButtons();
    Drag dragOf(const QObject *watched) const;
    bool handleDrag(Drag drag, QEvent *event);

    QWidget &m_window;
    WindowContext &m_context;
    QWidget *m_captionBar = nullptr;
    QBoxLayout *m_captionLayout = nullptr;
    QLabel *m_captionIcon = nullptr;
    QLabel *m_captionText = nullptr;
    QToolButton *m_russianButton = nullptr;
    QToolButton *m_englishButton = nullptr;
    QToolButton *m_minimizeButton = nullptr;
    QToolButton *m_maximizeButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QWidget *m_stripBar = nullptr;
    QLabel *m_languageStrip = nullptr;
    QWidget *m_leftBorder = nullptr;
    QLabel *m_pageMarker = nullptr;
    QWidget *m_rightBorder = nullptr;
    ActivityStrip *m_bottomBorder = nullptr;
    bool m_progressShown = false;
    bool m_painted = false;
    Drag m_drag = Drag::None;
    QPoint m_dragOrigin;
    QPoint m_dragStart;
};
