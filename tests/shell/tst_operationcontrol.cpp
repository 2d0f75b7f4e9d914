// The long operations in the running window, on a pseudo-terminal: how they start, end, are
// cancelled, and what they leave on disk.
#include "core/Common.h"
#include "core/Process.h"
#include "link/DeviceList.h"
#include "protocol/operations/Operations.h"
#include "shell/StatusStrip.h"
#include "support/DeviceWindow.h"
#include "support/FullDisk.h"
#include "support/WindowParts.h"
#include "ui/HintPanel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The block's number, cut to one byte, fills all 256 bytes of data, so a dump read back shows
// which block stands where: block 100 gives 256 bytes of 0x64. Data and check together are 258
// bytes, a multiple of three, so the Base64 is 344 characters without padding.
QByteArray blockLine(qint64 block)
{
    QByteArray checked(256, char(block));
    // The check covers the data alone, so it is computed before its own two bytes are appended,
    // high byte first.
    const quint16 check = crc16(checked.constData(), checked.size());
    checked += char(check >> 8);
    checked += char(check & 0xFF);
    return ">FD=" + QByteArray::number(block) + ",256,\"" + checked.toBase64() + "\"\r\n";
}

} // namespace

// Each test drives a new window from the device's end of a pseudo-terminal: it feeds the lines a
// device would send and reads back the requests they cause. init() builds the window, picks the
// generation and empties the line; startDownload() then takes a download as far as its first
// request, and the test goes on from there. The outcome is judged by the bytes on the line, the
// hint, running() and the file at m_dump. The temporary folder is shared by the whole run, so
// files outlive a test unless they are removed.
class TestOperationControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nothingToDownload_data();
    void nothingToDownload();
    void downloadWritesTheBlocksInOrder();
    void stoppedDownloadLeavesTheOldFile_data();
    void stoppedDownloadLeavesTheOldFile();
    void fullDiskLeavesTheOldFile();
    void firmwareUpload();
    void unusableImageIsRefused_data();
    void unusableImageIsRefused();
    void proposedDumpName();

private:
    void startDownload(int operation);
    QString hint() const { return m_device->window->statusStrip()->hintPanel()->text(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
    // Borrowed from the window, so it is valid until cleanup() destroys m_device; init() fetches
    // it again for the next test.
    Operations *m_operations = nullptr;
    // Where a download is to be saved. init() sets it for every test because
    // fullDiskLeavesTheOldFile() points it at another disk.
    QString m_dump;
};

void TestOperationControl::initTestCase()
{
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestOperationControl::init()
{
    m_device = std::make_unique<DeviceWindow>();
    (*m_device)->pipeline()->setVersion(Generation1);
    m_operations = (*m_device)->operations();
    m_dump = m_dir.filePath("memory.dump");
    // The folder outlives the test, and a dump left by an earlier one would break the checks that
    // no file was written.
    QFile::remove(m_dump);
    // Whatever the window wrote while starting is dropped here, so the first bytes a test receives
    // are those of its own request.
    m_device->pty.drain();
}

void TestOperationControl::cleanup()
{
    m_device.reset();
}

// On return block 100 has been asked for and not yet answered, so callers continue with
// blockLine(100) or with something that must not be accepted in its place. The operation decides
// how much is fetched: two recorded blocks or the whole three.
void TestOperationControl::startDownload(int operation)
{
    // The block store: 2 blocks written of 3, from block 100; the file store's record after it
    // tells other numbers, which the download must not take.
    m_device->feed(">RW1=0;2;3;100\r\n>FS1=0;7;512\r\n");
    QVERIFY(m_operations->start(*(*m_device)->currentDevice(), operation, m_dump));
    QCOMPARE(m_device->pty.receive(11), QByteArray(">D 18;100\r\n"));
    QCOMPARE(m_device->pty.drain(), QByteArray()); // one request at a time
    QVERIFY(part(m_device->get(), "ProgressPanel")->isVisibleTo(m_device->get()));
}

void TestOperationControl::nothingToDownload_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<int>("operation");
    QTest::newRow("nothing reported") << QByteArray() << int(Device::WholeMemory);
    QTest::newRow("no offset") << QByteArray(">RW1=0;2;3;0\r\n") << int(Device::WholeMemory);
    // The store has a size and an offset but nothing written in it, which leaves a download of the
    // recorded part with no block to ask for.
    QTest::newRow("no recorded block")
        << QByteArray(">RW1=0;0;3;100\r\n") << int(Device::RecordedMemory);
}

// A refusal must leave no trace but the hint: start() returns false, no request goes out and no
// file is created, not even an empty one.
void TestOperationControl::nothingToDownload()
{
    QFETCH(QByteArray, store);
    QFETCH(int, operation);
    if (!store.isEmpty())
        m_device->feed(store);
    QVERIFY(!m_operations->start(*(*m_device)->currentDevice(), operation, m_dump));
    QCOMPARE(hint(), QStringLiteral("The external memory of the device is empty."));
    QCOMPARE(m_device->pty.drain(), QByteArray());
    QVERIFY(!QFile::exists(m_dump));
}

void TestOperationControl::downloadWritesTheBlocksInOrder()
{
    startDownload(Device::WholeMemory);
    // Block 101 while 100 is asked for: 100 is asked for again.
    m_device->feed(blockLine(101));
    QCOMPARE(m_device->pty.receive(11), QByteArray(">D 18;100\r\n"));
    m_device->feed(blockLine(100));
    QCOMPARE(m_device->pty.receive(11), QByteArray(">D 18;101\r\n"));
    m_device->feed(blockLine(100)); // a late copy asks for nothing
    QCOMPARE(m_device->pty.drain(), QByteArray());
    m_device->feed(blockLine(101));
    QCOMPARE(m_device->pty.receive(11), QByteArray(">D 18;102\r\n"));
    QVERIFY(!QFile::exists(m_dump)); // written once, when every block is in
    m_device->feed(blockLine(102));
    QCOMPARE(hint(), QStringLiteral("File saved successfully."));
    QFile dump(m_dump);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    // Each third holds its own block number in every byte, so a swapped, repeated or lost block
    // would show here.
    QCOMPARE(dump.readAll(), QByteArray(256, 100) + QByteArray(256, 101) + QByteArray(256, 102));
    QCOMPARE(m_device->pty.drain(), QByteArray());
    QVERIFY(!m_operations->running());
    QCOMPARE((*m_device)->currentDevice()->operation(), quint8(0));
    QVERIFY(!part(m_device->get(), "ProgressPanel")->isVisibleTo(m_device->get()));
    // The accepted blocks show as taken in the log.
    const PacketList &lines = (*m_device)->pipeline()->state().version1Packets;
    // Seven lines were fed in all. The early copy of block 101 and the late copy of block 100 were
    // not accepted, so they must not count as recognised.
    QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                           [](const Packet &p) { return p.state == Packet::Recognised; }),
             5); // RW1, FS1 and three blocks, each taken once
}

void TestOperationControl::stoppedDownloadLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("deviceLeaves");
    QTest::newRow("cancelled") << false;
    QTest::newRow("device went away") << true;
}

// The download is stopped with one block in and more to come, by the user or by the loss of the
// device. Both ways must end the operation, hide the progress panel and keep the earlier file byte
// for byte, but each has its own hint.
void TestOperationControl::stoppedDownloadLeavesTheOldFile()
{
    QFETCH(bool, deviceLeaves);
    QFile old(m_dump);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the dump of last week");
    old.close();
    startDownload(Device::RecordedMemory);
    m_device->feed(blockLine(100));
    if (deviceLeaves) {
        (*m_device)->devices()->setCurrent(-1);
        QCOMPARE(hint(), QStringLiteral("The device went away; the operation was stopped."));
    } else {
        part<QToolButton>(m_device->get(), "btn_Cancel")->click();
        QCOMPARE(hint(), QStringLiteral("The operation was cancelled; nothing was written."));
    }
    QVERIFY(!m_operations->running());
    QVERIFY(!part(m_device->get(), "ProgressPanel")->isVisibleTo(m_device->get()));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the dump of last week"));
}

void TestOperationControl::fullDiskLeavesTheOldFile()
{
    FullDisk disk;
    REQUIRE_FULL_DISK(disk);
    m_dump = disk.holding(QStringLiteral("memory.dump"), "the dump of last week");
    // The spy is attached before the start, so an end signalled at any moment of the download is
    // counted.
    QSignalSpy ended(m_operations, &Operations::ended);
    startDownload(Device::WholeMemory);
    for (int block = 100; block <= 102; ++block) {
        m_device->feed(blockLine(block));
        // The next request is read and dropped; what matters here is the saving that follows block
        // 102.
        m_device->pty.drain();
    }
    QCOMPARE(ended.size(), 1);
    // The second argument of the signal tells how the operation ended. The blocks all arrived, so
    // the failure comes from writing the file.
    QCOMPARE(ended.first().at(1).toString(), QStringLiteral("failed"));
    QCOMPARE(hint(), QStringLiteral("Error saving file. No space left on device"));
    QCOMPARE(FullDisk::contents(m_dump), QByteArray("the dump of last week"));
}

// The device leads an upload: after the opening command it asks for pieces by offset, and the
// window answers each request. The image of 1500 bytes is chosen so that a request at 1024 gets a
// short last piece and one at 1500 gets an empty one.
void TestOperationControl::firmwareUpload()
{
    const QString path = m_dir.filePath("image.fwr");
    QFile image(path);
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(1500, 'f'));
    image.close();
    QVERIFY(m_operations->start(*(*m_device)->currentDevice(), Device::FirmwareUpload, path));
    QCOMPARE(m_device->pty.receive(8), QByteArray(">D 3;0\r\n"));

    m_device->feed(QByteArray::fromHex("000000000000")); // six bytes: no request
    QCOMPARE(m_device->pty.drain(), QByteArray());
    // Five bytes make a request, and the first four are the offset, low byte first: 00 04 00 00 is
    // 1024. From there 1500 - 1024 = 476 bytes remain, which is DC 01 in the answer's header. Four
    // header bytes, 476 of data and two at the end make the 482 expected.
    m_device->feed(QByteArray::fromHex("0004000000"));
    const QByteArray piece = m_device->pty.receive(482);
    QCOMPARE(piece.left(4), QByteArray::fromHex("DC010000"));
    QCOMPARE(piece.size(), 482);
    QVERIFY(m_operations->running());
    // DC 05 is 1500, the very end of the image, so the answer carries a length of zero and no
    // data.
    m_device->feed(QByteArray::fromHex("DC05000000"));
    QCOMPARE(m_device->pty.receive(6), QByteArray::fromHex("00000000C084"));
    // Over once the terminal asks for nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(!m_operations->running(), 4000);
    QCOMPARE(hint(), QStringLiteral("The firmware was sent to the device."));
}

void TestOperationControl::unusableImageIsRefused_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("hint");
    QTest::newRow("empty") << true << "The firmware file is empty.";
    QTest::newRow("missing") << false << "Error opening file. No such file or directory";
}

void TestOperationControl::unusableImageIsRefused()
{
    QFETCH(bool, exists);
    const QString path = m_dir.filePath("unusable.fwr");
    // Both rows use the same path, so the file of the first row has to go before the second can
    // test a missing one.
    QFile::remove(path);
    if (exists) {
        // Opening for writing creates the file, and leaving the block closes it with nothing in
        // it.
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    QVERIFY(!m_operations->start(*(*m_device)->currentDevice(), Device::FirmwareUpload, path));
    QTEST(hint(), "hint");
    QCOMPARE(m_device->pty.drain(), QByteArray()); // not even ">D 3;0"
}

// The name is built from the IMEI, the device's name and the day, joined by underscores.
// Characters that cannot stand in a file name are dropped, not replaced: 20/45:71 becomes 204571.
// The date is written day first.
void TestOperationControl::proposedDumpName()
{
    Device *device = (*m_device)->currentDevice();
    device->setImei(QStringLiteral("861536030196437"));
    device->setName(QStringLiteral("20/45:71"));
    QCOMPARE(Operations::proposedDumpName(*device, QDate(2023, 8, 9)),
             QStringLiteral("861536030196437_204571_09-08-2023.dump"));
}

QTEST_MAIN(TestOperationControl)
#include "tst_operationcontrol.moc"
