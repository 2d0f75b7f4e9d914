// The long operations against the terminal simulator, over a line with faults: what arrives is
// exactly what the other side holds, and a terminal that goes away leaves the old file whole.
#include "profiles/StorageModel.h"
#include "support/LiveRun.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Passed to the simulator as its memory size and used again to build the expected bytes, so both
// sides of the comparison follow this one number.
constexpr int MemoryBlocks = 120;

// A file that can't be opened reads as empty, so a missing file fails a comparison with non-empty
// content instead of needing its own check.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOperationsLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeMemoryOverAFaultyLine();
    void firmwareWithDamagedPieces();
    void terminalGoneMidDownload();
};

void TestOperationsLive::wholeMemoryOverAFaultyLine()
{
    LiveRun run;
    QVERIFY(run.start({"--gen", "1", "--memory-blocks", QString::number(MemoryBlocks), "--corrupt",
                       "0.05", "--drop-reply", "0.05", "--seed", "11"},
                      QString(),
                      // Right after the device: the download waits for its memory report.
                      {"wait-device", "dump-all:" + run.path("memory.dump"), "quit"}));
    const QList<QJsonObject> steps = run.steps(120000);
    // One step is expected for each script entry, so index 1 is the download. The size is tested
    // first, which keeps the index valid when the run ended early.
    QVERIFY2(steps.size() == 3 && steps[1].value("ok").toBool(),
             qPrintable(LiveRun::describe(steps)));

    // One request at a time: the next goes out only after the terminal sent something, or
    // after three seconds of silence.
    qint64 lastRequest = -1;
    // Starts true so that the very first request passes, as there is nothing before it to wait
    // for.
    bool answered = true;
    int requests = 0;
    for (const QJsonObject &event : run.events()) {
        const QString type = event.value("t").toString();
        const qint64 ts = event.value("ts").toInteger();
        if (type == u"recv") {
            answered = true;
        } else if (type == u"sent" && QByteArray::fromHex(event.value("hex").toString().toLatin1())
                                          .startsWith(">D 18;")) {
            // The limit is 2900 rather than 3000 ms, which leaves 100 ms of slack between the
            // timer and the trace's timestamps.
            QVERIFY2(answered || ts - lastRequest >= 2900,
                     qPrintable(QStringLiteral("a request %1 ms after the last, unanswered")
                                    .arg(ts - lastRequest)));
            answered = false;
            lastRequest = ts;
            ++requests;
        }
    }
    // At least, not exactly: a request repeated after a fault counts here too.
    QVERIFY(requests >= MemoryBlocks);

    const StorageModel store(MemoryBlocks);
    QByteArray expected;
    for (int block = store.firstBlock(); block < store.firstBlock() + MemoryBlocks; ++block)
        expected += store.block(block);
    QCOMPARE(fileContent(run.path("memory.dump")), expected);
}

void TestOperationsLive::firmwareWithDamagedPieces()
{
    QByteArray image(20000, '\0');
    // A fixed seed gives the same image on every run, so a failure can be repeated.
    QRandomGenerator random(5);
    for (char &byte : image)
        byte = char(random.bounded(256));
    LiveRun run;
    QFile file(run.path("image.fwr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    // Closing writes out the buffered bytes before the other process opens the image.
    file.close();
    QVERIFY(run.start({"--gen", "1", "--corrupt", "0.2", "--seed", "4", "--firmware-out",
                       run.path("received.fwr")},
                      QString(), {"wait-settings", "firmware:" + run.path("image.fwr"), "quit"}));
    const QList<QJsonObject> steps = run.steps(120000);
    QVERIFY2(steps.size() == 3 && steps[1].value("ok").toBool(),
             qPrintable(LiveRun::describe(steps)));
    // The simulator writes this file in its own process, so the content is polled for instead of
    // being read once.
    QTRY_COMPARE(fileContent(run.path("received.fwr")), image);
}

void TestOperationsLive::terminalGoneMidDownload()
{
    LiveRun run;
    // The old file lies at the very path the download is told to write, otherwise its survival
    // would prove nothing.
    QFile old(run.path("memory.dump"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("last week's memory");
    old.close();
    QVERIFY(run.start({"--gen", "1", "--memory-blocks", QString::number(MemoryBlocks)}, QString(),
                      {"wait-settings", "dump-all:" + run.path("memory.dump"), "quit"}));
    // The terminal goes away once the download is under way.
    QVERIFY(run.waitFor("\"state\":\"start\"", 20000));
    // Time for part of the memory to arrive, so that the stop falls inside the transfer and not
    // before it.
    QTest::qWait(2000);
    LiveRun::stop(run.simulator);
    const QList<QJsonObject> steps = run.steps();
    // The download must report failure, yet the script still goes on to its last entry, hence
    // three steps here as well.
    QVERIFY2(steps.size() == 3 && !steps[1].value("ok").toBool(),
             qPrintable(LiveRun::describe(steps)));
    QCOMPARE(fileContent(run.path("memory.dump")), QByteArray("last week's memory"));
}

QTEST_GUILESS_MAIN(TestOperationsLive)
#include "tst_operationslive.moc"
