/*
 * Tests the traffic log through the complete main window: bytes are pushed into its receive
 * pipeline without a port, and the list, the counters and the saved file are then checked. A new
 * window is built for each test and opened on the log page, while the temporary folder serves the
 * whole run. The list is refreshed from the event loop, so tests that read new rows wait for them,
 * except after SetFollow(true) and act_ClearExecute, which must update it at once.
 */
#include "core/Process.h"
#include "log/LogModel.h"
#include "log/LogRows.h"
#include "protocol/ReceivePipeline.h"
#include "shell/MainWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestDataLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowTexts_data();
    void rowTexts();
    void sentRows();
    void pauseKeepsCounting();
    void clickPausesAndDoubleClickCopies();
    void counterGrouping();
    void saveFormat();
    void saveToUnwritablePath();
    void sendAndModemNeedADevice();
    void clearEmptiesTheLog();

private:
    void Receive(const QByteArray &chunk);
    // Holds the data folder and the saved logs, and is removed from the disk together with this
    // object.
    QTemporaryDir m_dir;
    // Owned by the test: made in init and deleted in cleanup, so it is usable only between the
    // two.
    TMF *m_window = nullptr;
};

void TestDataLog::initTestCase()
{
    Process::InitDataFolder(m_dir.filePath("data"));
    // American English groups digits with commas, which the expected "2,500,000" depends on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDataLog::init()
{
    TOptions options;
    // Language 1 gives the English labels that the counter tests compare.
    options.Language = 1;
    options.NoScan = true;
    m_window = new TMF(options);
    m_window->show();
    m_window->act_PageLogExecute();
}

void TestDataLog::cleanup()
{
    delete m_window;
}

void TestDataLog::Receive(const QByteArray &chunk)
{
    // In these tests each call adds one row to the list.
    m_window->Pipeline()->receive(nullptr, chunk);
}

void TestDataLog::rowTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("use");
    QTest::addColumn<bool>("showEnter");
    QTest::addColumn<QString>("text");
    // These bytes are AB, a carriage return with a line feed, and C. The list keeps the break or
    // shows it as ¶, the terminal copy shows ¶ even with showEnter off, and the file drops it even
    // with showEnter on.
    const QByteArray chunk = QByteArray::fromHex("41420D0A43");
    const int list = int(LogRows::Use::List);
    QTest::newRow("text") << chunk << false << list << false << "AB\r\nC";
    QTest::newRow("text, line break shown") << chunk << false << list << true << "AB¶C";
    QTest::newRow("hex") << chunk << true << list << false << "41 42 0D 0A 43 ";
    QTest::newRow("only the first break")
        << QByteArray("A\r\nB\r\n") << false << list << true << "A¶B\r\n";
    QTest::newRow("byte E9") << QByteArray("\xE9") << false << list << false << "é";
    QTest::newRow("terminal copy")
        << chunk << false << int(LogRows::Use::Terminal) << false << "AB¶C";
    QTest::newRow("file") << chunk << false << int(LogRows::Use::File) << true << "ABC";
}

void TestDataLog::rowTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hex);
    QFETCH(int, use);
    QFETCH(bool, showEnter);
    QFETCH(QString, text);
    TMemoryStreamEx buffer;
    // Two bytes in front make the packet start at offset 2, so a reader that ignored the offset
    // would return the wrong text.
    buffer.Write("xx", 2);
    buffer.Write(bytes);
    const TPacket packet{0, 2, bytes.size(), TPacket::Received};
    QCOMPARE(LogRows::DataText(buffer, packet, hex, LogRows::Use(use), showEnter), text);
}

void TestDataLog::sentRows()
{
    const TPacket sent{ToDateTime(QDateTime(QDate(2023, 8, 9), QTime(14, 5, 33, 120))), 0, 3,
                       TPacket::Sent};
    QCOMPARE(LogRows::TimeText(sent), QStringLiteral("PC > DEVICE"));
    // Only the state differs from the sent packet, so it alone decides between the fixed words and
    // the time.
    TPacket received = sent;
    received.State = TPacket::Received;
    QCOMPARE(LogRows::TimeText(received), QStringLiteral("14:05:33.120"));

    Receive("abc");
    // With no device to send through, the sent packet is appended by hand: it starts at 3, behind
    // "abc", and is empty. LogChange then tells the window.
    m_window->Receive().RawChunks.append({DateTimeNow(), 3, 0, TPacket::Sent});
    m_window->LogChange();
    QTRY_COMPARE(m_window->LogModel->rowCount(), 2);
    QCOMPARE(m_window->LogModel->index(1).data(TLogModel::ColorRole).value<QColor>(),
             QColor(176, 176, 0));
    QCOMPARE(m_window->LogModel->index(0).data(TLogModel::ColorRole).value<QColor>(),
             QColor(128, 128, 128));
}

void TestDataLog::pauseKeepsCounting()
{
    Receive("one");
    QTRY_COMPARE(m_window->LogModel->rowCount(), 1);
    m_window->SetFollow(false);
    QVERIFY(m_window->btnPause->isChecked());
    Receive("two");
    Receive("three");
    // A pending refresh gets its chance to run here, so the unchanged row count means that the
    // pause held it back. The counter still goes on: 3 + 3 + 5 = 11.
    QCoreApplication::processEvents();
    QCOMPARE(m_window->LogModel->rowCount(), 1);
    QCOMPARE(m_window->InByteCountLabel->text(), QStringLiteral("Received: 11"));
    m_window->SetFollow(true);
    QVERIFY(m_window->btnPlay->isChecked());
    // No wait is allowed here: resuming must bring in both held rows itself and move to the last
    // one, row 2.
    QCOMPARE(m_window->LogModel->rowCount(), 3);
    QCOMPARE(m_window->InListView->currentIndex().row(), 2);
}

void TestDataLog::clickPausesAndDoubleClickCopies()
{
    Receive(">DN=1\r\n");
    QTRY_COMPARE(m_window->LogModel->rowCount(), 1);
    Q_EMIT m_window->InListView->clicked(m_window->LogModel->index(0));
    QVERIFY(!m_window->FFollow);
    m_window->InListView->setCurrentIndex(m_window->LogModel->index(0));
    m_window->InListViewDblClick();
    QCOMPARE(m_window->SendMemo->toPlainText(), QStringLiteral(">DN=1¶"));
    // With no current row, a double click must empty the memo and not leave the earlier text
    // there.
    m_window->InListView->setCurrentIndex(QModelIndex());
    m_window->InListViewDblClick();
    QVERIFY(m_window->SendMemo->toPlainText().isEmpty());
}

void TestDataLog::counterGrouping()
{
    // The count is set directly in place of receiving 2.5 million bytes, and LogChange makes the
    // label read it.
    m_window->Receive().BytesReceived = 2500000;
    m_window->LogChange();
    QTRY_COMPARE(m_window->InByteCountLabel->text(), QStringLiteral("Received: 2,500,000"));
    QCOMPARE(m_window->OutByteCountLabel->text(), QStringLiteral("Sended: 0"));
}

void TestDataLog::saveFormat()
{
    m_window->SetHEX(false);
    Receive(">TW=1;2\r\n");
    Receive("x\xE9");
    const QString path = m_dir.filePath("traffic.log");
    QString error;
    QVERIFY(m_window->SaveLogTo(path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const QList<QByteArray> lines = content.split('\n');
    // Each line ends in a carriage return and a line feed, so splitting two lines gives a third,
    // empty part. The record's own line break is not written.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("\t>TW=1;2\r"));
    QVERIFY(lines[1].endsWith("\tx\xE9\r")); // the device's byte is kept as it came
    // A time such as 14:05:33.120 is 12 characters long, so the tab follows at index 12.
    QCOMPARE(lines[0].indexOf('\t'), 12);
}

void TestDataLog::saveToUnwritablePath()
{
    Receive("abc");
    QString error;
    // The folders do not exist: saving must fail with a message, create no file and leave the log
    // in memory.
    const QString path = m_dir.filePath("no/such/folder/traffic.log");
    QVERIFY(!m_window->SaveLogTo(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_window->Receive().RawChunks.size(), 1);
}

void TestDataLog::sendAndModemNeedADevice()
{
    QVERIFY(!m_window->Q());
    m_window->SendMemo->setPlainText(">I 0");
    // Without a device both buttons must leave things as they were: no bytes counted as sent, and
    // the line end button not left checked.
    m_window->btn_SendClick();
    m_window->btnShowEnterClick();
    QCOMPARE(m_window->Receive().BytesSent, qint64(0));
    QVERIFY(!m_window->FShowEnter);
    QVERIFY(!m_window->btnShowEnter->isChecked());
}

void TestDataLog::clearEmptiesTheLog()
{
    Receive("abc");
    m_window->SetFollow(false);
    m_window->act_ClearExecute();
    // Clearing also ends the pause set above.
    QVERIFY(m_window->FFollow);
    QCOMPARE(m_window->LogModel->rowCount(), 0);
    QCOMPARE(m_window->Receive().BytesReceived, qint64(0));
    QCOMPARE(m_window->Receive().DetectionStart, 0);
    QCOMPARE(m_window->Receive().Buffer.Size(), qint64(3)); // the bytes stay
}

// The window needs a full QApplication, unlike a test that has no widgets.
QTEST_MAIN(TestDataLog)
#include "tst_datalog.moc"
