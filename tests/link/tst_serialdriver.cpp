/*
 * Runs the serial driver against pseudo-terminals, so opening, framing, writing and losing a port
 * are tested without hardware. A test gives the path of a PtyPair to a fresh SerialDriver and then
 * plays the device at the other end with send, receive or closeMaster. Received bytes come back
 * through a handler installed before open, which copies them into a list for comparing. Where the
 * exact split of the bytes matters, the test sets a long polling delay, waits 100 ms for the bytes
 * to arrive and calls poll itself.
 */
#include "link/SerialDriver.h"
#include "support/PtyPair.h"

#include <QSignalSpy>
#include <QtTest>

class TestSerialDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clamping_data();
    void clamping();
    void opensPseudoTerminalDespiteDtr();
    void portFixedWhileConnected();
    void deliversOneBatchPerPoll();
    void framing();
    void synchronousWrite();
    void pollTakesAllThatArrived_data();
    void pollTakesAllThatArrived();
    void writeToClosedPortFails();
    void vanishedPeerClosesOnce_data();
    void vanishedPeerClosesOnce();
};

void TestSerialDriver::clamping_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("storedBits");
    QTest::addColumn<int>("endByte");
    QTest::addColumn<int>("storedEnd");
    // Given and kept values stand in pairs: 4 data bits are raised to 5 and 9 lowered to 8, while
    // an end byte of -7 becomes -1 and 300 becomes 255.
    QTest::newRow("below the range") << 4 << 5 << -7 << -1;
    QTest::newRow("above the range") << 9 << 8 << 300 << 255;
    QTest::newRow("inside the range") << 7 << 7 << 10 << 10;
    QTest::newRow("edges") << 5 << 5 << 255 << 255;
}

void TestSerialDriver::clamping()
{
    QFETCH(int, dataBits);
    QFETCH(int, storedBits);
    QFETCH(int, endByte);
    QFETCH(int, storedEnd);
    SerialDriver driver;
    // The defaults are read before any setter has run.
    QCOMPARE(driver.baudRate(), Baud115200);
    QCOMPARE(driver.inputBufferSize(), quint16(4096));
    driver.setDataBits(dataBits);
    QCOMPARE(int(driver.dataBits()), storedBits);
    driver.setEndByte(endByte);
    QCOMPARE(driver.endByte(), storedEnd);
}

void TestSerialDriver::opensPseudoTerminalDespiteDtr()
{
    PtyPair pty;
    QVERIFY(pty.isOpen());
    SerialDriver driver;
    driver.setPortName(pty.path());
    QVERIFY(driver.open());
    QVERIFY(driver.isOpen());
    QVERIFY(driver.open()); // already open
    driver.close();
    QVERIFY(!driver.isOpen());
    // Closing a closed port must change nothing.
    driver.close();
    QVERIFY(!driver.isOpen());
    SerialDriver missing;
    missing.setPortName(QStringLiteral("/dev/no-such-port"));
    QVERIFY(!missing.open());
}

void TestSerialDriver::portFixedWhileConnected()
{
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    QVERIFY(driver.open());
    // A name given while the port is open is dropped, and the driver still reports the pty's path.
    // After close the same call takes effect.
    driver.setPortName(QStringLiteral("/dev/other"));
    QCOMPARE(driver.portName(), pty.path());
    driver.close();
    driver.setPortName(QStringLiteral("/dev/other"));
    QCOMPARE(driver.portName(), QStringLiteral("/dev/other"));
}

void TestSerialDriver::deliversOneBatchPerPoll()
{
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    QList<QByteArray> batches;
    // The data comes as a pointer and a size, so it is copied into a QByteArray that stays valid
    // after the handler returns.
    driver.setReceiveHandler([&batches](SerialDriver *, const char *data, int size) {
        batches.append(QByteArray(data, size));
    });
    QVERIFY(driver.open());
    QVERIFY(pty.send(">GS=9;0;153;11;274\r\n"));
    // One send may arrive in several batches, so the joined bytes are compared, and the event loop
    // runs until they match.
    QTRY_COMPARE(batches.join(), QByteArray(">GS=9;0;153;11;274\r\n"));
    // The poll rests on the quiet line, and the next byte wakes it.
    QTest::qWait(50);
    QVERIFY(pty.send(">TM=0;0\r\n"));
    QTRY_COMPARE(batches.join(), QByteArray(">GS=9;0;153;11;274\r\n>TM=0;0\r\n"));
}

void TestSerialDriver::framing()
{
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    driver.setEndByte(0x0A);
    QList<QByteArray> frames;
    driver.setReceiveHandler([&frames](SerialDriver *, const char *data, int size) {
        frames.append(QByteArray(data, size));
    });
    QVERIFY(driver.open());
    driver.setPollingDelay(60000); // polls by hand below
    // The bytes are 41 42 0A, 43 44 0A and 45: two whole frames, handed out with their end bytes,
    // and one byte over. That byte waits in the driver until 46 0A makes it the frame 45 46 0A in
    // the next poll.
    QVERIFY(pty.send(QByteArray::fromHex("41420A43440A45")));
    QTest::qWait(100);
    driver.poll();
    QCOMPARE(frames,
             (QList<QByteArray>{QByteArray::fromHex("41420A"), QByteArray::fromHex("43440A")}));
    QCOMPARE(driver.bufferedBytes(), 1);
    QVERIFY(pty.send(QByteArray::fromHex("460A")));
    QTest::qWait(100);
    driver.poll();
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.last(), QByteArray::fromHex("45460A"));
    QCOMPARE(driver.bufferedBytes(), 0);

    // A frame that fills the whole buffer without its end byte is handed out as it stands.
    frames.clear();
    driver.close();
    driver.setInputBufferSize(4);
    QVERIFY(driver.open());
    driver.setPollingDelay(60000);
    // The end byte is still 0A and none is sent. ABCD fills the buffer of 4 and goes out, while
    // EFG does not fill it and stays, hence the 3 buffered bytes.
    QVERIFY(pty.send("ABCDEFG"));
    QTest::qWait(100);
    driver.poll();
    QCOMPARE(frames, QList<QByteArray>{"ABCD"});
    QCOMPARE(driver.bufferedBytes(), 3);
}

void TestSerialDriver::synchronousWrite()
{
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    QVERIFY(driver.open());
    QVERIFY(driver.write(">I 0\r\n"));
    QCOMPARE(pty.receive(6), QByteArray(">I 0\r\n"));
}

void TestSerialDriver::pollTakesAllThatArrived_data()
{
    QTest::addColumn<int>("inputBufferSize");
    QTest::addColumn<int>("burstSize");
    // 3172 bytes through a buffer of 1024 take at least four pieces; in the row below, 9000 bytes
    // at 4095 a read take three reads.
    QTest::newRow("larger than the input buffer") << 1024 << 3 * 1024 + 100;
    // The system hands a pseudo-terminal's bytes over at most 4095 a read.
    QTest::newRow("larger than one read of the system") << 4096 << 9000;
}

// A burst is taken in by one poll, in pieces of at most the input buffer's size, and a write
// goes out while received bytes wait to be read.
void TestSerialDriver::pollTakesAllThatArrived()
{
    QFETCH(int, inputBufferSize);
    QFETCH(int, burstSize);
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    QList<QByteArray> pieces;
    driver.setReceiveHandler([&pieces](SerialDriver *, const char *data, int size) {
        pieces.append(QByteArray(data, size));
    });
    QVERIFY(driver.open());
    driver.setPollingDelay(60000); // polls by hand below
    driver.setInputBufferSize(quint16(inputBufferSize));
    QByteArray burst;
    // Whole records are added until the size is reached, so the burst may run a few bytes over.
    // Their numbers differ, so a lost or swapped piece shows in the comparison.
    for (int i = 0; burst.size() < burstSize; ++i)
        burst += ">N=" + QByteArray::number(i) + "\r\n";
    QVERIFY(pty.send(burst));
    QTest::qWait(100);
    QVERIFY(driver.write(">I 0\r\n"));
    QCOMPARE(pty.receive(6), QByteArray(">I 0\r\n"));
    driver.poll();
    QCOMPARE(pieces.join(), burst);
    for (const QByteArray &piece : std::as_const(pieces))
        QVERIFY(piece.size() <= inputBufferSize);
}

void TestSerialDriver::writeToClosedPortFails()
{
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    // Writing must fail both before the first open and after close, and the drain at the end
    // checks that no byte reached the other side.
    QVERIFY(!driver.write("x"));
    QVERIFY(driver.open());
    driver.close();
    QVERIFY(!driver.write("x"));
    QCOMPARE(pty.drain(), QByteArray());
}

void TestSerialDriver::vanishedPeerClosesOnce_data()
{
    QTest::addColumn<QByteArray>("lastWords");
    QTest::addColumn<int>("settleMs");
    // Empty last words send nothing, and 50 ms let the poll come to rest before the peer goes. The
    // second row sends bytes and closes at once.
    QTest::newRow("gone while the poll rests") << QByteArray() << 50;
    QTest::newRow("gone while the poll runs") << QByteArray(">TM=0;0\r\n") << 0;
}

void TestSerialDriver::vanishedPeerClosesOnce()
{
    QFETCH(QByteArray, lastWords);
    QFETCH(int, settleMs);
    PtyPair pty;
    SerialDriver driver;
    driver.setPortName(pty.path());
    QSignalSpy failed(&driver, &SerialDriver::portFailed);
    QVERIFY(driver.open());
    QTest::qWait(settleMs);
    if (!lastWords.isEmpty())
        QVERIFY(pty.send(lastWords));
    pty.closeMaster();
    QTRY_VERIFY(!driver.isOpen());
    // The event loop runs on for 200 ms so that a second portFailed would still be counted.
    // Without this wait the count of 1 would prove only that the first had come.
    QTest::qWait(200);
    QCOMPARE(failed.size(), 1);
}

// A QCoreApplication is enough here, so no display is needed. The moc output is included because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSerialDriver)
#include "tst_serialdriver.moc"
