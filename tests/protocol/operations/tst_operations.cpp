/*
 * Plays the terminal's side of two transfers against the classes that run them, with no port and
 * no clock: replies are built here and the time is passed in as milliseconds. MemoryDownload is
 * started, fed replies through take and polled through check, and each may hand back a request to
 * send. FirmwareUpload works the other way round: the terminal's requests go into answer, and
 * finished and silent are asked about a given time. The tests pin down which block or piece goes
 * out, and the exact millisecond at which a wait ends.
 */
#include "core/Common.h"
#include "protocol/operations/FirmwareUpload.h"
#include "protocol/operations/MemoryDownload.h"

#include <QtTest>

namespace {

QByteArray blockData(qint64 block)
{
    QByteArray data(MemoryDownload::BlockSize, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(block * 7 + i);
    return data;
}

// A block's data followed by their check, high byte first.
QByteArray checkedBlock(qint64 block)
{
    QByteArray checked = blockData(block);
    const quint16 check = crc16(checked.constData(), checked.size());
    return checked + char(check >> 8) + char(check & 0xFF);
}

// The terminal's reply for `block`, carrying `checked` in Base64.
QByteArray reply(qint64 block, const QByteArray &checked)
{
    // The 256 is fixed, whatever the size of the data passed in, so a reply cut short still
    // announces a full block.
    return ">FD=" + QByteArray::number(block) + ",256,\"" + checked.toBase64() + "\"\r\n";
}

QByteArray reply(qint64 block)
{
    return reply(block, checkedBlock(block));
}

QByteArray request(qint64 block)
{
    // Comes from the class under test: the comparisons show which block is asked for and when, not
    // how the request is worded.
    return MemoryDownload::request(block);
}

} // namespace

class TestOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void downloadAsksForEachBlockOnce();
    void badReplies_data();
    void badReplies();
    void oneRequestOutstanding();
    void lateDuplicateAsksNothing();
    void silenceRepeatsThenGivesUp();
    void firmwarePieces_data();
    void firmwarePieces();
    void firmwareWaitsThirtySecondsForTheNextRequest();
};

void TestOperations::downloadAsksForEachBlockOnce()
{
    // First block, number of blocks and the time of the start.
    MemoryDownload download(100, 3, 0);
    QCOMPARE(download.start(), request(100));
    QByteArray sent;
    QCOMPARE(download.take(reply(100), 10, &sent), MemoryDownload::Reply::Accepted);
    QCOMPARE(sent, request(101));
    QCOMPARE(download.take(reply(101), 20, &sent), MemoryDownload::Reply::Accepted);
    QCOMPARE(sent, request(102));
    // Emptied so that the check below proves the last block added no request, rather than finding
    // the one before.
    sent.clear();
    QCOMPARE(download.take(reply(102), 30, &sent), MemoryDownload::Reply::Accepted);
    QVERIFY(sent.isEmpty()); // three requests in all
    QVERIFY(download.complete());
    const QByteArray data = download.data();
    QCOMPARE(data.size(), 768);
    QCOMPARE(data, blockData(100) + blockData(101) + blockData(102));
}

void TestOperations::badReplies_data()
{
    QTest::addColumn<QByteArray>("line");

    QByteArray swapped = checkedBlock(100);
    // The check follows the 256 data bytes, at 256 and 257.
    std::swap(swapped[256], swapped[257]);
    QByteArray corrupted = checkedBlock(100);
    // Flips a single bit and leaves the check as it was.
    corrupted[17] = char(corrupted[17] ^ 0x40);

    QTest::newRow("a block never asked for") << reply(300);
    // A sound reply in itself, but 100 is the block being waited for, so 101 must not be taken
    // early.
    QTest::newRow("the next block") << reply(101);
    QTest::newRow("no block number") << QByteArray(">FD=x,256,\"AAAA\"\r\n");
    QTest::newRow("no comma") << QByteArray(">FD=100\r\n");
    QTest::newRow("257 bytes") << reply(100, checkedBlock(100).left(257));
    QTest::newRow("check bytes swapped") << reply(100, swapped);
    QTest::newRow("data changed") << reply(100, corrupted);
    QTest::newRow("no Base64") << QByteArray(">FD=100,256,\"A*A=\"\r\n");
    QTest::newRow("one quote") << QByteArray(">FD=100,256,\"AAAA\r\n");
}

void TestOperations::badReplies()
{
    QFETCH(QByteArray, line);
    MemoryDownload download(100, 3, 0);
    download.start();
    QByteArray sent;
    QCOMPARE(download.take(line, 10, &sent), MemoryDownload::Reply::Rejected);
    QCOMPARE(sent, request(100)); // the block asked for, at once
    QCOMPARE(download.accepted(), 0);
}

void TestOperations::oneRequestOutstanding()
{
    // Blocks 7 to 9: a swapped check, a wrong block, 257 bytes and a late second answer to 7
    // on the way. Every reply is answered by one request at most, and a duplicate by none.
    QByteArray swapped = checkedBlock(8);
    std::swap(swapped[256], swapped[257]);
    // In order: 7 is taken and 8 asked for; the swapped check, block 9 and the short reply each
    // ask for 8 again; the second 7 asks for nothing; 8 is taken and 9 asked for; 9 completes the
    // download. That makes six requests for seven replies and the start.
    const QList<QByteArray> replies = {
        reply(7), reply(8, swapped), reply(9), reply(8, checkedBlock(8).left(257)),
        reply(7), reply(8),          reply(9)};
    MemoryDownload download(7, 3, 0);
    QList<QByteArray> requests{download.start()};
    for (const QByteArray &line : replies) {
        QByteArray sent;
        download.take(line, 10, &sent);
        if (!sent.isEmpty())
            requests.append(sent);
    }
    QCOMPARE(requests, (QList<QByteArray>{request(7), request(8), request(8), request(8),
                                          request(8), request(9)}));
    QVERIFY(download.complete());
    QCOMPARE(download.data(), blockData(7) + blockData(8) + blockData(9));
}

void TestOperations::lateDuplicateAsksNothing()
{
    MemoryDownload download(100, 4, 0);
    download.start();
    QByteArray sent;
    download.take(reply(100), 10, &sent);
    sent.clear();
    // Block 101 is already asked for. Another request here would put two on the way, and every
    // later reply would then come twice.
    QCOMPARE(download.take(reply(100), 20, &sent), MemoryDownload::Reply::Duplicate);
    QVERIFY(sent.isEmpty());
    QCOMPARE(download.accepted(), 1);
}

void TestOperations::silenceRepeatsThenGivesUp()
{
    MemoryDownload download(16, 2, 0);
    download.start();
    QByteArray sent;
    // The limit itself still waits; the request is repeated one millisecond later.
    QCOMPARE(download.check(3000, &sent), MemoryDownload::Watch::Waiting);
    QVERIFY(sent.isEmpty());
    // One request every three seconds of silence, no more.
    for (qint64 now : {3001, 6002, 9003, 12004}) {
        sent.clear();
        QCOMPARE(download.check(now, &sent), MemoryDownload::Watch::Repeated);
        QCOMPARE(sent, request(16));
        QCOMPARE(download.check(now + 1500, &sent), MemoryDownload::Watch::Waiting);
    }
    // Counted from the start: repeated requests begin a new three seconds but do not extend the
    // fifteen.
    QCOMPARE(download.check(15001, &sent), MemoryDownload::Watch::Expired);

    // A block taken starts the fifteen seconds again.
    MemoryDownload alive(16, 3, 0);
    alive.start();
    alive.take(reply(16), 14000, &sent);
    // 20 seconds after the start but only 6 after the block, so the download goes on. It expires
    // at 14,000 + 15,001.
    QCOMPARE(alive.check(20000, &sent), MemoryDownload::Watch::Repeated);
    QCOMPARE(alive.check(29001, &sent), MemoryDownload::Watch::Expired);
}

void TestOperations::firmwarePieces_data()
{
    QTest::addColumn<quint32>("offset");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("finished");
    QTest::newRow("first piece") << 0u << QByteArray::fromHex("00040000") << 1030 << false;
    // 2500 - 2048 leaves 452 bytes, and 4 bytes of head and 2 of check make 458. The head begins
    // with that length, low byte first: C4 01 is 452.
    QTest::newRow("last piece") << 2048u << QByteArray::fromHex("C4010000") << 458 << false;
    QTest::newRow("the end") << 2500u << QByteArray::fromHex("00000000C084") << 6 << true;
    QTest::newRow("past the end") << 2501u << QByteArray::fromHex("00000000C084") << 6 << true;
    // Adding a piece of 1024 to this offset in 32 bits would wrap round to 1023 and seem to lie
    // inside the image.
    QTest::newRow("far past, no overflow")
        << 0xFFFFFFFFu << QByteArray::fromHex("00000000C084") << 6 << true;
}

void TestOperations::firmwarePieces()
{
    QFETCH(quint32, offset);
    QByteArray image(2500, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    FirmwareUpload upload(image, 0);
    QByteArray request(5, '\x7F');
    // The offset fills the first four of the five bytes, low byte first.
    qToLittleEndian(offset, request.data());
    const QByteArray answer = upload.answer(request, 100);
    // The end frame is compared whole, check included. For a data piece only the head is fixed in
    // the table; its data and check are worked out below.
    QTEST(answer.left(answer.size() == 6 ? 6 : 4), "head");
    QTEST(int(answer.size()), "size");
    QVERIFY(!upload.finished(100));
    // 2001 ms after the answer. Only an end frame can finish the upload; after a data piece the
    // same quiet means nothing.
    QTEST(upload.finished(2101), "finished");
    if (answer.size() > 6) {
        QCOMPARE(answer.mid(4, answer.size() - 6), image.mid(offset, answer.size() - 6));
        // Covers head and data, and goes out low byte first, the reverse of a downloaded block.
        const quint16 check = crc16(answer.constData(), answer.size() - 2);
        QCOMPARE(quint8(answer[answer.size() - 2]), quint8(check & 0xFF));
        QCOMPARE(quint8(answer[answer.size() - 1]), quint8(check >> 8));
    }
}

void TestOperations::firmwareWaitsThirtySecondsForTheNextRequest()
{
    FirmwareUpload upload(QByteArray(2048, 'x'), 0);
    QVERIFY(!upload.silent(30000));
    QVERIFY(upload.silent(30001));
    // An answered request restarts the thirty seconds, so the limit moves from 30,000 to 60,000.
    upload.answer(QByteArray(5, '\0'), 30000);
    QVERIFY(!upload.silent(60000));
    QVERIFY(upload.silent(60001));

    // The end frame is asked for again when it arrived damaged: the upload goes on until the
    // terminal is content.
    QByteArray end(5, '\0');
    // An offset equal to the image size asks for the end frame.
    qToLittleEndian(quint32(2048), end.data());
    upload.answer(end, 70000);
    QVERIFY(!upload.finished(71000));
    upload.answer(end, 71000);
    // The repeated end frame at 71,000 restarts the two seconds, so the upload finishes just after
    // 73,000 and not after 72,000.
    QVERIFY(!upload.finished(73000));
    QVERIFY(upload.finished(73001));
    QVERIFY(!upload.silent(200000)); // once the end went out, silence is success
}

QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
