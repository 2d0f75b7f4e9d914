/*
 * Draws and drives the window's own frame, standing in for the system's title bar and borders. The
 * constructor lays the pieces around the body and installs this object as event filter on them and
 * on the window. From there eventFilter() keeps the language mark and the window buttons up to
 * date and passes mouse events to handleDrag(), which hands a press to the window system or, where
 * that declines, runs startDrag(), moveDrag() and endDrag() itself. The strip under the caption
 * has two uses, and m_progressShown tells which one holds it.
 */
#include "shell/WindowFrame.h"

#include "core/Colors.h"
#include "core/Common.h"
#include "core/Trace.h"
#include "core/WindowContext.h"
#include "shell/ActivityStrip.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace Form;

namespace {

// A label leaves its background unpainted by default, so the fill has to be switched on for the
// palette's Window colour to show.
void paintGreen(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette green = widget->palette();
    green.setColor(QPalette::Window, QColor(ElementGreen));
    widget->setPalette(green);
}

} // namespace

WindowFrame::WindowFrame(QWidget &window, WindowContext &context, QLayout *body)
    : QObject(&window)
    , m_window(window)
    , m_context(context)
{
    auto *root = bare(new QVBoxLayout(&window));
    root->addWidget(createCaptionBar());
    m_stripBar = fixedHeight(panel(QStringLiteral("PanelBTop"), &window), 12);
    m_languageStrip = label(QStringLiteral("LangLabel"), m_stripBar);
    paintGreen(m_languageStrip);
    // The strip and the page marker are in no layout: showProgress() and markPage() place them by
    // hand. showProgress() changes the strip's left edge and width and keeps the height set here.
    m_languageStrip->setGeometry(0, 0, 40, 3);
    root->addWidget(m_stripBar);

    auto *middle = bare(new QHBoxLayout);
    m_leftBorder = fixedWidth(panel(QStringLiteral("BorderL"), &window), 4);
    m_leftBorder->setCursor(Qt::SizeHorCursor);
    m_pageMarker = label(QStringLiteral("PageLabel"), m_leftBorder);
    paintGreen(m_pageMarker);
    m_rightBorder = fixedWidth(panel(QStringLiteral("BorderR"), &window), 4);
    m_rightBorder->setCursor(Qt::SizeHorCursor);
    middle->addWidget(m_leftBorder);
    // The stretch of 1 gives the body the width the two 4-pixel borders leave; the same factor on
    // the row below gives it the spare height.
    middle->addLayout(body, 1);
    middle->addWidget(m_rightBorder);
    root->addLayout(middle, 1);

    m_bottomBorder = new ActivityStrip(&window);
    m_bottomBorder->setObjectName(QStringLiteral("BorderB"));
    m_bottomBorder->setFixedHeight(4);
    m_bottomBorder->setCursor(Qt::SizeVerCursor);
    root->addWidget(m_bottomBorder);

    // The filters go on last, when the widgets that dragOf() compares against exist.
    for (QWidget *watched : std::initializer_list<QWidget *>{m_captionBar, m_leftBorder,
                                                             m_rightBorder, m_bottomBorder})
        watched->installEventFilter(this);
    window.installEventFilter(this);
    // A language change moves the mark under the other button, unless progress has the strip; the
    // mark then comes back with the first showProgress() whose count is below 1.
    connect(&context, &WindowContext::languageChanged, this, [this] {
        if (!m_progressShown)
            showProgress(0, 0);
    });
    connect(&context, &WindowContext::themeChanged, this, [this] {
        paintPanel(m_captionBar, Theme::current().panel);
        paintWindowButtons();
    });
}

QWidget *WindowFrame::createCaptionBar()
{
    m_captionBar = fixedHeight(panel(QStringLiteral("CaptionPanel"), &m_window), 32);
    m_captionLayout = bare(new QHBoxLayout(m_captionBar), 4);
    m_captionIcon = label(QStringLiteral("CaptionImage"), m_captionBar);
    m_captionIcon->setFixedSize(16, 16);
    m_captionText = label(QStringLiteral("CaptionLabel"), m_captionBar);
    // Clicks on the text and the icon pass through to the caption bar, where the event filter
    // sits. Without this the window could not be dragged or maximised by its title.
    m_captionText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_captionIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_captionLayout->addSpacing(4);
    m_captionLayout->addWidget(m_captionIcon);
    m_captionLayout->addSpacing(8);
    m_captionLayout->addWidget(m_captionText, 1);

    m_russianButton = flatButton(QStringLiteral("ButtonRU"), m_captionBar, QSize(40, 24));
    m_englishButton = flatButton(QStringLiteral("ButtonEN"), m_captionBar, QSize(40, 24));
    m_russianButton->setText(QStringLiteral("RU"));
    m_englishButton->setText(QStringLiteral("EN"));
    // The numbers are the language codes: showProgress() also takes 0 for the Russian button and
    // any other value for the English one.
    connect(m_russianButton, &QToolButton::clicked, this, [this] { Q_EMIT languageChosen(0); });
    connect(m_englishButton, &QToolButton::clicked, this, [this] { Q_EMIT languageChosen(1); });
    m_minimizeButton = flatButton(QStringLiteral("MinimizeButton"), m_captionBar, QSize(40, 24));
    m_maximizeButton = flatButton(QStringLiteral("NormalizeButton"), m_captionBar, QSize(40, 24));
    m_closeButton = flatButton(QStringLiteral("CloseButton"), m_captionBar, QSize(40, 24));
    connect(m_minimizeButton, &QToolButton::clicked, &m_window, &QWidget::showMinimized);
    connect(m_maximizeButton, &QToolButton::clicked, this, &WindowFrame::toggleMaximized);
    connect(m_closeButton, &QToolButton::clicked, &m_window, &QWidget::close);
    m_captionLayout->addWidget(m_russianButton);
    m_captionLayout->addWidget(m_englishButton);
    m_captionLayout->addSpacing(12);
    m_captionLayout->addWidget(m_minimizeButton);
    m_captionLayout->addWidget(m_maximizeButton);
    m_captionLayout->addWidget(m_closeButton);
    return m_captionBar;
}

void WindowFrame::addCaptionTool(QWidget *tool)
{
    // The tool goes in just before the RU button, which moves that button on by one, so its index
    // is looked up again for the gap. Adding A and then B gives A, 12 pixels, B, 12 pixels, RU.
    m_captionLayout->insertWidget(m_captionLayout->indexOf(m_russianButton), tool);
    m_captionLayout->insertSpacing(m_captionLayout->indexOf(m_russianButton), 12);
}

void WindowFrame::setCaption(const QString &caption)
{
    m_window.setWindowTitle(caption);
    m_captionText->setText(caption);
}

void WindowFrame::setCaptionIcon(const QString &stem)
{
    m_captionIcon->setPixmap(Icons::pixmap(iconPrefix(true) + stem, 16));
    m_window.setWindowIcon(Icons::icon(iconPrefix(true) + stem, 32));
}

// The middle button's icon depends on the window's state, so this runs after a toggle and on a
// state change from elsewhere, as well as on a new theme.
void WindowFrame::paintWindowButtons()
{
    const QColor glyph = Theme::current().text;
    m_minimizeButton->setIcon(Icons::icon(QStringLiteral("I_MINIMIZE"), 16, glyph));
    m_closeButton->setIcon(Icons::icon(QStringLiteral("I_NO"), 16, glyph));
    m_maximizeButton->setIcon(Icons::icon(m_window.isMaximized() ? QStringLiteral("I_NORMALIZE")
                                                                 : QStringLiteral("I_MAXIMIZE"),
                                          16, glyph));
}

void WindowFrame::markPage(const QWidget *button)
{
    // The button's y counts from the top of its own parent, while the marker's counts from the top
    // of the left border, so the two line up when both start at the same height.
    m_pageMarker->setGeometry(0, button->y(), m_leftBorder->width(), button->height());
}

void WindowFrame::showProgress(qint64 position, qint64 count)
{
    // A count below 1 means no progress, which also keeps zero out of the division below.
    m_progressShown = count >= 1;
    if (m_progressShown) {
        // Multiplying in 64 bits before dividing keeps the fraction: a bar 800 wide at 1 of 4
        // gives 800 * 1 / 4 = 200, where 1 / 4 first would give 0.
        m_languageStrip->setGeometry(0, 0, int(qint64(m_stripBar->width()) * position / count),
                                     m_languageStrip->height());
        return;
    }
    // The caption bar and the strip's bar lie in the same column, so a button's x serves in both.
    // The two language buttons are made the same size, so one width fits either.
    const QToolButton *active = m_context.language() == 0 ? m_russianButton : m_englishButton;
    m_languageStrip->setGeometry(active->x(), 0, m_russianButton->width(),
                                 m_languageStrip->height());
}

void WindowFrame::toggleMaximized()
{
    if (m_window.isMinimized())
        return;
    if (m_window.isMaximized())
        m_window.showNormal();
    else
        m_window.showMaximized();
    paintWindowButtons();
}

void WindowFrame::startDrag(Drag drag, const QPoint &globalPos)
{
    // The origin is the window's position for a caption drag and its size for a border drag;
    // moveDrag() reads it by the same rule.
    m_drag = drag;
    m_dragOrigin =
        drag == Drag::Caption ? m_window.pos() : QPoint(m_window.width(), m_window.height());
    m_dragStart = globalPos;
}

void WindowFrame::moveDrag(const QPoint &globalPos)
{
    QWidget &w = m_window;
    switch (m_drag) {
    case Drag::Caption:
        // The place is worked out from the start of the drag, not from the last move, so no error
        // adds up. A window at (100, 100) pressed at (150, 110) and dragged to (170, 105) goes to
        // (120, 95).
        w.move(m_dragOrigin + globalPos - m_dragStart);
        break;
    case Drag::Bottom:
        // Bottom and right measure from the window's fixed corner to the pointer and need no
        // origin; the minimum size stops them.
        w.resize(w.width(), qMax(w.minimumHeight(), globalPos.y() - w.y()));
        break;
    case Drag::Right:
        w.resize(qMax(w.minimumWidth(), globalPos.x() - w.x()), w.height());
        break;
    case Drag::Left: {
        // The right edge stays put; the minimum width stops the left edge.
        const int right = w.x() + w.width();
        // Dragging left widens the window. At x 100 and width 800, a press at 100 moved to 60
        // gives 800 + 100 - 60 = 840, and the new x is 900 - 840 = 60.
        const int newWidth =
            qMax(w.minimumWidth(), m_dragOrigin.x() + m_dragStart.x() - globalPos.x());
        // x() and y() include a system frame but setGeometry() places the area inside it, so the
        // rectangle is shifted by the difference, which is zero without a frame.
        w.setGeometry(QRect(right - newWidth, w.y(), newWidth, w.height())
                          .translated(w.geometry().topLeft() - w.frameGeometry().topLeft()));
        break;
    }
    case Drag::None:
        break;
    }
}

void WindowFrame::endDrag()
{
    m_drag = Drag::None;
}

WindowFrame::Drag WindowFrame::dragOf(const QObject *watched) const
{
    if (watched == m_captionBar)
        return Drag::Caption;
    if (watched == m_leftBorder)
        return Drag::Left;
    if (watched == m_rightBorder)
        return Drag::Right;
    if (watched == m_bottomBorder)
        return Drag::Bottom;
    return Drag::None;
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The window is watched just for its state, which the system can change without
    // toggleMaximized(). Returning false lets its events go on.
    if (watched == &m_window) {
        if (event->type() == QEvent::WindowStateChange)
            paintWindowButtons();
        return false;
    }
    // The filter runs before the bar paints itself, so the report waits for the event loop to come
    // round. The flag is set at once to keep later paints from reporting again.
    if (watched == m_captionBar && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Reported once the frame is out, for scripts and the start-up benchmark.
        QTimer::singleShot(0, this, [this] {
            Trace::write({{QStringLiteral("t"), QStringLiteral("painted")}});
            Q_EMIT painted();
        });
    }
    // The language buttons sit at the right end and move as the bar changes width, so the mark has
    // to follow them.
    if (watched == m_captionBar && event->type() == QEvent::Resize && !m_progressShown)
        showProgress(0, 0);
    const Drag drag = dragOf(watched);
    return drag != Drag::None && handleDrag(drag, event);
}

// Returning true ends the event here. Double clicks on a border and moves without a drag are
// swallowed too; other events, painting and resizing among them, must pass on.
bool WindowFrame::handleDrag(Drag drag, QEvent *event)
{
    // Read only once the type says it is a mouse event.
    const auto mousePoint = [event] {
        return static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    };
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (drag == Drag::Caption)
            toggleMaximized();
        return true;
    case QEvent::MouseButtonPress: {
        // Prefer the window system's own move and resize where it offers them.
        QWindow *handle = m_window.windowHandle();
        // There is no handle until the native window exists, and the system calls return false
        // where they are not supported; both cases lead to the drag done by hand.
        const bool native =
            handle && (drag == Drag::Caption
                           ? handle->startSystemMove()
                           : handle->startSystemResize(drag == Drag::Left    ? Qt::LeftEdge
                                                       : drag == Drag::Right ? Qt::RightEdge
                                                                             : Qt::BottomEdge));
        if (!native)
            startDrag(drag, mousePoint());
        return true;
    }
    case QEvent::MouseMove:
        // After a native start m_drag is still None, which matches no watched widget, so moves
        // that arrive meanwhile do not shift the window a second time.
        if (m_drag == drag)
            moveDrag(mousePoint());
        return true;
    case QEvent::MouseButtonRelease:
        endDrag();
        return true;
    default:
        return false;
    }
}
