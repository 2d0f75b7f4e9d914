/*
 * Tests the log page on its own, without the main window, on a receive pipeline and a device list
 * built anew for each test. Bytes pushed into the pipeline become rows; where a test changes the
 * pipeline's state directly and the list or a label must show it, it emits logChanged itself. New
 * traffic reaches the widgets from the event loop, so tests wait for it, while resuming, showing,
 * clearing or filtering must update the list before the call returns. Widgets are looked up by
 * object name, so these names are part of what the tests rely on.
 */
#include "link/DeviceList.h"
#include "log/LogModel.h"
#include "log/LogPage.h"
#include "log/LogRows.h"
#include "log/PacketView.h"
#include "log/TerminalHistory.h"
#include "protocol/ReceivePipeline.h"
#include "support/FakePorts.h"
#include "support/FullDisk.h"
#include "support/PtyPair.h"
#include "support/RecordingDecoderHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestLogPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void proposedNameKeepsItsTime_data();
    void proposedNameKeepsItsTime();
    void rowTexts_data();
    void rowTexts();
    void sentRows();
    void pauseKeepsCounting();
    void hiddenPageCatchesUpWhenShown();
    void clickPausesAndDoubleClickCopies();
    void counterGrouping();
    void saveFormat();
    void saveToUnwritablePath();
    void sendAndModemNeedADevice();
    void clearEmptiesTheLog();
    void followsOnlyAtTheEnd();
    void findAndFilter();
    void copiesSelectedRows();
    void selectedPacketIsDecoded();
    void binaryFieldsAreMarked();
    void terminalEnterSendsAndRecalls();
    void terminalHistoryIsKept();
    void terminalHeightLimits_data();
    void terminalHeightLimits();

private:
    void receive(const QByteArray &chunk);
    // Gives the pipeline's own state, not a copy, so a test can change what the page will read.
    ReceiveState &state() { return m_pipeline->state(); }
    // Counts the rows the list offers after filtering, which can be fewer than the records held in
    // the state.
    int rows() const { return m_list->model()->rowCount(); }
    QString text(const char *label) const
    {
        // The page must have a label of this name, since the pointer found is used straight away.
        return m_page->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
    QTemporaryDir m_dir;
    RecordingDecoderHost m_host;
    // The order of these members matters: the pipeline refers to the host, and the page to the
    // pipeline and the device list, so each is declared after what it uses and destroyed before
    // it.
    std::unique_ptr<ReceivePipeline> m_pipeline;
    std::unique_ptr<DeviceList> m_devices;
    std::unique_ptr<LogPage> m_page;
    // This and the terminal below belong to the page. They are looked up again in init and must
    // not be used once cleanup has deleted the page.
    QTableView *m_list = nullptr;
    QPlainTextEdit *m_terminal = nullptr;
};

void TestLogPage::initTestCase()
{
    // The commas in "2,500,000" come from this locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestLogPage::init()
{
    m_pipeline = std::make_unique<ReceivePipeline>(m_host);
    m_devices = std::make_unique<DeviceList>();
    m_page = std::make_unique<LogPage>(*m_pipeline, *m_devices);
    // 1 selects the English texts compared below; 0 selects Russian.
    m_page->setLanguage(1);
    m_page->show();
    m_list = m_page->findChild<QTableView *>(QStringLiteral("InListView"));
    m_terminal = m_page->findChild<QPlainTextEdit *>(QStringLiteral("SendMemo"));
}

void TestLogPage::cleanup()
{
    // The page goes first because it was built on references to the other two.
    m_page.reset();
    m_devices.reset();
    m_pipeline.reset();
}

void TestLogPage::receive(const QByteArray &chunk)
{
    // In these tests each call makes one record, and so one row while no filter is on.
    m_pipeline->receive(nullptr, chunk);
}

void TestLogPage::rowTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("use");
    QTest::addColumn<bool>("showEnter");
    QTest::addColumn<QString>("text");
    // AB, a line break and C. Here only the list can show the break as ¶; the terminal copy and
    // the file both drop it, whatever showEnter says.
    const QByteArray chunk = QByteArray::fromHex("41420D0A43");
    const int list = int(LogRows::Use::List);
    QTest::newRow("text") << chunk << false << list << false << "AB\r\nC";
    QTest::newRow("text, line break shown") << chunk << false << list << true << "AB¶C";
    QTest::newRow("hex") << chunk << true << list << false << "41 42 0D 0A 43 ";
    QTest::newRow("only the first break")
        << QByteArray("A\r\nB\r\n") << false << list << true << "A¶B\r\n";
    // One byte gives one character, E9 being é in Latin-1.
    QTest::newRow("byte E9") << QByteArray("\xE9") << false << list << false << "é";
    QTest::newRow("terminal copy, sent as it reads")
        << chunk << false << int(LogRows::Use::Terminal) << false << "ABC";
    QTest::newRow("file") << chunk << false << int(LogRows::Use::File) << true << "ABC";
}

void TestLogPage::rowTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hex);
    QFETCH(int, use);
    QFETCH(bool, showEnter);
    QFETCH(QString, text);
    TrafficBuffer buffer;
    // The packet below starts at offset 2, behind these two bytes, so text taken from the start of
    // the buffer would fail the comparison.
    buffer.write("xx", 2);
    buffer.write(bytes);
    const Packet packet{0, 2, bytes.size(), Packet::Received};
    QCOMPARE(LogRows::dataText(buffer, packet, {hex, showEnter, 1}, LogRows::Use(use)), text);
}

void TestLogPage::sentRows()
{
    const Packet sent{toTimestamp(QDateTime(QDate(2023, 8, 9), QTime(14, 5, 33, 120))), 0, 3,
                      Packet::Sent};
    // Every row tells its time; a sent one says where it went.
    QCOMPARE(LogRows::timeText(sent), QStringLiteral("14:05:33.120 →"));
    // The file spells the direction out where the list has an arrow.
    QCOMPARE(LogRows::timeText(sent, LogRows::Use::File),
             QStringLiteral("14:05:33.120 PC > DEVICE"));
    Packet received = sent;
    received.state = Packet::Received;
    QCOMPARE(LogRows::timeText(received), QStringLiteral("14:05:33.120"));

    receive("abc");
    // An empty sent packet placed behind the three bytes of "abc". It bypasses the pipeline's
    // methods, so the signal has to be emitted by hand.
    state().rawChunks.append({timestampNow(), 3, 0, Packet::Sent});
    Q_EMIT m_pipeline->logChanged();
    QTRY_COMPARE(rows(), 2);
    QCOMPARE(m_list->model()->index(1, 0).data(LogModel::ColorRole).value<QColor>(),
             QColor(176, 176, 0));
    QCOMPARE(m_list->model()->index(0, 0).data(LogModel::ColorRole).value<QColor>(),
             QColor(128, 128, 128));
}

void TestLogPage::pauseKeepsCounting()
{
    receive("one");
    QTRY_COMPARE(rows(), 1);
    m_page->setFollowing(false);
    QVERIFY(m_page->findChild<QToolButton *>(QStringLiteral("btnPause"))->isChecked());
    receive("two");
    receive("three");
    // The counter reaching 3 + 3 + 5 = 11 shows that the refresh has run. Only then does the
    // unchanged row count prove that the pause held the two new rows back.
    QTRY_COMPARE(text("InByteCountLabel"), QStringLiteral("Received: 11"));
    QCOMPARE(rows(), 1);
    m_page->setFollowing(true);
    QVERIFY(m_page->findChild<QToolButton *>(QStringLiteral("btnPlay"))->isChecked());
    // Resuming brings both rows in at once and moves to the last, so nothing waits here.
    QCOMPARE(rows(), 3);
    QCOMPARE(m_list->currentIndex().row(), 2);
}

void TestLogPage::hiddenPageCatchesUpWhenShown()
{
    m_page->hide();
    receive("one");
    receive("two");
    m_page->show();
    // There is no wait after show, so the page must have caught up by the time it returns: two
    // rows, the last one current, and 3 + 3 = 6 bytes.
    QCOMPARE(rows(), 2);
    QCOMPARE(m_list->currentIndex().row(), 1);
    QCOMPARE(text("InByteCountLabel"), QStringLiteral("Received: 6"));
}

void TestLogPage::clickPausesAndDoubleClickCopies()
{
    receive(">DN=1\r\n");
    QTRY_COMPARE(rows(), 1);
    // The signal is emitted directly in place of a mouse click; one click on a row is enough to
    // stop following.
    Q_EMIT m_list->clicked(m_list->model()->index(0, 0));
    QVERIFY(!m_page->following());
    m_list->setCurrentIndex(m_list->model()->index(0, 0));
    m_page->takeSelectedRecord();
    QCOMPARE(m_terminal->toPlainText(), QStringLiteral(">DN=1"));
    // Taking a record with no current row empties the terminal.
    m_list->setCurrentIndex(QModelIndex());
    m_page->takeSelectedRecord();
    QVERIFY(m_terminal->toPlainText().isEmpty());
}

void TestLogPage::counterGrouping()
{
    QCOMPARE(text("InByteCountLabel"), QStringLiteral("Received: 0")); // from the start
    // Setting the count spares the test from receiving 2.5 million bytes; the signal makes the
    // page read it.
    state().bytesReceived = 2500000;
    Q_EMIT m_pipeline->logChanged();
    QTRY_COMPARE(text("InByteCountLabel"), QStringLiteral("Received: 2,500,000"));
    QCOMPARE(text("OutByteCountLabel"), QStringLiteral("Sent: 0"));
}

void TestLogPage::saveFormat()
{
    m_page->setHexMode(false);
    receive(">TW=1;2\r\n");
    receive("x\xE9");
    const QString path = m_dir.filePath("traffic.log");
    QString error;
    QVERIFY(m_page->saveTo(path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const QList<QByteArray> lines = content.split('\n');
    // Two lines, each ended by a carriage return and a line feed, split into three parts, the last
    // one empty.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("\t>TW=1;2\r"));
    QVERIFY(lines[1].endsWith("\tx\xE9\r")); // the device's byte is kept as it came
    QCOMPARE(lines[0].indexOf('\t'), 12);
    state().noteSent(">I 0\r\n"); // a sent row carries its time too
    // The save reads the pipeline's state and not the list, so it needs no logChanged after
    // noteSent. It also replaces the earlier file: were it appended, the third line would be the
    // first record again.
    QVERIFY(m_page->saveTo(path, &error));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> again = saved.readAll().split('\n');
    QVERIFY(again[2].contains(" PC > DEVICE\t>I 0"));
    // The time takes 12 characters and has no space in it, so the first space stands right behind
    // it.
    QCOMPARE(again[2].indexOf(' '), 12);
}

void TestLogPage::saveToUnwritablePath()
{
    receive("abc");
    QString error;
    // Missing folders are not created: the save fails with a message and the record stays in the
    // log.
    const QString path = m_dir.filePath("no/such/folder/traffic.log");
    QVERIFY(!m_page->saveTo(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(state().rawChunks.size(), 1);

    // A full disk: the log saved before stays as it was, and the system says why.
    FullDisk disk;
    REQUIRE_FULL_DISK(disk);
    // The old log is in place before the save is tried. A save that emptied the file before
    // writing would lose it here, as there is no room for the new one.
    const QString old = disk.holding(QStringLiteral("traffic.log"), "the log of last week");
    QVERIFY(!m_page->saveTo(old, &error));
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QCOMPARE(FullDisk::contents(old), QByteArray("the log of last week"));
}

void TestLogPage::sendAndModemNeedADevice()
{
    // The spy has to be connected before the send, or the hint would go uncounted.
    QSignalSpy hints(m_page.get(), &LogPage::hint);
    m_terminal->setPlainText(">I 0");
    m_page->sendTerminalText();
    QCOMPARE(hints.size(), 1);                                   // it says so
    QCOMPARE(m_terminal->toPlainText(), QStringLiteral(">I 0")); // and keeps the text
    // Without a device the toggle must not take effect, neither in the page's setting nor on the
    // button.
    m_page->toggleModemOutput();
    QCOMPARE(state().bytesSent, qint64(0));
    QVERIFY(!m_page->showsLineEnds());
    QVERIFY(!m_page->findChild<QToolButton *>(QStringLiteral("btnShowEnter"))->isChecked());
}

void TestLogPage::clearEmptiesTheLog()
{
    receive("abc");
    m_page->setFollowing(false);
    m_page->clear();
    // Clearing also ends the pause set above, and the list and the labels are up to date without a
    // wait.
    QVERIFY(m_page->following());
    QCOMPARE(rows(), 0);
    QCOMPARE(state().bytesReceived, qint64(0));
    QCOMPARE(state().detectionStart, 0);
    QCOMPARE(state().buffer.size(), qint64(3)); // the bytes stay
    QCOMPARE(text("InByteCountLabel"), QStringLiteral("Received: 0"));
}

void TestLogPage::followsOnlyAtTheEnd()
{
    // Enough records to give the scroll bar a range to move in.
    for (int i = 0; i < 200; ++i)
        receive(QByteArray(">N=") + QByteArray::number(i) + "\r\n");
    QTRY_COMPARE(rows(), 200);
    QScrollBar *bar = m_list->verticalScrollBar();
    // The bar must have reached its end first, or setting it to 0 might not count as scrolling up.
    QTRY_COMPARE(bar->value(), bar->maximum());
    bar->setValue(0); // the user scrolls up: the list holds still
    QVERIFY(!m_page->following());
    // This text is kept to tell when the next record has been handled, since neither the position
    // of the bar nor the current row is to change.
    const QString counted = text("InByteCountLabel");
    receive(">N=200\r\n");
    QTRY_VERIFY(text("InByteCountLabel") != counted); // the list has caught up
    QCOMPARE(bar->value(), 0);
    m_list->clearSelection();
    bar->setValue(bar->maximum()); // back at the end: it follows again
    QVERIFY(m_page->following());
    receive(">N=201\r\n");
    // Records 0 to 201 have come in, so the last one is row 201.
    QTRY_COMPARE(m_list->currentIndex().row(), 201);
}

void TestLogPage::findAndFilter()
{
    for (const char *line : {">A=1\r\n", ">B=2\r\n", ">A=3\r\n"})
        receive(line);
    state().noteSent(">I 0\r\n");
    Q_EMIT m_pipeline->logChanged();
    QTRY_COMPARE(rows(), 4);
    auto *find = m_page->findChild<QLineEdit *>(QStringLiteral("LogFind"));
    // The search ignores case: "a=" finds ">A=1".
    find->setText("a=");
    // With no current row the search begins at the top, so the first hit is row 0. A hit also
    // stops following, or new records would move the list away from it.
    m_list->setCurrentIndex(QModelIndex());
    QVERIFY(m_page->findNext());
    QCOMPARE(m_list->currentIndex().row(), 0);
    QVERIFY(!m_page->following());
    // The search goes on behind the current row and passes over >B=2 to row 2; with true it runs
    // backwards, to row 0 again.
    QVERIFY(m_page->findNext());
    QCOMPARE(m_list->currentIndex().row(), 2);
    QVERIFY(m_page->findNext(true));
    QCOMPARE(m_list->currentIndex().row(), 0);
    QSignalSpy hints(m_page.get(), &LogPage::hint);
    find->setText("zzz");
    // A failed search returns false and gives one hint.
    QVERIFY(!m_page->findNext());
    QCOMPARE(hints.size(), 1);

    find->setText("a=");
    // The check box turns the search text into a filter, leaving >A=1 and >A=3, so row 1 of the
    // list is now the third record.
    m_page->findChild<QCheckBox *>(QStringLiteral("LogOnlyMatches"))->setChecked(true);
    QCOMPARE(rows(), 2);
    QCOMPARE(m_list->model()->index(1, 0).data(LogModel::DataRole).toString().trimmed(),
             QStringLiteral(">A=3"));
    // The search above stopped following, and a paused list would not take in the next record.
    m_page->setFollowing(true);
    receive(">A=4\r\n"); // later records are filtered as they come
    QTRY_COMPARE(rows(), 3);
    // The text filter is turned off first so that the direction is tested alone.
    m_page->findChild<QCheckBox *>(QStringLiteral("LogOnlyMatches"))->setChecked(false);
    auto *direction = m_page->findChild<QComboBox *>(QStringLiteral("LogDirection"));
    // The enum value serves as the index in the combo box, so the entries must stand in the order
    // of LogFilter's values.
    direction->setCurrentIndex(LogFilter::Sent);
    QCOMPARE(rows(), 1);
    QVERIFY(m_list->model()->index(0, 0).data(LogModel::TimeRole).toString().endsWith(u" →"));
    direction->setCurrentIndex(LogFilter::Both);
    // With both filters off, the four records from the start and >A=4 are all back.
    QCOMPARE(rows(), 5);
}

void TestLogPage::copiesSelectedRows()
{
    receive(">A=1\r\n");
    receive(">B=2\r\n");
    QTRY_COMPARE(rows(), 2);
    m_list->selectAll();
    // Rows are joined by a single line feed with none at the end. The records' own line breaks
    // must be gone, or the split would give more than two lines.
    const QStringList lines = m_page->selectedRowsText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral("\t>A=1")));
    QVERIFY(lines[1].endsWith(QStringLiteral("\t>B=2")));
}

void TestLogPage::selectedPacketIsDecoded()
{
    // One received packet selected: its meaning beside the list; none, or two: nothing.
    m_pipeline->setVersion(Generation1);
    receive(">GK=55.726895;37.607217\r\n");
    receive(">ZZ=1\r\n");
    QTRY_COMPARE(rows(), 2);
    PacketView *view = m_page->packetView();
    QVERIFY(!view->isVisible());
    m_list->selectRow(0);
    QVERIFY(view->isVisible());
    QCOMPARE(view->heading(), QStringLiteral("protocol 1 · type >GK"));
    const QStringList values = view->rows();
    // Each row of the view is a name, a label and a value, separated by tabs.
    QVERIFY2(values.contains("_Latitude\tLatitude\t55.726895"), qPrintable(values.join(u'|')));
    m_list->selectRow(1);
    // A type that is not recognised still gets a heading, but no values.
    QCOMPARE(view->heading(), QStringLiteral("protocol 1 · type >ZZ · not recognised"));
    QVERIFY(view->rows().isEmpty());
    m_list->selectAll();
    QVERIFY(!view->isVisible());
    m_page->setLanguage(0);
    m_list->selectRow(0);
    QVERIFY(view->heading().startsWith(QStringLiteral("протокол 1")));
}

void TestLogPage::binaryFieldsAreMarked()
{
    // A generation-2 power frame: the two voltages' bytes are marked in the digits and the
    // characters, and the chosen value's more strongly.
    PacketView view;
    view.showPacket(Generation2, QByteArray::fromHex("55AA0100030004003930AC0F7E7E"));
    auto *bytes = view.findChild<QPlainTextEdit *>(QStringLiteral("PacketBytes"));
    auto *values = view.findChild<QTreeWidget *>(QStringLiteral("PacketValues"));
    const auto marked = [bytes] {
        QStringList texts;
        // The marks are read in the order they are stored, and the checks below depend on that
        // order.
        for (const QTextEdit::ExtraSelection &mark : bytes->extraSelections())
            texts.append(mark.cursor.selectedText());
        return texts;
    };
    // Each byte has two marks, one in the digits and one in the characters: 39 with "9", 30 with
    // "0", and AC and 0F with a dot, as they have no printable character. The first voltage owns
    // marks 0 to 3, the second marks 4 to 7.
    QCOMPARE(marked(), (QStringList{"39", "9", "30", "0", "AC", ".", "0F", "."}));
    // The opacity of the background serves as the strength of a mark.
    const auto strength = [bytes](int mark) {
        return bytes->extraSelections().at(mark).format.background().color().alpha();
    };
    // Choosing the second value must make mark 4 stronger than mark 0. There are still 8 marks, so
    // only their look changes.
    values->topLevelItem(1)->setSelected(true);
    QVERIFY(strength(4) > strength(0));
    QCOMPARE(marked().size(), 8);
    // A text record has no byte marks.
    view.showPacket(Generation1, ">GS=8;7;150;17;284\r\n");
    QVERIFY(bytes->extraSelections().isEmpty());
}

void TestLogPage::terminalEnterSendsAndRecalls()
{
    PtyPair pty;
    FakePorts ports;
    // The page's device is the pseudo-terminal, so what the terminal sends can be read at its
    // other end.
    ports.plug(pty);
    m_devices->rescan(ports.enumerate()); // the one device present becomes current
    QTest::keyClicks(m_terminal, ">I 0");
    QTest::keyClick(m_terminal, Qt::Key_Return, Qt::ShiftModifier); // breaks the line
    QTest::keyClicks(m_terminal, ">I 1");
    QCOMPARE(m_terminal->toPlainText(), QStringLiteral(">I 0\n>I 1"));
    QTest::keyClick(m_terminal, Qt::Key_Return); // sends
    // The 11 bytes are 4 + 1 + 4 for the two lines and the break between them, plus 2. The inner
    // break goes out as a bare line feed, and the carriage return and line feed are added once, at
    // the end.
    QCOMPARE(pty.receive(11), QByteArray(">I 0\n>I 1\r\n"));
    QVERIFY(m_terminal->toPlainText().isEmpty());
    QTest::keyClicks(m_terminal, "draft");
    // Up recalls the two lines as one entry, and Down past the newest brings back the text that
    // had not been sent.
    QTest::keyClick(m_terminal, Qt::Key_Up);
    QCOMPARE(m_terminal->toPlainText(), QStringLiteral(">I 0\n>I 1"));
    QTest::keyClick(m_terminal, Qt::Key_Down);
    QCOMPARE(m_terminal->toPlainText(), QStringLiteral("draft"));
}

void TestLogPage::terminalHistoryIsKept()
{
    const QString path = m_dir.filePath("history.txt");
    {
        // With room for three, a, b, b, two lines, c goes like this: the second b repeats the last
        // entry and is skipped, and adding c pushes out a. The block ends before the file is read
        // again, so the next object starts from what this one stored.
        TerminalHistory history(path, 3);
        for (const char *line : {"a", "b", "b", "two\nlines", "c"})
            history.add(QString::fromLatin1(line));
        QCOMPARE(history.previous("draft"), QStringLiteral("c"));
        QCOMPARE(history.previous("draft"), QStringLiteral("two\nlines"));
        QCOMPARE(history.previous("draft"), QStringLiteral("b"));
        // Going back beyond the oldest entry repeats it and does not return to the draft.
        QCOMPARE(history.previous("draft"), QStringLiteral("b")); // the oldest kept
        QCOMPARE(history.next(), QStringLiteral("two\nlines"));
    }
    // The next run recalls what this one sent; "b" twice in a row was kept once, "a" fell out.
    const TerminalHistory again(path, 3);
    QCOMPARE(again.lines(), QStringList({"b", "two\nlines", "c"}));

    // A full disk costs the lines typed since, never those kept before.
    FullDisk disk;
    REQUIRE_FULL_DISK(disk);
    // The saved history is copied before the next call, so it is already there when the new entry
    // is tried.
    QFile::copy(path, disk.path(QStringLiteral("history.txt")));
    // Called for its effect on the disk; the path it returns is not needed.
    const QString full = disk.holding(QStringLiteral("unused"), QByteArray());
    Q_UNUSED(full)
    {
        TerminalHistory history(disk.path(QStringLiteral("history.txt")), 3);
        // This long entry must be missing afterwards, while the three older ones are read back in
        // order.
        history.add(QString(70000, u'x'));
    }
    QCOMPARE(TerminalHistory(disk.path(QStringLiteral("history.txt")), 3).lines(),
             QStringList({"b", "two\nlines", "c"}));
}

void TestLogPage::terminalHeightLimits_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    // The limits are inclusive, so each is tested together with its neighbour outside: 59 and 301
    // are refused, 60 and 300 accepted.
    QTest::newRow("59") << 59 << false;
    QTest::newRow("60") << 60 << true;
    QTest::newRow("300") << 300 << true;
    QTest::newRow("301") << 301 << false;
}

void TestLogPage::terminalHeightLimits()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    QCOMPARE(LogPage::terminalHeightAllowed(size), accepted);
    // The limits of the panel itself must agree with terminalHeightAllowed, so changing one
    // without the other fails here.
    QCOMPARE(size >= m_page->findChild<QWidget *>(QStringLiteral("SendPanel"))->minimumHeight() &&
                 size <= m_page->findChild<QWidget *>(QStringLiteral("SendPanel"))->maximumHeight(),
             accepted);
}

void TestLogPage::proposedNameKeepsItsTime_data()
{
    QTest::addColumn<QLocale>("locale");
    // These locales write dates and times differently, with dots, slashes or colons that must not
    // get into the name.
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom);
    QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestLogPage::proposedNameKeepsItsTime()
{
    // A file dialog replaces what follows the last dot with the suffix, and takes a slash for a
    // folder: the date and time stay whole, to the second.
    QFETCH(QLocale, locale);
    // A default-constructed QLocale is a copy of the current default. It is put back before the
    // checks, because a failing QVERIFY2 returns at once and would leave the other locale to later
    // tests.
    const QLocale before;
    QLocale::setDefault(locale);
    const QString name = m_page->proposedFileName();
    QLocale::setDefault(before);
    QVERIFY2(!name.contains(u'.') && !name.contains(u'/') && !name.contains(u':'),
             qPrintable(name));
    // Hours, minutes and seconds are joined by hyphens and followed by a space. The hour may have
    // one digit, as in American time.
    QVERIFY2(name.contains(QRegularExpression(QStringLiteral("\\d\\d?-\\d\\d-\\d\\d "))),
             qPrintable(name));
}

// Widgets and key events need a QApplication, which this macro sets up.
QTEST_MAIN(TestLogPage)
#include "tst_logpage.moc"
