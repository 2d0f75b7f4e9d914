/*
 * Runs the real main window without a terminal and checks what a user meets there: hints, page
 * switching, theme, language, frame drags, the plot and the keys. Each test gets a window of its
 * own, made in init() and deleted in cleanup(), so pages, hints and timers do not leak from one
 * test to the next. The data folder, the theme and the trace are shared by the process: the first
 * is set once, the theme before each window is made, and the trace is closed after each test.
 * Child widgets, actions and timers are found by object name through part(), so renaming one in
 * the window breaks these tests. Work that runs on timers or the event loop is awaited with the
 * QTRY macros, while plain checks right after a call prove that it took effect at once.
 */
#include "core/Process.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "log/LogPage.h"
#include "monitor/MonitorPage.h"
#include "monitor/ValuePlot.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingsPage.h"
#include "shell/ActivityStrip.h"
#include "shell/MainWindow.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"
#include "shell/WelcomeController.h"
#include "shell/WindowFrame.h"
#include "support/WindowParts.h"
#include "ui/Elements.h"
#include "ui/FormHelpers.h"
#include "ui/HintPanel.h"
#include "ui/SpeedButton.h"
#include "ui/Theme.h"
#include "update/WelcomePage.h"

#include <QAction>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Holds the one window under test. Rows of a _data function count as separate tests, so each row
// also gets a fresh window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startsOnTheWelcomePage();
    void hintIgnoresTheSameText();
    void hintReplacedByAnotherText();
    void hintHidesAfterThreeSeconds();
    void hintDoesNotBlock();
    void plotNeverCoversThePage();
    void hintRestsWhereItHidesNothing_data();
    void hintRestsWhereItHidesNothing();
    void hintsGoToTheTrace();
    void captionText_data();
    void captionText();
    void pageRefusals_data();
    void pageRefusals();
    void themeToggle();
    void leftBorderDrag();
    void rightAndBottomDrag();
    void maximiseByDoubleClick();
    void hoverShowsHint();
    void languageIndicator();
    void actionCaptionsAndHints();
    void infoExternal();
    void activityBar();
    void keysReachThePageOnShow();
    void qtSpeaksTheLanguage();

private:
    // Lives as long as the test object, so the data folder inside it outlasts every window, and is
    // removed with its contents at the end.
    QTemporaryDir m_dir;
    // Owned here without a parent: valid only between init() and cleanup().
    MainWindow *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    // Must come before the first window is made; startsOnTheWelcomePage() expects the window to
    // show this very folder.
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestMainWindow::init()
{
    // The theme is global and a test that fails halfway through themeToggle() would leave it
    // light. Both the flag and the current palette are set back, before the window is built from
    // them.
    Theme::setDark(true);
    Theme::current() = Theme::dark();
    m_window = new MainWindow(Options());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    // The window goes first, while the trace may still be open. Closing the trace here also covers
    // hintsGoToTheTrace() returning early on a failed check, which would leave the file open for
    // later tests.
    delete m_window;
    m_window = nullptr;
    Trace::close();
}

void TestMainWindow::startsOnTheWelcomePage()
{
    QCOMPARE(m_window->pages()->current(), m_window->welcomeController()->page());
    // Language 0 is Russian and 1 is English, as the rows of captionText_data() show. Tests that
    // expect English texts therefore switch to 1 first.
    QCOMPARE(m_window->context().language(), 0);
    QCOMPARE(m_window->pipeline()->version(), Detecting);
    QVERIFY(!m_window->currentDevice());
    QVERIFY(part<QTimer>(m_window, "DataTimer")->isActive());
    QVERIFY(part<QTimer>(m_window, "Timer1")->isActive());
    QVERIFY(!part<QTimer>(m_window, "CheckNameTimer")->isActive());
    QVERIFY(!part<QTimer>(m_window, "HideHint")->isActive());
    QVERIFY(!part<QAction>(m_window, "act_PageFuel")->isVisible());
    QVERIFY(!part<SpeedButton>(m_window, "btnFuel")->isVisible());
    QCOMPARE(part<QLabel>(m_window, "PathLabel")->text(), Process::dataFolder());
}

void TestMainWindow::hintIgnoresTheSameText()
{
    m_window->context().showHint(HintKind::Success, "saved");
    HintPanel *first = m_window->statusStrip()->hintPanel();
    QTest::qWait(300);
    // The hint timer runs for 3000 ms, so about 2700 ms remain after the wait. A restart by the
    // second call would put it back near 3000 and fail the comparison below.
    const int remaining = part<QTimer>(m_window, "HideHint")->remainingTime();
    m_window->context().showHint(HintKind::Success, "saved");
    QCOMPARE(m_window->statusStrip()->hintPanel(), first);
    QVERIFY(part<QTimer>(m_window, "HideHint")->remainingTime() <= remaining); // not restarted
}

void TestMainWindow::hintReplacedByAnotherText()
{
    m_window->context().showHint(HintKind::Success, "first");
    // QPointer turns null when the panel is destroyed. No event loop runs before the check, so the
    // old panel must be deleted inside the second showHint() call; a deferred deletion would fail
    // here.
    QPointer<HintPanel> first = m_window->statusStrip()->hintPanel();
    m_window->context().showHint(HintKind::Alarm, "second");
    QVERIFY(first.isNull());
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), QStringLiteral("second"));
    QCOMPARE(m_window->statusStrip()->hintPanel()->palette().color(QPalette::Window),
             QColor(ElementRed));
    QVERIFY(part<QTimer>(m_window, "HideHint")->isActive());
}

void TestMainWindow::hintHidesAfterThreeSeconds()
{
    m_window->context().showHint(HintKind::Notice, "notice");
    QCOMPARE(part<QTimer>(m_window, "HideHint")->interval(), 3000);
    // Allows one second beyond the 3000 ms interval for the event loop to deliver the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->statusStrip()->hintPanel() == nullptr, 4000);
    QVERIFY(!part<QTimer>(m_window, "HideHint")->isActive());
}

void TestMainWindow::hintDoesNotBlock()
{
    // The slide runs on the event loop: the call returns at once with the panel at the right
    // edge, and the panel reaches its resting place later.
    m_window->context().showHint(HintKind::Success, "sliding in");
    HintPanel *panel = m_window->statusStrip()->hintPanel();
    QVERIFY(panel->isSliding());
    QVERIFY(panel->x() >= m_window->width() - 1);
    QCOMPARE(panel->height(), 48);
    // The panel is 48 high and starts 96 above the bottom edge, which leaves another 48 pixels
    // free below it. In a window 640 high it covers rows 544 to 591.
    QCOMPARE(panel->y(), m_window->height() - 96);
    QTRY_COMPARE_WITH_TIMEOUT(panel->x(), panel->restingLeft(), 2000);
    QCOMPARE(panel->x() + panel->width(), m_window->width());
}

void TestMainWindow::plotNeverCoversThePage()
{
    // A window filling the screen leaves no room beside it: the plot opens in the page, and
    // leaves it for a window of its own when asked.
    m_window->setGeometry(m_window->screen()->availableGeometry());
    // The value is routed before its plot is asked for, and the plot is then expected to list it
    // by the same name.
    m_window->services()->routeValue(QStringLiteral("_Speed"), Variant(40), QString(),
                                     ElementGreen);
    m_window->services()->togglePlot(QStringLiteral("_Speed"));
    ValuePlot *plot = m_window->plotDock()->plot();
    QVERIFY(plot);
    QVERIFY(plot->isDocked());
    QVERIFY(!plot->isWindow());
    QVERIFY(m_window->monitorPage()->isAncestorOf(plot));
    // isVisibleTo() asks whether the plot would show if the page did. Plain isVisible() would also
    // depend on the page being the one on show.
    QVERIFY(plot->isVisibleTo(m_window->monitorPage()));
    QVERIFY(plot->values().contains(QStringLiteral("_Speed")));
    // Emits the plot's own signal in place of a user's request; the checks that follow need the
    // handler to move the plot at once.
    Q_EMIT plot->dockRequested(false);
    QVERIFY(plot->isWindow());
    QVERIFY(!plot->isDocked());
    QVERIFY(!m_window->monitorPage()->isAncestorOf(plot));
    QTRY_VERIFY(plot->isVisible());
}

// The 300 by 48 panel rests against the right edge of an 800 by 640 window, so it takes columns
// 500 to 799. The places are tried in turn: low at 544, under the title bar at 40, then the middle
// at 296. The editor at rows 550 to 572 blocks the first, the button at rows 50 to 73 the second.
// An editor at columns 10 to 109 blocks nothing, and when every place is taken the low one is used
// after all.
void TestMainWindow::hintRestsWhereItHidesNothing_data()
{
    QTest::addColumn<QList<QRect>>("busy");
    QTest::addColumn<int>("top");
    const QRect bottomEditor(600, 550, 150, 23);
    const QRect checkButton(700, 50, 80, 24);
    QTest::newRow("nothing in use: low") << QList<QRect>{} << 640 - 96;
    QTest::newRow("an editor at the left") << QList<QRect>{{10, 550, 100, 23}} << 640 - 96;
    QTest::newRow("an editor low at the right: under the title bar")
        << QList<QRect>{bottomEditor} << 40;
    QTest::newRow("and a button under the title bar: the middle")
        << QList<QRect>{bottomEditor, checkButton} << (640 - 48) / 2;
    QTest::newRow("the whole right side: low") << QList<QRect>{{500, 0, 300, 640}} << 640 - 96;
}

void TestMainWindow::hintRestsWhereItHidesNothing()
{
    QFETCH(QList<QRect>, busy);
    // restingTop() is a static calculation on sizes and rectangles, so no hint has to be shown.
    // QTEST compares its result with the row's "top" column.
    QTEST(HintPanel::restingTop(QSize(300, 48), QSize(800, 640), busy), "top");
}

void TestMainWindow::hintsGoToTheTrace()
{
    const QString path = m_dir.filePath("trace.jsonl");
    QVERIFY(Trace::open(path));
    m_window->context().showHint(HintKind::Success, "Готово");
    m_window->context().showHint(HintKind::Success, "Готово");
    // Closed before reading, so that the file is complete.
    Trace::close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stream opens with its start; the same hint twice is traced once.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QJsonObject start = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(start.value("t").toString(), QStringLiteral("start"));
    QVERIFY(QDateTime::fromString(start.value("time").toString(), Qt::ISODateWithMs).isValid());
    const QJsonObject hint = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(hint.value("t").toString(), QStringLiteral("hint"));
    // The trace holds the kind as a number, and Success is 1; reordering HintKind would change
    // what is written.
    QCOMPARE(hint.value("kind").toInt(), 1);
    QCOMPARE(hint.value("text").toString(), QStringLiteral("Готово"));
}

void TestMainWindow::captionText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("English") << 1 << "Configurator [230809]";
    QTest::newRow("Russian") << 0 << "Конфигуратор [230809]";
}

void TestMainWindow::captionText()
{
    QFETCH(int, language);
    QFETCH(QString, caption);
    m_window->setLanguage(language);
    // The system's title and the window's own caption bar are separate texts, and a language
    // switch has to change both.
    QCOMPARE(m_window->windowTitle(), caption);
    QCOMPARE(part<QLabel>(m_window, "CaptionLabel")->text(), caption);
}

void TestMainWindow::pageRefusals_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("hint");
    QTest::newRow("monitoring") << "info"
                                << "Device not connected, check connection";
    QTest::newRow("settings") << "settings"
                              << "Device not connected, settings not available";
}

// Starts from the log page, which opens without a device. A refused page must leave the log on
// show and tell why in a silver hint, not the red one of an alarm.
void TestMainWindow::pageRefusals()
{
    QFETCH(QString, page);
    QFETCH(QString, hint);
    m_window->setLanguage(1);
    m_window->pages()->show(PageSwitcher::Page::Log);
    if (page == u"info")
        m_window->pages()->show(PageSwitcher::Page::Monitor);
    else
        m_window->pages()->show(PageSwitcher::Page::Settings);
    QCOMPARE(m_window->pages()->current(), m_window->logPage());
    QVERIFY(m_window->statusStrip()->hintPanel());
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), hint);
    QCOMPARE(m_window->statusStrip()->hintPanel()->palette().color(QPalette::Window),
             QColor(ElementSilver));
}

// The button names the theme it would switch to, not the one in use: LIGHT while dark. The second
// toggle proves that the colours come back exactly, and leaves the global theme dark.
void TestMainWindow::themeToggle()
{
    QCOMPARE(part<QToolButton>(m_window, "ButtonFon")->text(), QStringLiteral("LIGHT"));
    m_window->toggleTheme();
    QCOMPARE(part<QToolButton>(m_window, "ButtonFon")->text(), QStringLiteral("DARK"));
    QVERIFY(!Theme::isDark());
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(155, 160, 165));
    QCOMPARE(part(m_window, "CaptionPanel")->palette().color(QPalette::Window),
             QColor(195, 200, 205));
    m_window->toggleTheme();
    QCOMPARE(part<QToolButton>(m_window, "ButtonFon")->text(), QStringLiteral("LIGHT"));
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(22, 31, 40));
    QCOMPARE(part(m_window, "CaptionPanel")->palette().color(QPalette::Window), QColor(35, 45, 57));
}

// Drag points are absolute, and the width follows from the distance to the press point, not from
// the previous move. 100 pixels to the right make 1000 into 900; 400 would make 600, but the
// minimum width of 800 stops it. The right edge stays put throughout, so the left edge halts at
// 300 instead of pushing the window along.
void TestMainWindow::leftBorderDrag()
{
    m_window->setGeometry(100, 100, 1000, 700);
    const int right = m_window->geometry().right();
    const QPoint press(100, 300);
    m_window->frame()->startDrag(WindowFrame::Drag::Left, press);
    m_window->frame()->moveDrag(press + QPoint(100, 0));
    QCOMPARE(m_window->width(), 900);
    QCOMPARE(m_window->geometry().right(), right);
    m_window->frame()->moveDrag(press + QPoint(400, 0)); // would leave 600 pixels
    QCOMPARE(m_window->width(), 800);
    QCOMPARE(m_window->geometry().right(), right);
    m_window->frame()->endDrag();
    m_window->frame()->moveDrag(press + QPoint(200, 0)); // no drag any more
    QCOMPARE(m_window->width(), 800);
}

// Each startDrag() takes over from the drag before it, without an endDrag() between.
void TestMainWindow::rightAndBottomDrag()
{
    m_window->setGeometry(100, 100, 1000, 700);
    m_window->frame()->startDrag(WindowFrame::Drag::Right, QPoint(1100, 300));
    m_window->frame()->moveDrag(QPoint(1150, 300));
    QCOMPARE(m_window->width(), 1050);
    m_window->frame()->startDrag(WindowFrame::Drag::Bottom, QPoint(500, 800));
    // From 800 up to 600 is 200 pixels less, which would leave a height of 500.
    m_window->frame()->moveDrag(QPoint(500, 600));
    QCOMPARE(m_window->height(), 640); // the minimum height stops it
    m_window->frame()->startDrag(WindowFrame::Drag::Caption, QPoint(500, 110));
    m_window->frame()->moveDrag(QPoint(530, 90));
    // The caption drag moves the window by the same distance as the pointer, 30 right and 20 up,
    // so 100, 100 becomes 130, 80.
    QCOMPARE(m_window->pos(), QPoint(130, 80));
}

void TestMainWindow::maximiseByDoubleClick()
{
    QTest::mouseDClick(part(m_window, "CaptionPanel"), Qt::LeftButton);
    // The window system may apply the new state later, so it is awaited; the second double click
    // must not come before the window is maximised.
    QTRY_VERIFY(m_window->isMaximized());
    QTest::mouseDClick(part(m_window, "CaptionPanel"), Qt::LeftButton);
    QTRY_VERIFY(!m_window->isMaximized());
}

void TestMainWindow::hoverShowsHint()
{
    m_window->setLanguage(1);
    SpeedButton *button = part<SpeedButton>(m_window, "btnInfo"); // its page is not on show
    // Called directly in place of a real pointer, whose position on the test machine would make
    // the result uncertain. The caption appears with a smaller icon, and rest() must undo both.
    button->showHint();
    QCOMPARE(button->text(), QStringLiteral("Monitoring"));
    QCOMPARE(button->iconSize(), QSize(16, 16));
    button->rest();
    QCOMPARE(button->text(), QString());
    QCOMPARE(button->iconSize(), QSize(24, 24));
    // Every page button tells its page and its key, on show or not.
    QCOMPARE(button->toolTip(), Form::plainToolTip(QStringLiteral("Monitoring (Ctrl+2)")));
    QCOMPARE(part<SpeedButton>(m_window, "btnWellcome")->toolTip(),
             Form::plainToolTip(QStringLiteral("Welcome (Ctrl+1)")));
}

// LangLabel serves two purposes: while a task runs it is the progress bar across PanelBTop,
// otherwise a 40 pixel mark at the button of the chosen language. With 3 of 4 done on a panel 1000
// wide it would measure 750.
void TestMainWindow::languageIndicator()
{
    m_window->statusStrip()->showProgress(3, 4);
    QVERIFY(part(m_window, "ProgressPanel")->isVisible());
    QCOMPARE(part<QLabel>(m_window, "PercentLabel")->text(), QStringLiteral("75%"));
    QCOMPARE(part<QLabel>(m_window, "LangLabel")->width(),
             part(m_window, "PanelBTop")->width() * 3 / 4);
    // A language switch leaves a task's progress on show; its end marks the language again.
    m_window->setLanguage(1);
    QVERIFY(part(m_window, "ProgressPanel")->isVisible());
    QCOMPARE(part<QLabel>(m_window, "LangLabel")->width(),
             part(m_window, "PanelBTop")->width() * 3 / 4);
    // A total of zero ends the progress rather than giving a percentage.
    m_window->statusStrip()->showProgress(0, 0);
    QVERIFY(!part(m_window, "ProgressPanel")->isVisible());
    QCOMPARE(part<QLabel>(m_window, "LangLabel")->x(),
             part<QToolButton>(m_window, "ButtonEN")->x());
    QCOMPARE(part<QLabel>(m_window, "LangLabel")->width(), 40);
}

void TestMainWindow::actionCaptionsAndHints()
{
    m_window->setLanguage(0);
    QCOMPARE(part<QAction>(m_window, "act_PageInfo")->toolTip(), QStringLiteral("Мониторинг"));
    QCOMPARE(part<QAction>(m_window, "act_PageInfo")->text(),
             QString()); // Tag -1 keeps its caption
    QCOMPARE(m_window->settingsPage()->readAction()->toolTip(), QStringLiteral("Обновить"));
    QCOMPARE(m_window->settingsPage()->readAction()->text(),
             QString()); // "|Обновить": empty caption
    // A text set by hand shows that the switch leaves this caption alone, which the empty text
    // above could not tell from one being cleared.
    part<QAction>(m_window, "act_PageInfo")->setText("kept");
    m_window->setLanguage(1);
    QCOMPARE(part<QAction>(m_window, "act_PageInfo")->text(), QStringLiteral("kept"));
    QCOMPARE(m_window->findChild<QLabel *>("Label_NoDevice")->text(),
             QStringLiteral("Device not found"));
    // The monitoring page's sections and items speak the language too.
    auto *altitude =
        static_cast<DisplayItem *>(m_window->services()->findElement(m_window, "_Altitude"));
    auto *io = static_cast<Section *>(m_window->services()->findElement(m_window, "_InputOutput"));
    m_window->setLanguage(0);
    QCOMPARE(altitude->units(), QStringLiteral("м"));
    // The caption holds several parts divided by bars; only the first, the title, is compared.
    QCOMPARE(io->caption().section(u'|', 0, 0), QStringLiteral("ВХОДЫ и ВЫХОДЫ"));
}

// The three calls build on one window in order. The good answer comes first, since the check that
// no hint is shown would fail after either of the others. The later hints have different texts, so
// the second replaces the first.
void TestMainWindow::infoExternal()
{
    m_window->welcomeController()->showExternalInfo(200, "<info/>");
    QVERIFY(!m_window->statusStrip()->hintPanel());
    m_window->welcomeController()->showExternalInfo(
        202, "device"); // an answer that is no <info> document
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             translate(m_window->context().language(), "mes_updatestructure"));
    m_window->welcomeController()->showExternalInfo(2, "Не удалось получить обновления и новости");
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Не удалось получить обновления и новости"));
}

void TestMainWindow::activityBar()
{
    auto *strip = part<ActivityStrip>(m_window, "BorderB");
    QVERIFY(strip->mark().isEmpty());
    // Data is put straight into the pipeline's state, with no port involved. The strip has to
    // notice the new chunk by itself, hence the wait for its mark.
    m_window->pipeline()->state().buffer.write("abc", 3);
    QElapsedTimer sinceArrival;
    // Started before the chunk takes its timestamp, so the measured time is never shorter than the
    // quiet time and gives a sound upper limit. After 100 ms the mark may stand at 143 at most: 93
    // plus 50.
    sinceArrival.start();
    m_window->pipeline()->state().rawChunks.append({timestampNow(), 0, 3, 1});
    QTRY_COMPARE(strip->mark().height(), 6);
    // A pixel for every two milliseconds of quiet.
    QVERIFY(strip->mark().x() >= 92 && strip->mark().x() <= 93 + sinceArrival.elapsed() / 2);
    QCOMPARE(strip->markColor(), QColor(128, 128, 128));
    const QImage shot = strip->grab().toImage();
    QCOMPARE(shot.pixelColor(strip->mark().x() + 1, 1), QColor(128, 128, 128));
    // Ten pixels on, the background shows again, so the mark is narrower than that.
    QCOMPARE(shot.pixelColor(strip->mark().x() + 10, 1), strip->palette().color(QPalette::Window));
    // 50 pixels stand for about 100 ms without data.
    QTRY_VERIFY(strip->mark().x() >= 92 + 50); // it runs along while the line is quiet
}

void TestMainWindow::keysReachThePageOnShow()
{
    m_window->activateWindow();
    // Shortcuts work only in the active window, so the keys must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    LogPage *log = m_window->logPage();
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_4));
    QCOMPARE(m_window->pages()->current(), log);
    QVERIFY(log->following());
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_P));
    QVERIFY(!log->following());
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_P));
    QVERIFY(log->following());
    QTest::keySequence(m_window, QKeySequence::Find);
    QVERIFY(part<QLineEdit>(log, "LogFind")->hasFocus());

    // On another page the log's keys do nothing.
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_1));
    QCOMPARE(m_window->pages()->current(), m_window->welcomeController()->page());
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_P));
    // Following was on when the log was left. Had the key reached the hidden page, it would be off
    // now.
    QVERIFY(log->following());
    // The monitoring page without a device refuses, as its button does.
    QTest::keySequence(m_window, QKeySequence(Qt::CTRL | Qt::Key_2));
    QCOMPARE(m_window->pages()->current(), m_window->welcomeController()->page());
    QCOMPARE(m_window->statusStrip()->lastHint(),
             translate(m_window->context().language(), "mes_infonodevice"));
}

void TestMainWindow::qtSpeaksTheLanguage()
{
    m_window->setLanguage(0);
    QCOMPARE(QLocale().language(), QLocale::Russian);
    // This text belongs to Qt itself, so it turns Russian only if the switch also loads Qt's own
    // translation. Going back to English must take that translation out again, which is why
    // Russian is tested first.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    m_window->setLanguage(1);
    QCOMPARE(QLocale().language(), QLocale::English);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
