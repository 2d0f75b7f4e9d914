/*
 * Takes a station from recipe to report without a window. It reads the recipe, starts the station
 * and blocks in a local event loop until the station is done or the time is up. The rows are then
 * printed, written as a report and summed up in the exit code.
 */
#include "station/StationRun.h"

#include "journal/Journal.h"
#include "link/PortDiscovery.h"
#include "station/Station.h"
#include "station/StationRecipe.h"
#include "station/StationReport.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

namespace StationRun {

int run(const Request &request, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<StationRecipe> recipe = StationRecipe::read(request.recipePath, &error);
    if (!recipe) {
        err << "--station: " << error << Qt::endl;
        return 1;
    }
    QString reportPath = request.reportPath.isEmpty() ? recipe->reportPath : request.reportPath;
    if (reportPath.isEmpty())
        reportPath = QStringLiteral("station-report.csv");

    // Declared before the station, as `ports` is, so both are destroyed after it; the station is
    // handed a pointer to one and a reference to the other.
    Journal journal;
    // A journal that does not open costs only a warning, and the run goes on without it.
    if (request.journal &&
        !journal.open(request.journalPath.isEmpty() ? Journal::defaultPath() : request.journalPath))
        err << "--station: no journal: " << journal.errorText() << Qt::endl;

    const std::unique_ptr<PortEnumerator> ports = createPortEnumerator(request.ports, request.scan);
    Station station(*recipe, *ports, request.language);
    if (journal.isOpen())
        station.setJournal(&journal);
    QEventLoop loop;
    QObject::connect(&station, &Station::done, &loop, &QEventLoop::quit);
    QTimer::singleShot(
        (request.timeoutSeconds > 0 ? request.timeoutSeconds : recipe->timeoutSeconds) * 1000,
        &loop, &QEventLoop::quit);
    station.start();
    // quit has no effect on a loop not yet running. Were the station done within start, exec would
    // wait for the timer.
    if (!station.isDone())
        loop.exec();

    const QList<StationRow> rows = station.rows();
    for (const StationRow &row : rows)
        out << row.port << ' ' << (row.imei.isEmpty() ? QStringLiteral("-") : row.imei) << ' '
            << row.state
            << (row.message.isEmpty() ? QString() : QString(QStringLiteral(": ") + row.message))
            << Qt::endl;
    // Written after a time-out too, with the rows as they stand.
    if (!StationReport::write(reportPath, rows, &error)) {
        err << "--station: the report cannot be written: " << error << Qt::endl;
        return 1;
    }
    if (!station.isDone())
        err << "--station: the time ran out before every terminal was through" << Qt::endl;
    return station.allSucceeded() ? 0 : 1;
}

} // namespace StationRun
