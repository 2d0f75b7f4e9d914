// The configuring station with one, eight and sixteen simulated generation-1 terminals of mixed
// types, each on a pseudo-terminal of its own: `quorvel --station` configures and verifies them
// all. Reports the time from the start to the exit, the highest resident size meanwhile, and how
// eight compare with one (the line, not the program, should be the limit).
#include "ProcessUsage.h"
#include "settings/SettingsImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

// Configures `count` terminals once; nullopt when the simulators or the program do not start.
std::optional<Outcome> configure(int count)
{
    QTemporaryDir dir;
    const QByteArray reference = SettingsImage::compose(
        {{2, QByteArray::fromHex("51E5")}, {13, QByteArray::fromHex("003C")}});
    if (!writeFile(dir.filePath("reference.cfg"), reference.toBase64()) ||
        !writeFile(dir.filePath("recipe.json"),
                   R"({"reference": "reference.cfg", "types": [206, 207, 209, 210]})"))
        return std::nullopt;
    std::vector<std::unique_ptr<QProcess>> simulators;
    QStringList arguments{"--station",        dir.filePath("recipe.json"),
                          "--station-report", dir.filePath("report.csv"),
                          "--no-scan",        "--no-journal",
                          "--data-dir",       dir.filePath("data")};
    for (int i = 0; i < count; ++i) {
        auto simulator = std::make_unique<QProcess>();
        simulator->start(QStringLiteral(DEVSIM_PATH),
                         {"--gen", "1", "--type", Types[i % Types.size()], "--seed",
                          QString::number(i), "--imei",
                          QStringLiteral("8615360300%1").arg(i, 5, 10, QLatin1Char('0'))});
        if (!simulator->waitForReadyRead(5000))
            return std::nullopt;
        arguments << "--port" << QString::fromLocal8Bit(simulator->readLine()).trimmed();
        simulators.push_back(std::move(simulator));
    }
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
    for (const auto &simulator : simulators) {
        simulator->terminate();
        simulator->waitForFinished(3000);
    }
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
    return 0;
}
