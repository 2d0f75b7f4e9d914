// Captures read back: a trace, a saved data log (hex and text) and raw bytes give the chunks that
// were received and written, with their times; a replay feeds them to the receive pipeline as the
// device did, at the recorded pace or at once.
#include "protocol/Capture.h"
#include "protocol/ReceivePipeline.h"
#include "protocol/Replay.h"
#include "support/RecordingDecoderHost.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Capture times are counted in days, so a difference times this gives milliseconds, and
// milliseconds divided by it can be added to a time. It is a double, so dividing a whole number by
// it keeps the fraction: 7 / MsPerDay is not 0.
constexpr double MsPerDay = 86400.0 * 1000.0;

// Each chunk as "<ms after the first> R|S <hex>".
QStringList describe(const Capture &capture)
{
    // An empty capture gives an empty list: chunks.first() is only reached inside the loop, where
    // a chunk exists.
    QStringList lines;
    for (const Capture::Chunk &chunk : capture.chunks)
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(qRound64((chunk.time - capture.chunks.first().time) * MsPerDay))
                         .arg(QLatin1Char(chunk.sent ? 'S' : 'R'))
                         .arg(QString::fromLatin1(capture.bytesOf(chunk).toByteArray().toHex())));
    return lines;
}

// The row describe() gives for a received chunk. Expected data can then be written as text where
// that reads better than hex; written chunks need their row spelled out with S.
QString hexRow(int ms, const QByteArray &received)
{
    return QStringLiteral("%1 R %2").arg(ms).arg(QString::fromLatin1(received.toHex()));
}

// When the capture files were written.
Timestamp written()
{
    return toTimestamp(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row, so the two names must be changed together.
class TestReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEachFormat_data();
    void readsEachFormat();
    void refusesWhatHoldsNoTraffic_data();
    void refusesWhatHoldsNoTraffic();
    void readsTheTimes();
    void readsALongTraceInHalves();
    void replayAtOnceMatchesTheDevice();
    void replayKeepsTheRecordedPace();
};

void TestReplay::readsEachFormat_data()
{
    QTest::addColumn<QByteArray>("contents");
    // The format travels as a plain int, cast in the rows and again in the test, so the table
    // needs nothing declared for the enum.
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("chunks");

    // Times count from the first chunk, not from the start event: ts 5, 250 and 1255 become 0, 245
    // and 1250. The value event yields no chunk, and the line cut off in mid-string is dropped
    // without failing the parse.
    QTest::newRow("trace, its last line cut off")
        << QByteArray(R"({"t":"start","time":"2026-03-01T10:00:00.000"})"
                      "\n"
                      R"({"t":"recv","port":"/dev/ttyACM0","hex":"3E50423D","ts":5})"
                      "\n"
                      R"({"t":"value","ident":"_Speed","text":"1","color":"#5AB762"})"
                      "\n"
                      R"({"t":"sent","port":"/dev/ttyACM0","hex":"3E4920370D0A","ts":250})"
                      "\n"
                      R"({"t":"recv","port":"/dev/ttyACM0","hex":"0D0A","ts":1255})"
                      "\n"
                      R"({"t":"recv","port":"/dev/tty)")
        << int(Capture::Format::Trace)
        << QStringList{"0 R 3e50423d", "245 S 3e4920370d0a", "1250 R 0d0a"};
    // Decoding stops at the first bad digit, so 3E50zz42 gives 3e50 and the good 42 after the
    // damage is not picked up. q0 has nothing before the damage and leaves no chunk at all, not an
    // empty one. The trace also parses without a start event.
    QTest::newRow("trace with damaged digits: the bytes before them")
        << QByteArray(R"({"t":"recv","hex":"3E50zz42","ts":0})"
                      "\n"
                      R"({"t":"recv","hex":"q0","ts":1})"
                      "\n"
                      R"({"t":"recv","hex":"0D0A","ts":2})"
                      "\n")
        << int(Capture::Format::Trace) << QStringList{"0 R 3e50", "2 R 0d0a"};
    // The note about trimmed traffic is no chunk, so time zero is the row at 00.500, not the one
    // at 00.100; the later rows fall at 500 and 1750. The direction mark after the time makes a
    // row S.
    QTest::newRow("data log in hex, with a written string and trimmed traffic")
        << QByteArray("10:00:00.100\t? 12.0 MB of earlier traffic let go to keep memory "
                      "bounded\r\n"
                      "10:00:00.500\t3E 50 42 0D 0A \r\n"
                      "10:00:01.000 PC > DEVICE\t3E 49 20 37 0D 0A \r\n"
                      "10:00:02.250\t00 FF 0D 0A 7F \r\n")
        << int(Capture::Format::DataLog)
        << QStringList{"0 R 3e50420d0a", "500 S 3e4920370d0a", "1750 R 00ff0d0a7f"};
    // The row holding B" has no time of its own, so it continues the chunk before it, line break
    // included. The clock passes midnight between the rows, yet the difference is 200 ms, not
    // almost a day backwards.
    QTest::newRow("data log in text: each row a line, a later line break kept")
        << QByteArray("23:59:59.900\t>PB=11111;4\r\n"
                      "00:00:00.100\t>ML=\"A\r\nB\"\r\n")
        << int(Capture::Format::DataLog)
        << QStringList{hexRow(0, ">PB=11111;4\r\n"), hexRow(200, ">ML=\"A\r\nB\"\r\n")};
    // 130 bytes split into 64, 64 and 2. The times are rounded from the bytes that went before,
    // not summed from rounded steps: 64 bytes give 6 ms but 128 give 11, not 12.
    QByteArray raw(130, 'x');
    raw[0] = '\x3E';
    QTest::newRow("raw bytes, at the line's rate")
        << raw << int(Capture::Format::Raw)
        << QStringList{hexRow(0, "\x3E" + QByteArray(63, 'x')), hexRow(6, QByteArray(64, 'x')),
                       "11 R 7878"};
}

void TestReplay::readsEachFormat()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, format);
    QFETCH(QStringList, chunks);
    QString error;
    const std::optional<Capture> capture = Capture::parse(contents, written(), &error);
    // Stops here with the parser's own reason; the lines below dereference the optional.
    QVERIFY2(capture, qPrintable(error));
    QCOMPARE(int(capture->format), format);
    QCOMPARE(describe(*capture), chunks);
}

void TestReplay::refusesWhatHoldsNoTraffic_data()
{
    // The messages in the rows are plain literals; Qt Test stores them as QString, which matches
    // this column.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("trace without traffic")
        << QByteArray(R"({"t":"start","time":"2026-03-01T10:00:00.000"})"
                      "\n"
                      R"({"t":"hint","kind":1,"text":"…"})"
                      "\n")
        << "no received traffic in the file";
    // The row is well formed and would give a chunk, but a written one: a capture needs at least
    // one received chunk to be accepted.
    QTest::newRow("data log of written strings only")
        << QByteArray("10:00:01.000 PC > DEVICE\t3E 49 20 37 0D 0A \r\n")
        << "no received traffic in the file";
}

void TestReplay::refusesWhatHoldsNoTraffic()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);
    QString reason;
    QVERIFY(!Capture::parse(contents, written(), &reason));
    QCOMPARE(reason, error);

    // A path inside a fresh temporary directory is sure not to exist. Only the start of the
    // message is compared, since what follows the path is not fixed here.
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.jsonl");
    QVERIFY(!Capture::read(missing, &reason));
    QVERIFY2(reason.startsWith("cannot read " + missing), qPrintable(reason));
}

void TestReplay::readsTheTimes()
{
    // A trace's "ts" counts from its start event; a data log's rows take the date the file was
    // written, and the next day once the time of day runs back.
    QString error;
    const std::optional<Capture> trace =
        Capture::parse(R"({"t":"start","time":"2026-03-01T10:00:00.000"})"
                       "\n"
                       R"({"t":"recv","hex":"00","ts":1500})"
                       "\n",
                       written(), &error);
    QVERIFY(trace);
    // 10:00:00.000 plus ts 1500 is 10:00:01.500. The date written() passes in is the same day, so
    // it is the time of day that shows the start event was used.
    QCOMPARE(fromTimestamp(trace->chunks.first().time),
             QDateTime(QDate(2026, 3, 1), QTime(10, 0, 1, 500)));
    const std::optional<Capture> log = Capture::parse("23:59:59.900\t00 \r\n"
                                                      "00:00:00.100\t01 \r\n",
                                                      written(), &error);
    QVERIFY(log);
    // The first row keeps the date of writing even though 23:59:59.900 is later than the noon
    // given by written().
    QCOMPARE(fromTimestamp(log->chunks.first().time),
             QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 900)));
    QCOMPARE(fromTimestamp(log->chunks.last().time),
             QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 100)));
}

void TestReplay::readsALongTraceInHalves()
{
    // Two megabytes of trace, read in two halves: a start event in the second half dates the
    // chunks after it, those before it keep the first; the bytes and chunks join in order.
    QByteArray trace = R"({"t":"start","time":"2026-03-01T10:00:00.000"})"
                       "\n";
    QByteArray received;
    QStringList expected;
    const int lines = 12000;
    for (int i = 0; i < lines; ++i) {
        if (i == lines * 3 / 4)
            trace += R"({"t":"start","time":"2026-03-01T11:00:00.000"})"
                     "\n";
        const bool sent = i % 100 == 99;
        // The payload names its line and grows from 20 to 100 bytes, so a lost, doubled or swapped
        // chunk shows up in the comparison.
        const QByteArray bytes = QByteArray::number(i).repeated(20);
        trace += QByteArray(R"({"t":")") + (sent ? "sent" : "recv") +
                 R"(","port":"/dev/ttyACM0","hex":")" + bytes.toHex() + R"(","ts":)" +
                 QByteArray::number(i) + "}\n";
        if (!sent)
            received += bytes;
        expected.append(QStringLiteral("%1 %2 %3")
                            .arg(i + (i >= lines * 3 / 4 ? 3600 * 1000 : 0))
                            .arg(QLatin1Char(sent ? 'S' : 'R'))
                            .arg(QString::fromLatin1(bytes.toHex())));
    }
    // Guards the test data: with fewer lines or shorter payloads the trace would no longer be long
    // enough for this case.
    QVERIFY(trace.size() > 2 * 1024 * 1024);

    QString error;
    const std::optional<Capture> capture = Capture::parse(trace, written(), &error);
    QVERIFY2(capture, qPrintable(error));
    QCOMPARE(describe(*capture), expected);
    QCOMPARE(fromTimestamp(capture->chunks.first().time),
             QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    // Written bytes are not counted, which is why received leaves them out.
    QCOMPARE(capture->receivedBytes(), received.size());

    // The same from a file, read a block at a time: lines run across the blocks' ends.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("trace.jsonl")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(trace);
    // Closing flushes the buffered writes; the file is read back by name through another handle.
    file.close();
    const std::optional<Capture> read = Capture::read(file.fileName(), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(describe(*read), expected);
    QCOMPARE(read->bytes, capture->bytes);
}

void TestReplay::replayAtOnceMatchesTheDevice()
{
    const QByteArray lines = ">DN=12345\r\n>PB=11111;4\r\n>PH=1;2;3\r\n>ZZ=0\r\n>PB=11112;5\r\n";
    Capture capture;
    // 55 bytes in pieces of 7, the last one 6, so the pieces do not line up with the lines and the
    // pipeline has to join them.
    for (qsizetype at = 0; at < lines.size(); at += 7) {
        capture.append(written() + at / MsPerDay, lines.mid(at, 7));
        // The written string comes after byte 20, while the line at bytes 11 to 23 is still
        // incomplete. It has the same time as the piece before it, so only the order of appending
        // keeps it in place.
        if (at == 14)
            capture.append(written() + at / MsPerDay, ">I 7\r\n", true);
    }

    RecordingDecoderHost live;
    ReceivePipeline device(live);
    // The reference run: the same chunks handed straight to a second pipeline, in order and
    // without Replay.
    for (const Capture::Chunk &chunk : std::as_const(capture.chunks))
        chunk.sent ? device.logSent(capture.bytesOf(chunk).toByteArray(), chunk.time)
                   : device.receive(nullptr, capture.bytesOf(chunk));

    RecordingDecoderHost played;
    ReceivePipeline pipeline(played);
    // Speed 0 plays everything at once, without the recorded gaps.
    Replay replay(pipeline, capture, 0);
    // The spy must exist before start(). wait() counts only signals emitted while it waits, so the
    // test also relies on finished coming from the event loop and not from within start().
    QSignalSpy finished(&replay, &Replay::finished);
    replay.start();
    QVERIFY(finished.wait(5000));
    // Without this, two runs that both decoded nothing would compare as equal.
    QVERIFY(!played.events.isEmpty());
    QCOMPARE(played.events, live.events);
    QCOMPARE(pipeline.version(), device.version());
    QCOMPARE(pipeline.state().shownLog->size(), device.state().shownLog->size());
    // The log shows the recorded times, the written string among them.
    const PacketList &log = *pipeline.state().shownLog;
    QCOMPARE(log.first().time, written());
    QVERIFY(std::any_of(log.cbegin(), log.cend(),
                        [](const Packet &packet) { return packet.state == Packet::Sent; }));
}

void TestReplay::replayKeepsTheRecordedPace()
{
    // Two lines a second apart, played as recorded: the second waits for its time.
    Capture capture;
    capture.append(written(), ">PB=11111;4\r\n");
    capture.append(written() + 1000 / MsPerDay, ">PB=11112;5\r\n");
    RecordingDecoderHost host;
    ReceivePipeline pipeline(host);
    // Speed 1 is the recorded pace.
    Replay replay(pipeline, capture, 1);
    QSignalSpy finished(&replay, &Replay::finished);
    QElapsedTimer clock;
    // Started before the replay, so the time measured covers all of it and the check for 1000 ms
    // below cannot fail through a late clock.
    clock.start();
    replay.start();
    QTRY_COMPARE(pipeline.state().rawChunks.size(), 1);
    QTest::qWait(200);
    // On a slow machine the second line may already be due here, so the check that it is still
    // waiting is made only with time to spare.
    if (clock.elapsed() < 900)
        QCOMPARE(pipeline.state().rawChunks.size(), 1);
    QVERIFY(finished.wait(5000));
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(pipeline.state().rawChunks.size(), 2);
}

// Gives a main() with an event loop but no GUI, so the timers and signal waits work without a
// display.
QTEST_GUILESS_MAIN(TestReplay)
#include "tst_replay.moc"
