// A capture played back: the configurator runs against the terminal simulator with --trace,
// then plays that trace back with --replay and no device; every value ends as it did live.
// A file that cannot be played is refused at start. A simulated trip played back plots its
// speed at the times the capture gives.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The programs started by the tests inherit the system's environment, with the Qt platform changed
// to offscreen so that they need no display.
QProcessEnvironment headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// The last text and colour of every value of the monitoring page in a trace. The settings
// page's editors, named after the device type and the setting, come with a device: a replay
// has none.
QMap<QString, QString> finalValues(const QByteArray &trace)
{
    // Setting editors have names such as 206_13_1, two numbers joined by an underscore at the
    // start, and are left out. A name such as _Speed does not match and is kept.
    static const QRegularExpression setting("^\\d+_\\d+");
    QMap<QString, QString> values;
    for (const QByteArray &line : trace.split('\n')) {
        // A line that is not a JSON object, such as the empty piece after the last line break,
        // gives an empty object and is passed over by the test below.
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("t").toString() == u"value" &&
            !setting.match(event.value("ident").toString()).hasMatch())
            values.insert(event.value("ident").toString(),
                          event.value("text").toString() + u' ' + event.value("color").toString());
    }
    return values;
}

// The process is asked to end and gets three seconds before it is killed. The last wait collects a
// killed process, so that its QProcess is not destroyed while it still runs.
void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

} // namespace

// These tests run the built programs as separate processes and compare what they leave behind:
// traces, exit codes, error text and a table of samples. For a live comparison the simulator must
// be up first, since its first output line names the port the configurator opens; the trace of
// that run is then the input of the replay. Every test works in its own temporary folder, and
// every wait has a limit, so a program that hangs fails the test instead of blocking it.
class TestReplayLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsAsLive_data();
    void endsAsLive();
    void refusesWhatItCannotPlay_data();
    void refusesWhatItCannotPlay();
    void tripPlotsAtItsOwnTimes();
};

void TestReplayLive::endsAsLive_data()
{
    QTest::addColumn<QStringList>("terminal");
    QTest::newRow("generation 1") << QStringList{"--gen", "1", "--type", "206"};
    QTest::newRow("generation 2") << QStringList{"--gen", "2"};
    QTest::newRow("hub") << QStringList{"--gen", "3"};
}

void TestReplayLive::endsAsLive()
{
    QFETCH(QStringList, terminal);
    QTemporaryDir dir;
    const QString capture = dir.filePath("capture.jsonl");

    QProcess simulator;
    // A fixed seed makes the simulated device repeatable from run to run.
    simulator.start(DEVSIM_PATH, terminal + QStringList{"--seed", "7"});
    QVERIFY(simulator.waitForReadyRead(5000));
    const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    QProcess live;
    live.setProcessEnvironment(headless());
    // The live run ends by itself after six seconds, which closes the capture before it is read.
    // The simulator has to stay up until then.
    live.start(QUORVEL_PATH, {"--port", port, "--no-scan", "--trace", capture, "--lang", "en",
                              "--data-dir", dir.filePath("data"), "--quit-after", "6"});
    QVERIFY(live.waitForFinished(20000));
    stop(simulator);
    QFile captured(capture);
    QVERIFY(captured.open(QIODevice::ReadOnly));
    const QMap<QString, QString> liveValues = finalValues(captured.readAll());
    // With an empty or nearly empty capture the comparison below would pass without proving
    // anything.
    QVERIFY2(liveValues.size() > 3, "the live run routed too little to compare");

    QProcess replay;
    replay.setProcessEnvironment(headless());
    replay.start(QUORVEL_PATH, {"--replay", capture, "--replay-speed", "max", "--trace", "-",
                                "--lang", "en", "--data-dir", dir.filePath("data")});
    QByteArray trace;
    QElapsedTimer clock;
    clock.start();
    // The loop ends at the replay's own end event or after 20 seconds. Output is collected in one
    // array because the event may be split between two reads.
    while (!trace.contains(R"({"t":"replay","state":"end")") && clock.elapsed() < 20000) {
        replay.waitForReadyRead(100);
        trace += replay.readAllStandardOutput();
    }
    QVERIFY2(trace.contains(R"({"t":"replay","state":"end")"), "the replay did not end");
    // A replay has no device to write to, so a single sent event in its trace is a failure.
    QVERIFY2(!trace.contains(R"({"t":"sent")"), "the replay wrote to a device");
    stop(replay);
    const QMap<QString, QString> replayed = finalValues(trace);
    // Comparing value by value lets a failure name the value that differs and show both sides.
    for (auto value = liveValues.cbegin(); value != liveValues.cend(); ++value)
        QVERIFY2(replayed.value(value.key()) == value.value(),
                 qPrintable(value.key() + ": live " + value.value() + ", replayed " +
                            replayed.value(value.key(), "nothing")));
    // The loop looks only for the live values; equal key lists also rule out a value that appeared
    // in the replay alone. The keys of a QMap are sorted, so the order of arrival does not matter.
    QCOMPARE(replayed.keys(), liveValues.keys());
}

void TestReplayLive::refusesWhatItCannotPlay_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "cannot read";
    QTest::newRow("no traffic") << QByteArray(R"({"t":"painted"})"
                                              "\n")
                                << "no received traffic in the file";
}

void TestReplayLive::refusesWhatItCannotPlay()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.jsonl");
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QProcess replay;
    replay.setProcessEnvironment(headless());
    replay.start(QUORVEL_PATH, {"--replay", path, "--data-dir", dir.filePath("data")});
    QVERIFY(replay.waitForFinished(10000));
    // A crash also ends the process, so a normal exit is required before the exit code is read as
    // a refusal.
    QCOMPARE(replay.exitStatus(), QProcess::NormalExit);
    QCOMPARE(replay.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(replay.readAllStandardError());
    // The message has to name the option, the reason and the file, wherever in the text they
    // stand.
    QVERIFY2(error.contains("--replay: ") && error.contains(message) && error.contains(path),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TestReplayLive)
#include "tst_replaylive.moc"

void TestReplayLive::tripPlotsAtItsOwnTimes()
{
    // The expected rows are worked out from the trip file itself, without the configurator, and
    // then compared with the samples it saves from its plot.
    QTemporaryDir dir;
    const QString trip = dir.filePath("trip.jsonl");
    QCOMPARE(QProcess::execute(DEVSIM_PATH, {"--trip", trip, "--trip-minutes", "5", "--seed", "3"}),
             0);

    // What the plot must show: the speed of every GS record, at the start time plus its "ts".
    QFile file(trip);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList expected;
    QDateTime start;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("t").toString() == u"start")
            start = QDateTime::fromString(event.value("time").toString(), Qt::ISODateWithMs);
        if (event.value("t").toString() != u"recv")
            continue;
        const QDateTime time = start.addMSecs(event.value("ts").toInteger());
        // The traffic is stored as hex and one event may hold several records, so it is decoded
        // and split at line breaks. For a record >GS=9;42;153 the part after the sign is 9;42;153,
        // and its second field, 42, is the speed.
        for (const QByteArray &record :
             QByteArray::fromHex(event.value("hex").toString().toLatin1()).split('\n')) {
            if (record.startsWith(">GS="))
                expected.append(time.toString("yyyy-MM-dd hh:mm:ss.zzz") + u',' +
                                QString::fromLatin1(record.mid(4).split(';').value(1)));
        }
    }
    // Five minutes with one record a second give 300. The count also catches a record split
    // between two events, which the search above would miss.
    QCOMPARE(expected.size(), 300);

    const QString samples = dir.filePath("speed.csv");
    QProcess replay;
    replay.setProcessEnvironment(headless());
    // The steps run in the order given: the plot is made and widened to the whole trip only after
    // the replay has ended, so the saved samples cover all of it.
    replay.start(QUORVEL_PATH,
                 {"--replay", trip, "--replay-speed", "max", "--lang", "en", "--data-dir",
                  dir.filePath("data"), "--do", "wait-replay", "--do", "plot:_Speed", "--do",
                  "plot-whole", "--do", "save-samples:" + samples, "--do", "quit"});
    QVERIFY(replay.waitForFinished(30000));
    QFile table(samples);
    QVERIFY(table.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(table.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // The title is quoted because it contains a comma. Taking it off leaves only the data rows for
    // the comparison.
    QCOMPARE(rows.takeFirst(), QStringLiteral("time,\"Speed, km/h\""));
    QCOMPARE(rows, expected);
}
