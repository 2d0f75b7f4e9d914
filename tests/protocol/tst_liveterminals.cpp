// The configurator, headless, against the terminal simulator on a pseudo-terminal: the right
// protocol generation is elected, the identity reaches the device entry and monitoring values
// arrive with their texts and colours. Everything is observed through the --trace stream.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Owns both processes and the history of trace events. The history only grows, so later checks can
// look back over the whole run.
class Run
{
public:
    ~Run()
    {
        // The configurator goes first, while the port it has open still has its other end. Each
        // process gets three seconds to leave by itself before it is killed.
        for (QProcess *process : {&configurator, &simulator}) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }

    bool start(const QStringList &profile, const QString &hardwareId, QString *failure)
    {
        simulator.start(QStringLiteral(DEVSIM_PATH), profile + QStringList{"--seed", "7"});
        // The simulator's first output line is the port's name, so the configurator can't be
        // started until it has come.
        if (!simulator.waitForReadyRead(5000)) {
            *failure = "the simulator printed no port";
            return false;
        }
        const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
        // With an identifier the argument becomes port=identifier, which lets a pseudo-terminal
        // pass for a particular USB device; without one the port goes alone.
        const QString spec = hardwareId.isEmpty() ? port : port + u'=' + hardwareId;
        // Starts from the system's environment and adds one entry, because a process environment
        // set here replaces the inherited one. It has to be set before the start.
        configurator.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            return env;
        }());
        // The trace goes to standard output, where waitFor reads it. The data folder is new for
        // each run, so no saved settings carry over, and the configurator ends by itself if the
        // test does not stop it.
        configurator.start(QStringLiteral(QUORVEL_PATH),
                           {"--port", spec, "--no-scan", "--trace", "-", "--lang", "en",
                            "--data-dir", m_data.path(), "--quit-after", "30"});
        // Zero for every "ms" stamp: the times in the tests count from the launch of the
        // configurator.
        clock.start();
        return configurator.waitForStarted(5000);
    }

    // Waits until an event satisfies `match`; every event read stays in `events`.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs)
    {
        // Looks through the history first, so an event that came during an earlier wait is still
        // found, and a timeout of 0 searches only what has been read already.
        for (const QJsonObject &event : std::as_const(events))
            if (match(event))
                return event;
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < timeoutMs) {
            // Lines already buffered are taken without waiting, since waitForReadyRead reports
            // only new data. The short 100 ms wait brings the loop back to its time limit.
            if (!configurator.canReadLine() && !configurator.waitForReadyRead(100))
                continue;
            while (configurator.canReadLine()) {
                // A line that is not a JSON object becomes an empty object; it stays in the
                // history but has no "t" to match.
                QJsonObject event = QJsonDocument::fromJson(configurator.readLine()).object();
                // The stamp is the time of reading, not of the event itself: lines that pile up
                // between two waits are stamped when the next wait reads them.
                event.insert("ms", clock.elapsed());
                events.append(event);
                // Stops at the first match and leaves the lines after it for the next call.
                if (match(event))
                    return event;
            }
        }
        // Empty means that the time ran out. It can't be mistaken for a match, as each stored
        // event has at least its "ms".
        return {};
    }

    // Only values with "hit" set count; one traced without it is passed over and the wait goes on.
    QJsonObject waitForValue(const QString &ident, int timeoutMs = 5000)
    {
        return waitFor(
            [&ident](const QJsonObject &event) {
                return event.value("t").toString() == u"value" &&
                       event.value("ident").toString() == ident && event.value("hit").toBool();
            },
            timeoutMs);
    }

    QProcess simulator;
    QProcess configurator;
    QElapsedTimer clock;
    QList<QJsonObject> events;

private:
    QTemporaryDir m_data;
};

bool isVersion(const QJsonObject &event, const char *name)
{
    return event.value("t").toString() == u"version" &&
           event.value("version").toString() == QLatin1String(name);
}

} // namespace

class TestLiveTerminals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generation1_data();
    void generation1();
    void generation2();
    void generation3();
    void console();
};

void TestLiveTerminals::generation1_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("clean line") << QStringList{};
    // The same checks run with the records cut up and noise between them, so neither may keep the
    // election or the identity from succeeding.
    QTest::newRow("split and noisy line") << QStringList{"--split", "7", "--noise", "0.3"};
}

void TestLiveTerminals::generation1()
{
    QFETCH(QStringList, faults);
    Run run;
    QString failure;
    QVERIFY2(run.start(QStringList{"--gen", "1", "--type", "206"} + faults, {}, &failure),
             qPrintable(failure));
    const QJsonObject elected =
        run.waitFor([](const QJsonObject &e) { return isVersion(e, "vtVersion1"); }, 8000);
    QVERIFY2(!elected.isEmpty(), "generation 1 was not elected");
    // Timeout 0: the election needed received data, so the first "recv" is in the history by now.
    // Measuring from it leaves out the time the programs took to start.
    const qint64 firstData =
        run.waitFor([](const QJsonObject &e) { return e.value("t").toString() == u"recv"; }, 0)
            .value("ms")
            .toInteger();
    QVERIFY2(elected.value("ms").toInteger() - firstData < 3000, "election took over 3 s");

    // All the conditions must hold in one event, so device events with the identity only partly
    // filled in are skipped until a complete one comes.
    const QJsonObject identity = run.waitFor(
        [](const QJsonObject &e) {
            return e.value("t").toString() == u"device" && e.value("type").toString() == u"206" &&
                   !e.value("name").toString().isEmpty() &&
                   e.value("imei").toString().size() == 15 && !e.value("soft").toString().isEmpty();
        },
        8000);
    QVERIFY2(!identity.isEmpty(), "the identity did not reach the device entry");
    QVERIFY(identity.value("soft").toString().startsWith("206:"));

    const QJsonObject satellites = run.waitForValue("_Satellites");
    QVERIFY(satellites.value("text").toString().toInt() > 0);
    QCOMPARE(satellites.value("color").toString(), QStringLiteral("#5AB762"));
    const QJsonObject voltage = run.waitForValue("_ExternalVoltage");
    QVERIFY(voltage.value("text").toString().toDouble() > 9.0);
    const QJsonObject hint = run.waitFor(
        [](const QJsonObject &e) {
            return e.value("t").toString() == u"hint" &&
                   e.value("text").toString() == u"Connection to device established";
        },
        1000);
    QCOMPARE(hint.value("kind").toInt(), 1);
}

void TestLiveTerminals::generation2()
{
    Run run;
    QString failure;
    QVERIFY2(run.start({"--gen", "2"}, {}, &failure), qPrintable(failure));
    const QJsonObject elected =
        run.waitFor([](const QJsonObject &e) { return isVersion(e, "vtVersion2"); }, 8000);
    QVERIFY2(!elected.isEmpty(), "generation 2 was not elected");
    // Counted from the launch and not from the first data, so this limit includes the
    // configurator's own start.
    QVERIFY(elected.value("ms").toInteger() < 5000);
    const QJsonObject status = run.waitForValue("_ModemStatus");
    QVERIFY(!status.value("text").toString().isEmpty());
    QCOMPARE(status.value("color").toString(), QStringLiteral("#5AB762"));
    QVERIFY(!run.waitForValue("_Uptime").isEmpty());
}

void TestLiveTerminals::generation3()
{
    Run run;
    QString failure;
    QVERIFY2(run.start({"--gen", "3"}, {}, &failure), qPrintable(failure));
    // A silent hub is probed after two seconds and answers with its master information.
    const QJsonObject probe = run.waitFor(
        [](const QJsonObject &e) {
            return e.value("t").toString() == u"sent" && e.value("hex").toString() == u"3110B0AB";
        },
        6000);
    QVERIFY2(!probe.isEmpty(), "the hub was not probed");
    const QJsonObject elected =
        run.waitFor([](const QJsonObject &e) { return isVersion(e, "vtVersion3"); }, 5000);
    QVERIFY2(!elected.isEmpty(), "generation 3 was not elected");
    // Timed from the probe, because the hub says nothing until it is asked; the two seconds before
    // the probe are not held against the election.
    QVERIFY(elected.value("ms").toInteger() - probe.value("ms").toInteger() < 3000);
    const QJsonObject hub = run.waitFor(
        [](const QJsonObject &e) {
            // Twelve characters are the six name bytes written as hex digits.
            return e.value("t").toString() == u"device" && e.value("type").toString() == u"250" &&
                   e.value("name").toString().size() == 12;
        },
        5000);
    QVERIFY2(!hub.isEmpty(), "the hub's identity did not reach the device entry");
    const QJsonObject refusal = run.waitFor(
        [](const QJsonObject &e) {
            return e.value("t").toString() == u"hint" &&
                   e.value("text").toString() == u"Not allow for this device";
        },
        3000);
    QCOMPARE(refusal.value("kind").toInt(), 2);

    // The settings are read once, and each sensor is read after the reply to the read before.
    const auto isSent = [](const QJsonObject &e, const QString &prefix) {
        return e.value("t").toString() == u"sent" && e.value("hex").toString().startsWith(prefix);
    };
    // Sensors are numbered from 0 in the request's last byte before the rest, so 02 is the third.
    // Once it has been sent, the whole sequence checked below is in the history.
    QVERIFY2(
        !run.waitFor([&](const QJsonObject &e) { return isSent(e, "3110B402"); }, 5000).isEmpty(),
        "the third sensor was not read");
    // The condition never holds, so this reads events for the full 1.5 seconds. Without it a
    // repeated settings request would come too late to be counted.
    run.waitFor([](const QJsonObject &) { return false; }, 1500); // anything that follows
    QStringList exchange; // the requests after the probe, and "reply" for what came between
    for (const QJsonObject &event : std::as_const(run.events)) {
        // Master requests are left out, as the probe may have gone out more than once and is not
        // part of this exchange.
        if (isSent(event, "3110") && !isSent(event, "3110B0"))
            exchange.append(event.value("hex").toString());
        else if (event.value("t").toString() == u"recv" && !exchange.isEmpty() &&
                 exchange.constLast() != u"reply")
            exchange.append(QStringLiteral("reply"));
    }
    // Requests and replies must alternate. Entries 4 and 6 are compared with themselves, which
    // only holds their places; their prefixes are checked next. value() gives an empty string for
    // a missing index, so a short exchange fails the comparison instead of reading out of range.
    QCOMPARE(exchange.mid(0, 7), (QStringList{"3110B1F5", "reply", "3110B400B4", "reply",
                                              exchange.value(4), "reply", exchange.value(6)}));
    QVERIFY(exchange.value(4).startsWith(u"3110B401"));
    QVERIFY(exchange.value(6).startsWith(u"3110B402"));
    // Counts over the whole exchange, not just its first seven entries, so a later second read of
    // the settings fails too.
    QCOMPARE(exchange.count(QStringLiteral("3110B1F5")), 1);
}

void TestLiveTerminals::console()
{
    Run run;
    QString failure;
    // The identifier makes the configurator take this port for the console, as --console alone
    // only tells the simulator what to play.
    QVERIFY2(run.start({"--console"}, "USB\\VID_0483&PID_5742&REV_0200", &failure),
             qPrintable(failure));
    // The first hint, the console's firmware notice, is in the language of --lang already.
    const QJsonObject hint =
        run.waitFor([](const QJsonObject &e) { return e.value("t").toString() == u"hint"; }, 8000);
    QCOMPARE(hint.value("text").toString(), "You should update firmware to 2.xx version");
    // The console announces itself in generation-1 records; its settings page gives it the
    // factory password, which unlocks it, and its settings arrive.
    QVERIFY2(!run.waitFor([](const QJsonObject &e) { return isVersion(e, "vtVersion1"); }, 8000)
                  .isEmpty(),
             "the console was not recognised");
    // The whole "sent" event must match, so the password has to go out as a write of its own, with
    // nothing joined to it.
    const QJsonObject password = run.waitFor(
        [](const QJsonObject &e) {
            return e.value("t").toString() == u"sent" &&
                   e.value("hex").toString() == u"3437303931330D0A";
        },
        5000);
    QVERIFY2(!password.isEmpty(), "the password did not go out");
    // One value is enough; which setting comes first is left open.
    const QJsonObject setting = run.waitFor(
        [](const QJsonObject &e) {
            return e.value("t").toString() == u"value" &&
                   e.value("ident").toString().startsWith(u"1_") && e.value("hit").toBool();
        },
        5000);
    QVERIFY2(!setting.isEmpty(), "no setting reached the settings page");
}

// The test itself only runs processes and reads their output, so it needs no GUI; the windows live
// in the configurator's process.
QTEST_GUILESS_MAIN(TestLiveTerminals)
#include "tst_liveterminals.moc"
