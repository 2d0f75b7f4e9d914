/*
 * Feeds byte chunks into a device window and checks at once what its receive side made of them:
 * which protocol version was elected, which packets were logged, and what reached the port's
 * entry, the hint panel and the shown page. Apart from the election table, which calls the vote
 * directly, a case gets a new window from Start and then drives it through Feed. The identifier
 * given to Start matters, because console answers count only for a port with the console's
 * identifier. The window is dropped after each case, while the data folder is set once for all of
 * them.
 */
#include "core/MyTypes.h"
#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "log/LogPage.h"
#include "protocol/ReceivePipeline.h"
#include "shell/MainWindow.h"
#include "support/DeviceWindow.h"
#include "ui/HintPanel.h"
#include "ui/Theme.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray hubMasterReply()
{
    // The six bytes after the three-byte header come back as the device name, written as hex
    // digits: 010203040506.
    QByteArray frame = QByteArray::fromHex("3E10B0") + QByteArray::fromHex("010203040506") +
                       QByteArray("1.07") + char(3) + QByteArray::fromHex("8D0E0000");
    // The fields so far take 3 + 6 + 4 + 1 + 4 = 18 bytes, so 17 zeros fill the frame up to 35
    // before the check byte is added.
    frame.append(QByteArray(35 - frame.size(), '\0'));
    return AppendCrc8(frame);
}

} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void election_data();
    void election();
    void generation1IsElectedAndReplayedOnce();
    void generation3Election();
    void consoleAnswers();
    void consoleAnswerFromAnotherTypeIsIgnored();
    void rawTrafficIsNeverParsed();

private:
    TMF *Start(const QString &id = FakePorts::TerminalId);
    void Feed(const QByteArray &chunk) { m_device->Feed(chunk); }
    // Declared before the window, so it is destroyed after it: the folder outlives whatever the
    // window may still write.
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
};

void TestDispatch::initTestCase()
{
    Process::InitDataFolder(m_dir.filePath("data"));
}

// Qt Test calls this after each test function and each data row, so the pointer that Start
// returned must not be kept beyond its case.
void TestDispatch::cleanup()
{
    m_device.reset();
}

// The window stays owned by m_device; the caller only borrows the pointer.
TMF *TestDispatch::Start(const QString &id)
{
    m_device = std::make_unique<DeviceWindow>(id);
    return m_device->get();
}

void TestDispatch::election_data()
{
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("c2");
    QTest::addColumn<int>("c3");
    QTest::addColumn<int>("elected");
    QTest::newRow("3,1,1") << 3 << 1 << 1 << int(vtVersion1);
    // The rows fit a strict majority: 3 exceeds 1 + 1 and wins, while 2 only equals 1 + 1 and
    // leaves the detection open.
    QTest::newRow("2,1,1: not more than the others together") << 2 << 1 << 1 << int(vtDetect);
    QTest::newRow("1,1,0: waits") << 1 << 1 << 0 << int(vtDetect);
    QTest::newRow("0,2,1") << 0 << 2 << 1 << int(vtVersion2);
    QTest::newRow("0,0,1") << 0 << 0 << 1 << int(vtVersion3);
    QTest::newRow("nothing") << 0 << 0 << 0 << int(vtDetect);
}

void TestDispatch::election()
{
    QFETCH(int, c1);
    QFETCH(int, c2);
    QFETCH(int, c3);
    QFETCH(int, elected);
    QCOMPARE(int(ReceivePipeline::elect(c1, c2, c3)), elected);
}

void TestDispatch::generation1IsElectedAndReplayedOnce()
{
    TMF *window = Start();
    // The leading bytes belong to no record, and both records come in one chunk, so the election
    // happens with data already waiting to be replayed.
    Feed("xyz>DN=12345\r\n>GS=9;0;153;11;274\r\n");
    QCOMPARE(window->Pipeline()->version(), vtVersion1);
    QCOMPARE(window->Receive().ShownLog, &window->Receive().Version1Packets);
    QVERIFY(!window->Log()->hexMode());
    int recognised = 0;
    // Adds 1 for each recognised packet. The list's size would not do, as the leading noise may
    // have an entry too. A second replay would make this 4 instead of 2.
    for (const TPacket &packet : window->Receive().Version1Packets)
        recognised += packet.State == TPacket::Recognised;
    QCOMPARE(recognised, 2);
    QCOMPARE(window->FInfoPanel->text(), QStringLiteral("Connection to device established"));
    QVERIFY(window->CheckNameTimer->isActive());
    // Arrives after the election, so it takes the ordinary path and not the replay.
    Feed(">DI=206;2;5;1\r\n");
    QCOMPARE(window->Q()->FDeviceVer, QStringLiteral("206"));
    QCOMPARE(window->Q()->DeviceName(), QStringLiteral("12345"));
}

void TestDispatch::generation3Election()
{
    TMF *window = Start();
    Feed(hubMasterReply());
    QCOMPARE(window->Pipeline()->version(), vtVersion3);
    QCOMPARE(window->Q()->DeviceVer(), QStringLiteral("250"));
    QCOMPARE(window->Q()->DevicePassword(), QStringLiteral("470913"));
    QCOMPARE(window->Q()->DeviceName(), QStringLiteral("010203040506"));
    QVERIFY(window->Log()->hexMode());
    // The master's reply, then the settings request of the hub's page, each once.
    const TPacketArray &packets = window->Receive().Version3Packets;
    QCOMPARE(packets.size(), 2);
    QCOMPARE(packets[0].State, quint8(TPacket::Recognised));
    QCOMPARE(packets[1].State, quint8(TPacket::Sent));
    // A packet holds only a position and a size; the bytes of sent packets lie in the same buffer
    // as the received ones.
    QCOMPARE(window->Receive().Buffer.View(packets[1].Position, packets[1].Size).toByteArray(),
             AppendCrc8(QByteArray::fromHex("3110B1")));
    // The hub's settings page opens; the monitoring page is not for hubs.
    QCOMPARE(window->PageOnShow(), window->SettingsPanel);
}

void TestDispatch::consoleAnswers()
{
    TMF *window = Start(QStringLiteral("USB\\VID_0483&PID_5742&REV_0200"));
    TPortInfo *console = window->Q();
    // The type is known from the identifier alone, before a byte has arrived.
    QCOMPARE(console->DeviceVer(), QStringLiteral("1"));
    // Clears any hint from the start, so that a panel found later can only come from the bytes fed
    // next.
    window->MainHintHide();
    // The answer is cut inside a word: the first half must show nothing, and the second must
    // complete it.
    Feed("banner\r\nDEVICE PASS");
    QVERIFY(!window->FInfoPanel);
    Feed("WORD ERROR\r\n");
    QCOMPARE(console->FReadLocked, 1);
    QCOMPARE(window->FInfoPanel->text(),
             QStringLiteral("To receive data from the device, specify the password."));
    window->MainHintHide();
    Feed("> "); // the answer is still in the kept tail, but it was already handled
    QVERIFY(!window->FInfoPanel);

    console->SetUserPassword(QStringLiteral("111222"));
    Feed("DEVICE PASSWO");
    // Two answers end in this one chunk. Both take effect, and the panel shows the text of the
    // later one.
    Feed("RD OK\r\nSettings write OK EXTFLASH\r\n");
    QCOMPARE(console->FReadLocked, 0);
    QCOMPARE(console->DevicePassword(), QStringLiteral("111222"));
    QCOMPARE(window->FInfoPanel->text(), QStringLiteral("Settings saved successfully"));
    Feed("Settings write Error EXTFLASH\r\n"); // a failure, in red
    QCOMPARE(window->FInfoPanel->text(), QStringLiteral("Save error"));
    QCOMPARE(window->FInfoPanel->palette().color(QPalette::Window), QColor(ElementRed));
}

void TestDispatch::consoleAnswerFromAnotherTypeIsIgnored()
{
    // The default identifier is not the console's, so the same words that lock reading in
    // consoleAnswers must change nothing here.
    TMF *window = Start();
    window->MainHintHide();
    Feed("DEVICE PASSWORD ERROR\r\n");
    QCOMPARE(window->Q()->FReadLocked, 0);
    QVERIFY(!window->FInfoPanel);
}

void TestDispatch::rawTrafficIsNeverParsed()
{
    TMF *window = Start();
    window->Pipeline()->setVersion(vtVersion0);
    // Compared with the count before feeding, so entries already present do not matter.
    const qsizetype before = window->Receive().Version1Packets.size();
    Feed(">DN=12345\r\n");
    QCOMPARE(window->Receive().Version1Packets.size(), before);
    // Nine characters and the two of the line end make 11 bytes, counted and kept as one raw chunk
    // though never parsed.
    QCOMPARE(window->Receive().BytesReceived, qint64(11));
    QCOMPARE(window->Receive().RawChunks.constLast().Size, qint64(11));
    QCOMPARE(window->Pipeline()->version(), vtVersion0);
}

// These cases build real windows, which need more than the core application that
// QTEST_GUILESS_MAIN would create.
QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
