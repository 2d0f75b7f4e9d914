/*
 * Runs one station at a time from a recipe file and shows it in a page below a bar with open and
 * stop buttons. start() reads the recipe, ends any earlier run, holds the device list, then builds
 * the port enumerator, the station and its page in that order, since each is built on the one
 * before. stop() takes them down in reverse and releases the device list. The station's done
 * signal writes the report but does not end the run.
 */
#include "shell/StationDesk.h"

#include "core/WindowContext.h"
#include "i18n/Dictionary.h"
#include "link/DeviceList.h"
#include "link/PortDiscovery.h"
#include "shell/Options.h"
#include "station/Station.h"
#include "station/StationPage.h"
#include "station/StationReport.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"

#include <QDir>
#include <QFileInfo>

using namespace Form;

StationDesk::StationDesk(WindowContext &context, DeviceList &devices, const Options &options,
                         QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_devices(devices)
    , m_givenPorts(options.ports)
    , m_scans(!options.noScan)
    , m_openButton(captioned(flatButton(QStringLiteral("btnStationOpen"), this, QSize(160, 28)),
                             context, QStringLiteral("StationOpen")))
    , m_stopButton(captioned(flatButton(QStringLiteral("btnStationStop"), this, QSize(96, 28)),
                             context, QStringLiteral("StationStop")))
    , m_state(label(QStringLiteral("StationState"), this))
    , m_layout(bare(new QVBoxLayout(this), 8))
{
    setObjectName(QStringLiteral("StationPanel"));
    m_state->setWordWrap(true);
    auto *bar = bare(new QHBoxLayout);
    bar->setSpacing(8);
    bar->addWidget(m_openButton);
    bar->addWidget(m_stopButton);
    bar->addWidget(m_state, 1);
    m_layout->setSpacing(8);
    m_layout->addLayout(bar);
    // Item 1 of the layout is this spacer, with the bar as item 0; start() and stop() count on
    // these positions.
    m_layout->addStretch(1);
    connect(m_openButton, &QToolButton::clicked, this, &StationDesk::openRecipe);
    connect(m_stopButton, &QToolButton::clicked, this, &StationDesk::stop);
    connect(&context, &WindowContext::languageChanged, this, &StationDesk::showState);
    showState();
}

// After the page, the members go in reverse order of declaration, so the station is destroyed
// before the port enumerator it was given.
StationDesk::~StationDesk()
{
    delete m_page; // it follows the station, which goes before the children
}

void StationDesk::openRecipe()
{
    const QString path =
        FileDialogs::askOpen(this, FileDialogs::OpenKind::Other, m_context.language());
    QString error;
    // An empty path, as from a cancelled dialog, does nothing and shows no hint.
    if (!path.isEmpty() && !start(path, &error))
        m_context.showHint(HintKind::Alarm, error);
}

bool StationDesk::start(const QString &path, QString *error)
{
    // Read into a local before anything is stopped: an unusable recipe leaves a running station
    // and its recipe untouched.
    std::optional<StationRecipe> recipe = StationRecipe::read(path, error);
    if (!recipe)
        return false;
    // Ends the earlier run while its recipe is still in m_recipe. If there was one, released() is
    // emitted here, before the devices are held again below.
    stop();
    m_recipe = std::move(recipe);
    // Without a path in the recipe, /data/line.recipe gives /data/station-report.csv.
    m_reportPath =
        m_recipe->reportPath.isEmpty()
            ? QFileInfo(path).absoluteDir().filePath(QStringLiteral("station-report.csv"))
            : m_recipe->reportPath;
    // The station opens the ports; the window's own devices let them go first.
    m_devices.setHeld(true);
    m_ports = createPortEnumerator(m_givenPorts, m_scans);
    m_station = std::make_unique<Station>(*m_recipe, *m_ports, m_context.language());
    if (m_journal)
        m_station->setJournal(m_journal());
    m_page = new StationPage(*m_station, m_context, this);
    // The table takes the height the empty page kept below the bar.
    m_layout->insertWidget(1, m_page, 1);
    // Inserting the page at 1 pushed the spacer to 2; its stretch is taken away so that it doesn't
    // share the height with the page.
    m_layout->setStretch(2, 0);
    // Connected before start(), so a done signal sent during the start is not missed.
    connect(m_station.get(), &Station::done, this, &StationDesk::writeReport);
    m_station->start();
    showState();
    return true;
}

// Without a station it returns at once and emits nothing, so it can be called at any time.
void StationDesk::stop()
{
    if (!m_station)
        return;
    delete std::exchange(m_page, nullptr); // it shows the station's sessions
    // With the page deleted the spacer is item 1 again and gets its stretch back.
    m_layout->setStretch(1, 1);

    m_station.reset();
    m_ports.reset();
    // Only once the station and its enumerator are gone may the device list take the ports;
    // released() comes last, when the desk is already idle.
    m_devices.setHeld(false);
    showState();
    Q_EMIT released();
}

void StationDesk::writeReport()
{
    QString error;
    if (StationReport::write(m_reportPath, m_station->rows(), &error))
        m_context.showHint(HintKind::Success,
                           translate(m_context.language(), QStringLiteral("StationReported"))
                               .arg(QDir::toNativeSeparators(m_reportPath)));
    else
        m_context.showHint(HintKind::Alarm, error);
}

void StationDesk::showState()
{
    const int language = m_context.language();
    m_stopButton->setEnabled(bool(m_station));
    m_state->setText(m_station ? translate(language, QStringLiteral("StationRunning"))
                                     .arg(QDir::toNativeSeparators(m_reportPath))
                               : translate(language, QStringLiteral("StationIdle")));
}
