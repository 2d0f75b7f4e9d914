/*
 * Runs the device simulator from the command line. Options that name a trip file make it write
 * that file and exit without entering the event loop; otherwise it starts the simulator, prints
 * the path to connect to and runs until a shutdown request. Bad options exit with 2, a failed
 * write or start with 1.
 */
#include "Options.h"
#include "ShutdownWatch.h"
#include "Simulator.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-devsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    QString error;
    const auto options = parseOptions(QCoreApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "quorvel-devsim: %s (see --help)\n", qPrintable(error));
        return 2;
    }
    Simulator simulator(*options);
    if (!options->tripPath.isEmpty()) {
        if (simulator.writeTrip(&error))
            return 0;
        std::fprintf(stderr, "quorvel-devsim: %s\n", qPrintable(error));
        return 1;
    }
    ShutdownWatch shutdown;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "quorvel-devsim: %s\n", qPrintable(error));
        return 1;
    }
    // Whoever started us learns where to connect from the first line.
    std::printf("%s\n", qPrintable(simulator.clientPath()));
    // Output to a pipe is usually block-buffered, so without this flush the reader could wait
    // indefinitely for the path.
    std::fflush(stdout);
    QObject::connect(&shutdown, &ShutdownWatch::shutdownRequested, &app, &QCoreApplication::quit);
    return app.exec();
}
