// The configuring station with one, eight and sixteen simulated generation-1 terminals of mixed
// types, each on a pseudo-terminal of its own: `quorvel --station` configures and verifies them
// all. Reports the time from the start to the exit, the highest resident size meanwhile, and how
// eight compare with one (the line, not the program, should be the limit). Then sixteen again in
// this process, on the Station page: the longest the event loop was kept from a 10 ms timer,
// which bounds the page's frame time.
#include "core/WindowContext.h"
#include "link/PortDiscovery.h"
#include "ProcessUsage.h"
#include "settings/SettingsImage.h"
#include "station/Station.h"
#include "station/StationPage.h"
#include "station/StationRecipe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QStringList Types = {QStringLiteral("206"), QStringLiteral("207"), QStringLiteral("209"),
                           QStringLiteral("210")};

struct Outcome
{
    double seconds = 0;
    qint64 peakKb = 0;
    int status = -1;
};

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// `count` terminals of mixed types on pseudo-terminals, and a recipe for them, until destroyed.
class Terminals
{
public:
    explicit Terminals(int count)
    {
        const QByteArray reference = SettingsImage::compose(
            {{2, QByteArray::fromHex("51E5")}, {13, QByteArray::fromHex("003C")}});
        if (!writeFile(m_dir.filePath("reference.cfg"), reference.toBase64()) ||
            !writeFile(m_dir.filePath("recipe.json"),
                       R"({"reference": "reference.cfg", "types": [206, 207, 209, 210]})"))
            return;
        for (int i = 0; i < count; ++i) {
            auto simulator = std::make_unique<QProcess>();
            simulator->start(QStringLiteral(DEVSIM_PATH),
                             {"--gen", "1", "--type", Types[i % Types.size()], "--seed",
                              QString::number(i), "--imei",
                              QStringLiteral("8615360300%1").arg(i, 5, 10, QLatin1Char('0'))});
            if (!simulator->waitForReadyRead(5000))
                return;
            m_ports.append(QString::fromLocal8Bit(simulator->readLine()).trimmed());
            m_simulators.push_back(std::move(simulator));
        }
    }
    ~Terminals()
    {
        for (const auto &simulator : m_simulators) {
            simulator->terminate();
            simulator->waitForFinished(3000);
        }
    }
    bool isReady(int count) const { return m_ports.size() == count; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    const QStringList &ports() const { return m_ports; }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_simulators;
    QStringList m_ports;
};

// Configures `count` terminals once with `quorvel --station`; nullopt when the simulators or the
// program do not start.
std::optional<Outcome> configure(int count)
{
    const Terminals terminals(count);
    if (!terminals.isReady(count))
        return std::nullopt;
    QStringList arguments{"--station",        terminals.path("recipe.json"),
                          "--station-report", terminals.path("report.csv"),
                          "--no-scan",        "--no-journal",
                          "--data-dir",       terminals.path("data")};
    for (const QString &port : terminals.ports())
        arguments << "--port" << port;
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(QUORVEL_PATH), arguments);
    if (!program.waitForStarted())
        return std::nullopt;
    Outcome outcome;
    while (!program.waitForFinished(20))
        outcome.peakKb = std::max(outcome.peakKb, ProcessUsage::of(program.processId()).residentKb);
    outcome.seconds = clock.elapsed() / 1000.0;
    outcome.status = program.exitCode();
    return outcome;
}

// The longest gap between two ticks of a 10 ms timer while the station configures `count`
// terminals with its page on show, in milliseconds; -1 when they were not all verified.
qint64 longestStall(int count)
{
    const Terminals terminals(count);
    QString error;
    const std::optional<StationRecipe> recipe =
        StationRecipe::read(terminals.path("recipe.json"), &error);
    if (!terminals.isReady(count) || !recipe)
        return -1;
    ManualPortEnumerator ports(terminals.ports());
    Station station(*recipe, ports, 1);
    WindowContext context(1);
    StationPage page(station, context);
    page.resize(900, 500);
    page.show();
    // The first paint loads the fonts: the program's start, not the terminals' work.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            longest = std::max(longest, sinceTick.elapsed());
        sinceTick.start();
    });
    QEventLoop loop;
    QObject::connect(&station, &Station::done, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    ticks.start(10);
    station.start();
    loop.exec();
    return station.allSucceeded() ? longest : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    double one = 0;
    for (const int count : {1, 8, 16}) {
        const std::optional<Outcome> outcome = configure(count);
        if (!outcome || outcome->status != 0) {
            std::printf("%d terminals: not all verified (exit status %d)\n", count,
                        outcome ? outcome->status : -1);
            return 1;
        }
        if (count == 1)
            one = outcome->seconds;
        std::printf("%2d terminals: %.2f s (%.2f× one), resident at most %lld MB\n", count,
                    outcome->seconds, outcome->seconds / one, outcome->peakKb / 1024);
        std::fflush(stdout);
    }
    const qint64 stall = longestStall(16);
    if (stall < 0) {
        std::printf("16 terminals on the page: not all verified\n");
        return 1;
    }
    std::printf("16 terminals on the page: the event loop kept waiting at most %lld ms\n", stall);
    return 0;
}
