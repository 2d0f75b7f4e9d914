// The station against simulated terminals on pseudo-terminals, all at once: one configured and
// verified, one whose password is not the recipe's, one unplugged while it writes, one of a type
// the recipe does not cover. What the verified terminal read back must be what it stored
// (--settings-out), byte for byte. The Station page follows them as they go.
#include "core/WindowContext.h"
#include "journal/Journal.h"
#include "link/PortDiscovery.h"
#include "settings/SettingsImage.h"
#include "station/Station.h"
#include "station/StationPage.h"
#include "station/StationRecipe.h"
#include "station/StationSession.h"
#include "station/StationTableModel.h"
#include "support/LiveRun.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QByteArray Reference =
    SettingsImage::compose({{2, QByteArray::fromHex("51E5")}, {13, QByteArray::fromHex("003C")}});

// Terminals on pseudo-terminals, each behind a link of its own in the run's folder; the station
// finds them there as ports given by hand.
class Bench
{
public:
    ~Bench()
    {
        for (const auto &[terminal, simulator] : m_simulators)
            LiveRun::stop(*simulator);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString link(int terminal) const { return path(QStringLiteral("t%1").arg(terminal)); }
    QString stored(int terminal) const
    {
        return path(QStringLiteral("stored%1.cfg").arg(terminal));
    }
    static QString imei(int terminal) { return QStringLiteral("86153603000000%1").arg(terminal); }

    // Plugs terminal `terminal` in (again): a type-206 generation-1 terminal unless `extra`
    // says otherwise.
    bool plug(int terminal, const QStringList &extra = {})
    {
        auto simulator = std::make_unique<QProcess>();
        simulator->start(QStringLiteral(DEVSIM_PATH),
                         QStringList{"--gen", "1", "--strict", "--seed", QString::number(terminal),
                                     "--imei", imei(terminal), "--link", link(terminal),
                                     "--settings-out", stored(terminal)} +
                             extra);
        if (!simulator->waitForReadyRead(5000))
            return false;
        m_simulators[terminal] = std::move(simulator);
        return true;
    }
    // Pulls the terminal's cable: its line ends at once.
    void unplug(int terminal) { m_simulators.at(terminal)->kill(); }

    // Terminal 1's own server port, as the overrides table gives it after its "imei,".
    static QByteArray ownServerPort() { return "206_2_1\r\n" + imei(1).toLatin1() + ",20966\r\n"; }

    // The reference, the overrides table (`overrides` after its "imei,") and the recipe.
    bool writeRecipe(const QByteArray &json, const QByteArray &overrides = ownServerPort())
    {
        QFile reference(path("reference.cfg"));
        QFile csv(path("terminals.csv"));
        QFile recipe(path("recipe.json"));
        return reference.open(QIODevice::WriteOnly) && reference.write(Reference.toBase64()) > 0 &&
               csv.open(QIODevice::WriteOnly) && csv.write("imei," + overrides) > 0 &&
               recipe.open(QIODevice::WriteOnly) && recipe.write(json) > 0;
    }
    std::optional<StationRecipe> recipe()
    {
        QString error;
        std::optional<StationRecipe> recipe = StationRecipe::read(path("recipe.json"), &error);
        if (!recipe)
            qWarning("%s", qPrintable(error));
        return recipe;
    }
    QStringList ports(int count) const
    {
        QStringList ports;
        for (int terminal = 1; terminal <= count; ++terminal)
            ports.append(link(terminal));
        return ports;
    }

private:
    QTemporaryDir m_dir;
    std::map<int, std::unique_ptr<QProcess>> m_simulators;
};

QByteArray storedImage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QByteArray::fromBase64(file.readAll()) : QByteArray();
}

QMap<int, QByteArray> recordsOf(const QByteArray &image)
{
    QMap<int, QByteArray> result;
    for (const SettingsImage::Record &record : SettingsImage::parse(image))
        result.insert(record.number, record.data);
    return result;
}

// The station over the ports given, in English.
struct StationRun
{
    StationRun(const StationRecipe &recipe, const QStringList &ports)
        : enumerator(ports)
        , station(recipe, enumerator, 1)
    {
    }

    StationSession *session(const QString &port) const
    {
        for (StationSession *session : station.sessions()) {
            if (session->row().port == port)
                return session;
        }
        return nullptr;
    }
    StationRow row(const QString &port) const
    {
        const StationSession *found = session(port);
        return found ? found->row() : StationRow();
    }

    ManualPortEnumerator enumerator;
    Station station;
};

QString describe(const QList<StationRow> &rows)
{
    QStringList lines;
    for (const StationRow &row : rows)
        lines.append(row.port + u' ' + row.imei + u' ' + row.state + u' ' + row.message);
    return lines.join(u'\n');
}

// Runs the station over the first terminal alone until it is done: its row; nullopt when the
// recipe is refused or the station is not done in time.
std::optional<StationRow> configureFirst(Bench &bench)
{
    const std::optional<StationRecipe> recipe = bench.recipe();
    if (!recipe)
        return std::nullopt;
    StationRun run(*recipe, bench.ports(1));
    QSignalSpy done(&run.station, &Station::done);
    run.station.start();
    if (!done.wait(60000)) {
        qWarning("%s", qPrintable(describe(run.station.rows())));
        return std::nullopt;
    }
    return run.row(bench.link(1));
}

} // namespace

class TestStationLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fourTerminals();
    void unpluggedTerminalIsRetried();
    void readBackFindsAForgottenWrite();
    void olderSoftwareIsLeftAlone();
    void overrideTheTerminalCannotTake_data();
    void overrideTheTerminalCannotTake();
    void headless();
};

void TestStationLive::fourTerminals()
{
    Bench bench;
    QVERIFY(bench.writeRecipe(R"({"references": {"206": "reference.cfg"},
                                  "overrides": "terminals.csv", "verify": true})"));
    QVERIFY(bench.plug(1));
    QVERIFY(bench.plug(2, {"--password", "123456"}));
    QVERIFY(bench.plug(3, {"--write-time", "5000"}));
    QVERIFY(bench.plug(4, {"--type", "210"}));
    const std::optional<StationRecipe> recipe = bench.recipe();
    QVERIFY(recipe);
    Journal journal;
    QVERIFY(journal.open(bench.path("journal.sqlite")));
    StationRun run(*recipe, bench.ports(4));
    run.station.setJournal(&journal);
    WindowContext context(1);
    StationPage page(run.station, context);
    QSignalSpy tableChanged(page.model(), &QAbstractItemModel::dataChanged);

    // What each terminal reported, the read-back last.
    QHash<QString, QByteArray> lastRead;
    QObject::connect(&run.station, &Station::sessionStarted, [&](StationSession *session) {
        QObject::connect(
            session, &StationSession::settingsRead,
            [&, session](const QByteArray &image) { lastRead.insert(session->row().port, image); });
    });
    // The third terminal's cable is pulled while it stores the write it was sent.
    QObject::connect(&run.station, &Station::sessionChanged, [&](StationSession *session) {
        if (session->row().port == bench.link(3) &&
            session->state() == StationSession::State::Writing)
            QTimer::singleShot(300, [&bench] { bench.unplug(3); });
    });
    QSignalSpy done(&run.station, &Station::done);
    run.station.start();
    QVERIFY2(done.wait(60000), qPrintable(describe(run.station.rows())));

    const QList<StationRow> rows = run.station.rows();
    QCOMPARE(rows.size(), 4);
    const StationRow verified = run.row(bench.link(1));
    QCOMPARE(verified.state, QStringLiteral("verified"));
    QCOMPARE(verified.imei, Bench::imei(1));
    QCOMPARE(verified.type, QStringLiteral("206"));
    QVERIFY(!verified.name.isEmpty() && !verified.software.isEmpty());
    QVERIFY2(verified.changes.contains("Port: 0 → 20966"), qPrintable(verified.changes.join("; ")));
    QVERIFY(verified.readMs >= 0 && verified.writeMs >= 0 && verified.verifyMs >= 0);
    // Read back byte for byte as stored, and stored as the recipe and the override say.
    const QByteArray stored = storedImage(bench.stored(1));
    QVERIFY(!stored.isEmpty());
    QCOMPARE(lastRead.value(bench.link(1)), stored);
    QCOMPARE(recordsOf(stored).value(2), QByteArray::fromHex("51E6"));
    QCOMPARE(recordsOf(stored).value(13), QByteArray::fromHex("003C"));

    const StationRow wrongPassword = run.row(bench.link(2));
    QCOMPARE(wrongPassword.state, QStringLiteral("failed"));
    QCOMPARE(wrongPassword.message,
             QStringLiteral("wrong password: the terminal does not take the recipe's"));
    QVERIFY(wrongPassword.changes.isEmpty());
    QVERIFY(!QFile::exists(bench.stored(2)));

    const StationRow unplugged = run.row(bench.link(3));
    QCOMPARE(unplugged.state, QStringLiteral("failed"));
    QCOMPARE(unplugged.message, QStringLiteral("unplugged during the write"));
    QVERIFY(!QFile::exists(bench.stored(3)));

    const StationRow uncovered = run.row(bench.link(4));
    QCOMPARE(uncovered.state, QStringLiteral("skipped"));
    QCOMPARE(uncovered.type, QStringLiteral("210"));
    QCOMPARE(uncovered.message, QStringLiteral("type 210 is not in the recipe"));
    QCOMPARE(uncovered.readMs, -1);
    QVERIFY(!run.station.allSucceeded());

    // The page followed the terminals as they went, and shows where each got to.
    QVERIFY(!tableChanged.isEmpty());
    const StationTableModel &table = *page.model();
    QCOMPARE(table.rowCount(), 4);
    const auto cell = [&table](int row, int column) {
        return table.data(table.index(row, column)).toString();
    };
    for (int row = 0; row < 4; ++row) {
        const StationRow shown = run.row(cell(row, StationTableModel::PortColumn));
        QCOMPARE(cell(row, StationTableModel::ImeiColumn), shown.imei);
        QCOMPARE(cell(row, StationTableModel::StateColumn), shown.state);
        QCOMPARE(cell(row, StationTableModel::MessageColumn), shown.message);
    }
    QCOMPARE(page.summary(), QStringLiteral("Terminals: 4 (2 failed, 1 skipped, 1 verified)"));

    // The journal holds the verified write, with what it replaced and what the read-back found.
    const std::optional<JournalTerminal> terminal =
        journal.terminal({Bench::imei(1), verified.name, bench.link(1), "206", verified.software});
    QVERIFY(terminal);
    const QList<JournalEntry> entries = journal.history(terminal->id);
    const auto write = std::find_if(entries.cbegin(), entries.cend(), [](const JournalEntry &e) {
        return e.kind == EntryKind::Write;
    });
    QVERIFY(write != entries.cend());
    QCOMPARE(write->answer, WriteAnswer::Saved);
    QVERIFY2(write->answerText.startsWith("Read back: the terminal holds what was written"),
             qPrintable(write->answerText));
}

void TestStationLive::unpluggedTerminalIsRetried()
{
    Bench bench;
    QVERIFY(bench.writeRecipe(R"({"references": {"206": "reference.cfg"},
                                  "onFailure": {"retry": 1}})"));
    QVERIFY(bench.plug(1, {"--write-time", "5000"}));
    const std::optional<StationRecipe> recipe = bench.recipe();
    QVERIFY(recipe);
    StationRun run(*recipe, bench.ports(1));
    bool pulled = false;
    QObject::connect(&run.station, &Station::sessionChanged, [&](StationSession *session) {
        if (!pulled && session->state() == StationSession::State::Writing) {
            pulled = true;
            QTimer::singleShot(300, [&bench] { bench.unplug(1); });
        }
    });
    // Once the first attempt failed, the terminal comes back on the same port.
    QObject::connect(&run.station, &Station::sessionChanged, [&](StationSession *session) {
        if (session->row().attempts == 1 && session->state() == StationSession::State::Failed)
            QTimer::singleShot(500, [&bench] { QVERIFY(bench.plug(1)); });
    });
    QSignalSpy done(&run.station, &Station::done);
    run.station.start();
    QVERIFY2(done.wait(60000), qPrintable(describe(run.station.rows())));
    const StationRow row = run.row(bench.link(1));
    QCOMPARE(row.state, QStringLiteral("verified"));
    QCOMPARE(row.attempts, 2);
    QCOMPARE(recordsOf(storedImage(bench.stored(1))).value(2), QByteArray::fromHex("51E5"));
    QVERIFY(run.station.allSucceeded());
}

// A terminal that says it took the write and stores nothing is found out by the read-back, tried
// again at once as the recipe allows, and reported with what it holds instead.
void TestStationLive::readBackFindsAForgottenWrite()
{
    Bench bench;
    QVERIFY(bench.writeRecipe(R"({"references": {"206": "reference.cfg"},
                                  "onFailure": {"retry": 1}})"));
    QVERIFY(bench.plug(1, {"--forget-writes"}));
    const std::optional<StationRow> done = configureFirst(bench);
    QVERIFY(done);
    const StationRow &row = *done;
    QCOMPARE(row.state, QStringLiteral("failed"));
    QCOMPARE(row.attempts, 2);
    QVERIFY2(row.message.startsWith("Read back: the terminal holds something else (2)"),
             qPrintable(row.message));
    QVERIFY2(row.differences.contains("Port: 20965 → 0"), qPrintable(row.differences.join("; ")));
    QCOMPARE(row.differences.size(), 2);
}

// A terminal whose software is older than the recipe's minimum gets no settings.
void TestStationLive::olderSoftwareIsLeftAlone()
{
    Bench bench;
    QFile firmware(bench.path("tracker.dfw"));
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write(QByteArray(64, 'F')) == 64);
    firmware.close();
    // The simulator runs 2.05.
    QVERIFY(bench.writeRecipe(R"({"references": {"206": "reference.cfg"},
                                  "firmware": {"image": "tracker.dfw", "minimumVersion": "2.6"}})"));
    QVERIFY(bench.plug(1));
    const std::optional<StationRow> done = configureFirst(bench);
    QVERIFY(done);
    const StationRow &row = *done;
    QCOMPARE(row.state, QStringLiteral("failed"));
    QCOMPARE(row.message,
             QStringLiteral("software 206:14|2.05 is older than the recipe's 2.6: load tracker.dfw "
                            "first"));
    QCOMPARE(row.readMs, -1);
    QVERIFY(!QFile::exists(bench.stored(1)));
}

void TestStationLive::overrideTheTerminalCannotTake_data()
{
    QTest::addColumn<QByteArray>("overrides");
    QTest::addColumn<QString>("message");
    const QByteArray imei = Bench::imei(1).toLatin1();
    QTest::newRow("no such setting") << "206_999_1\r\n" + imei + ",1\r\n"
                                     << "type 206 has no setting 206_999_1";
    QTest::newRow("not a number") << "206_2_1\r\n" + imei + ",port\r\n"
                                  << "206_2_1 takes no value \"port\"";
    QTest::newRow("out of range") << "206_2_1\r\n" + imei + ",70000\r\n"
                                  << "Maximum value parameter \"Port\": 65535";
}

// A terminal whose own values its type cannot take is failed before anything is written.
void TestStationLive::overrideTheTerminalCannotTake()
{
    QFETCH(QByteArray, overrides);
    Bench bench;
    QVERIFY(bench.writeRecipe(R"({"references": {"206": "reference.cfg"},
                                  "overrides": "terminals.csv"})",
                              overrides));
    QVERIFY(bench.plug(1));
    const std::optional<StationRow> done = configureFirst(bench);
    QVERIFY(done);
    const StationRow &row = *done;
    QCOMPARE(row.state, QStringLiteral("failed"));
    QTEST(row.message, "message");
    QVERIFY(!QFile::exists(bench.stored(1)));
}

// quorvel --station, with no display: the report is written and the exit status tells whether
// every terminal was verified.
void TestStationLive::headless()
{
    Bench bench;
    QVERIFY(bench.writeRecipe(R"({"references": {"206": "reference.cfg"}, "report": "out.csv"})"));
    QVERIFY(bench.plug(1));
    QVERIFY(bench.plug(2, {"--type", "210"}));
    for (const auto &[ports, status, results] :
         {std::tuple(bench.ports(1), 0, QStringList{"verified"}),
          std::tuple(bench.ports(2), 1, QStringList{"verified", "skipped"})}) {
        QStringList arguments{"--station",         bench.path("recipe.json"),
                              "--station-timeout", "60",
                              "--no-scan",         "--no-journal",
                              "--trace",           bench.path("trace.jsonl"),
                              "--data-dir",        bench.path("data")};
        for (const QString &port : ports)
            arguments << "--port" << port;
        QProcess quorvel;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        quorvel.setProcessEnvironment(environment);
        quorvel.start(QStringLiteral(QUORVEL_PATH), arguments);
        QVERIFY(quorvel.waitForFinished(90000));
        QVERIFY2(quorvel.exitCode() == status, quorvel.readAllStandardError().constData());
        QFile report(bench.path("out.json"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QJsonArray terminals =
            QJsonDocument::fromJson(report.readAll()).object().value("terminals").toArray();
        QStringList got;
        for (const QJsonValue &terminal : terminals)
            got.append(terminal.toObject().value("result").toString());
        QCOMPARE(got, results);
        QVERIFY(QFile::exists(bench.path("out.csv")));
        QFile trace(bench.path("trace.jsonl"));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QByteArray events = trace.readAll();
        QVERIFY(events.contains(QByteArray("{\"t\":\"station\",\"port\":\"" +
                                           bench.link(1).toUtf8() + "\",\"imei\":\"" +
                                           Bench::imei(1).toUtf8() + "\",\"state\":\"verified\"")));
        // The terminal was spoken to as the settings page speaks to it: who it is, its settings,
        // the write with the password, its settings again.
        QList<QByteArray> sent;
        for (const QByteArray &line : events.split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value("t").toString() == u"sent" &&
                event.value("port").toString() == bench.link(1))
                sent.append(QByteArray::fromHex(event.value("hex").toString().toLatin1()));
        }
        // (A terminal that told who it is while its generation was detected is not asked.)
        while (!sent.isEmpty() && sent.first() == ">I 0\r\n")
            sent.removeFirst();
        const QByteArray read = ">D 15;0\r\n";
        // Every setting it reported is written, as an Apply writes them: what it then stored.
        const QByteArray write = "470913*CONF*" + storedImage(bench.stored(1)).toBase64() + "\r\n";
        QCOMPARE(sent, (QList<QByteArray>{read, write, read}));
    }
}

QTEST_MAIN(TestStationLive)
#include "tst_stationlive.moc"
