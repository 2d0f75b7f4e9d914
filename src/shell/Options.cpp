/*
 * Turns the command line into an Options value, or ends the process with a message when the
 * arguments don't fit together. parse declares the options, lets QCommandLineParser split the
 * arguments, then checks and copies them group by group, so a later check can rely on fields
 * filled by an earlier one. An option that is absent mostly leaves its field at the default from
 * the struct, which often has a meaning of its own, such as 0 or empty. needsNoDisplay is
 * separate: it looks at the raw arguments without a parser or an application object.
 */
#include "shell/Options.h"

#include "shell/Automation.h"
#include "update/UpdateInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Options Options::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configurator for vehicle telematics terminals: live monitoring, settings, traffic log "
        "and service commands over the terminal's USB serial port."));
    // Qt adds -h, --help, --help-all and -v, --version here; needsNoDisplay lists the same
    // spellings by hand, so the two have to agree.
    parser.addHelpOption();
    parser.addVersionOption();
    // The default handed to the option makes value() return "ru" when --lang is absent, so the
    // check after parsing needs no case for a missing language.
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("Language at start: ru (default) or en."),
                                  QStringLiteral("ru|en"), QStringLiteral("ru"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder for downloaded device descriptions (default: %APPDATA%/Quorvel, "
                       "or the XDG data home's Quorvel)."),
        QStringLiteral("DIR"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write one JSON object per line for every hint, value, sent string and "
                       "received chunk to FILE ('-' for standard output)."),
        QStringLiteral("FILE"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Close the window after SECONDS."),
                                       QStringLiteral("SECONDS"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Serial port given by hand, present while PATH exists; HWID defaults to "
                       "USB\\VID_0483&PID_5740&REV_0200. Repeatable."),
        QStringLiteral("PATH[=HWID]"));
    const QCommandLineOption noScan(QStringLiteral("no-scan"),
                                    QStringLiteral("Do not look for USB devices."));
    // The list of actions comes from Automation, so this help text follows the actions known
    // there.
    const QCommandLineOption doAction(
        QStringLiteral("do"),
        QStringLiteral("Run ACTION once the window is up; repeatable, run in order, each "
                       "reported in the trace: %1. save-cfg to a .json or .csv path writes a "
                       "readable document.")
            .arg(Automation::usageList()),
        QStringLiteral("ACTION"));
    // The default address appears in the help text only and is not given to the option. The value
    // itself comes from the initializer of Options::updateUrl, which stays in place when the
    // option is not set; config-url works the same way.
    const QCommandLineOption updateUrl(
        QStringLiteral("update-url"),
        QStringLiteral("The update server, asked for the newest program and the device's news "
                       "(default: \"%1\"; empty: not asked).")
            .arg(QStringLiteral(QUORVEL_UPDATE_URL)),
        QStringLiteral("URL"));
    const QCommandLineOption configUrl(
        QStringLiteral("config-url"),
        QStringLiteral("The configuration service, asked for newer device descriptions, on port "
                       "8089 unless the URL names another (default: \"%1\"; empty: not asked).")
            .arg(QStringLiteral(QUORVEL_CONFIG_URL)),
        QStringLiteral("URL"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Play a capture back through the monitoring page and the data log as if its "
                       "device were attached, writing nothing to any port: a --trace file, a saved "
                       "data log or a file of raw bytes. Implies --no-scan."),
        QStringLiteral("FILE"));
    const QCommandLineOption replaySpeed(
        QStringLiteral("replay-speed"),
        QStringLiteral("Pace of --replay: 1 as recorded (default), 10 ten times faster, max as "
                       "fast as it goes."),
        QStringLiteral("1|10|max"), QStringLiteral("1"));
    // Despite the two names in its placeholder, the option takes one value, as QCommandLineOption
    // allows no more. The second file arrives as the positional argument declared below.
    const QCommandLineOption compareCfg(
        QStringLiteral("compare-cfg"),
        QStringLiteral("Compare two .cfg files of the device type given by --type and print the "
                       "settings that differ (number, caption, A, B), then exit: 0 when they "
                       "are equal, 1 when they differ, 2 when a file or the type cannot be "
                       "used. Needs no display."),
        QStringLiteral("A.cfg B.cfg"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Device type of the files --compare-cfg reads."),
                                  QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print the comparison as JSON."));
    const QCommandLineOption journal(
        QStringLiteral("journal"),
        QStringLiteral("The journal of the terminals' settings: FILE instead of journal.sqlite in "
                       "the data folder."),
        QStringLiteral("FILE"));
    const QCommandLineOption readBack(
        QStringLiteral("read-back"),
        QStringLiteral("Once a terminal took a settings write, read its settings again and "
                       "compare them with what was written (the settings page's Read back)."));
    const QCommandLineOption noJournal(
        QStringLiteral("no-journal"),
        QStringLiteral("Keep no journal: settings are written without a backup in it."));
    const QCommandLineOption journalExport(
        QStringLiteral("journal-export"),
        QStringLiteral("Write the journal's history (every terminal's, or the one of --imei) as "
                       "JSON to PATH ('-' for standard output), then exit: 0 when written, 1 when "
                       "not. Needs no display."),
        QStringLiteral("PATH"));
    const QCommandLineOption imei(QStringLiteral("imei"),
                                  QStringLiteral("The terminal whose history --journal-export "
                                                 "writes."),
                                  QStringLiteral("N"));
    const QCommandLineOption station(
        QStringLiteral("station"),
        QStringLiteral("Configure every terminal plugged in (the ports found, and those of "
                       "--port) as the recipe RECIPE.json says, all at once, and write the "
                       "report (CSV and JSON), then exit: 0 when every terminal was verified (or "
                       "written, where the recipe does not read back), 1 when not. Needs no "
                       "display."),
        QStringLiteral("RECIPE.json"));
    const QCommandLineOption stationReport(
        QStringLiteral("station-report"),
        QStringLiteral("Where --station writes its report: PATH.csv, and PATH.json beside it "
                       "(default: the recipe's)."),
        QStringLiteral("PATH.csv"));
    const QCommandLineOption stationTimeout(
        QStringLiteral("station-timeout"),
        QStringLiteral("How long --station waits for the terminals (default: the recipe's)."),
        QStringLiteral("SECONDS"));
    // An option has to be in this list before process() runs; one left out would be refused as
    // unknown, and isSet or value could not find it.
    parser.addOptions({lang,   dataDir,     trace,         quitAfter,     port,      noScan,
                       replay, replaySpeed, doAction,      updateUrl,     configUrl, compareCfg,
                       type,   json,        journal,       noJournal,     readBack,  journalExport,
                       imei,   station,     stationReport, stationTimeout});
    parser.addPositionalArgument(QStringLiteral("B.cfg"),
                                 QStringLiteral("The second file of --compare-cfg."),
                                 QStringLiteral("[B.cfg]"));
    // process() handles help and version itself and exits on an unknown option or a missing value,
    // so the code below runs only for arguments that could be split.
    parser.process(arguments);

    // Worked out before the first check, so that even a wrong --lang next to --compare-cfg ends
    // with 2 and is not taken for "the files differ".
    const int failure = parser.isSet(compareCfg) ? 2 : 1;
    // Never returns: std::exit ends the process, so the code after a failed check may take the
    // checked condition as met and needs no else branch.
    const auto fail = [failure](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::exit(failure);
    };

    Options options;
    const QString language = parser.value(lang).toLower();
    if (language != u"ru" && language != u"en")
        fail(QStringLiteral("--lang takes ru or en, not '%1'").arg(language));
    // The input was lowercased, so "EN" is taken as well. Past the check only two values are left,
    // and whatever is not en is ru.
    options.language = language == u"en" ? 1 : 0;
    options.dataDir = parser.value(dataDir);
    options.tracePath = parser.value(trace);
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        options.quitAfterSeconds = parser.value(quitAfter).toDouble(&ok);
        if (!ok || !std::isfinite(options.quitAfterSeconds) || options.quitAfterSeconds <= 0 ||
            options.quitAfterSeconds > AutomationStep::LongestWaitSeconds)
            fail(QStringLiteral("--quit-after takes a number of seconds above 0, a day at most"));
    }
    options.ports = parser.values(port);
    options.noScan = parser.isSet(noScan);
    if (parser.isSet(replay)) {
        // Ports were stored just above, so this sees each --port given. A replay stands in for the
        // device, and a real port beside it would be a second source.
        if (!options.ports.isEmpty())
            fail(
                QStringLiteral("--replay plays a capture instead of a device: it takes no --port"));
        options.replayPath = parser.value(replay);
        // Has to come after the plain --no-scan assignment, which would otherwise reset it to
        // false when only --replay was given.
        options.noScan = true;
        const QString speed = parser.value(replaySpeed);
        bool ok = false;
        options.replaySpeed = speed == u"max" ? 0 : speed.toDouble(&ok);
        if (speed != u"max" && (!ok || options.replaySpeed <= 0))
            fail(QStringLiteral("--replay-speed takes a positive number or max, not '%1'")
                     .arg(speed));
    }
    // Both addresses follow the same rules, so each option is paired with the field it fills. The
    // pairs hold pointers because the loop writes through them into options.
    for (const auto &[option, url] :
         {std::pair(&updateUrl, &options.updateUrl), std::pair(&configUrl, &options.configUrl)}) {
        if (!parser.isSet(*option))
            continue;
        *url = QUrl(parser.value(*option));
        // An empty value, as in --update-url=, is let through on purpose: it replaces the built-in
        // address and means that the server is not asked.
        if (!url->isEmpty() && !UpdateInfo::isWebAddress(*url))
            fail(
                QStringLiteral("--%1 takes an http or https address").arg(option->names().first()));
    }
    if (parser.isSet(compareCfg)) {
        // For "--compare-cfg A.cfg B.cfg --type 7" the option's value is A.cfg and the one
        // positional argument is B.cfg. None or two positional arguments fail, as does a missing
        // --type; the type is stored as text and not checked here.
        if (parser.positionalArguments().size() != 1 || !parser.isSet(type))
            fail(QStringLiteral("--compare-cfg takes two files and --type: "
                                "--compare-cfg A.cfg B.cfg --type N"));
        options.compareFiles = {parser.value(compareCfg), parser.positionalArguments().first()};
        options.compareType = parser.value(type);
        options.json = parser.isSet(json);
    } else if (!parser.positionalArguments().isEmpty()) {
        // Only a comparison has a use for a positional argument, so a stray word elsewhere is an
        // error and not silently dropped.
        fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }
    options.noJournal = parser.isSet(noJournal);
    options.readBack = parser.isSet(readBack);
    options.journalPath = parser.value(journal);
    // Tests whether --journal was given, not whether its path is empty, so even --journal= clashes
    // with --no-journal.
    if (options.noJournal && parser.isSet(journal))
        fail(QStringLiteral("--no-journal keeps no journal: it takes no --journal"));
    if (parser.isSet(journalExport)) {
        // An export needs a journal to read, and like a comparison it ends the process with its
        // own status, so the two can't share a run.
        if (options.noJournal || parser.isSet(compareCfg))
            fail(QStringLiteral("--journal-export runs alone: no --no-journal, no --compare-cfg"));
        options.journalExportPath = parser.value(journalExport);
        // isSet is also true for --journal-export=, which would leave an empty path, the same
        // value the field has when no export was asked for.
        if (options.journalExportPath.isEmpty())
            fail(QStringLiteral("--journal-export takes a path, or - for standard output"));
        options.journalImei = parser.value(imei);
    } else if (parser.isSet(imei)) {
        fail(QStringLiteral("--imei chooses the terminal of --journal-export"));
    }
    if (parser.isSet(station)) {
        // The --compare-cfg and --journal-export runs have their own exit status, while --replay
        // and --do work through the window, which a station run does without.
        if (parser.isSet(compareCfg) || parser.isSet(journalExport) || parser.isSet(replay) ||
            parser.isSet(doAction))
            fail(QStringLiteral("--station runs alone: no --compare-cfg, --journal-export, "
                                "--replay or --do"));
        options.stationRecipe = parser.value(station);
        // Stays empty when the option is absent, which leaves the choice of the report's place to
        // the recipe.
        options.stationReport = parser.value(stationReport);
        if (parser.isSet(stationTimeout)) {
            bool ok = false;
            options.stationTimeout = parser.value(stationTimeout).toInt(&ok);
            // 86400 seconds are one day. The range starts at 1 because a stationTimeout of 0 means
            // that the recipe's own time applies; "0", "1.5" and "abc" all fail here.
            if (!ok || options.stationTimeout < 1 || options.stationTimeout > 86400)
                fail(QStringLiteral("--station-timeout takes 1 to 86400 seconds"));
        }
    } else if (parser.isSet(stationReport) || parser.isSet(stationTimeout)) {
        fail(QStringLiteral("--station-report and --station-timeout go with --station"));
    }
    // values() returns the actions in the order typed, and appending keeps it, so the steps run as
    // written. The first action that can't be parsed ends the process with the message the parser
    // left in error.
    for (const QString &action : parser.values(doAction)) {
        QString error;
        const std::optional<AutomationStep> step = AutomationStep::parse(action, &error);
        if (!step)
            fail(error);
        options.steps.append(*step);
    }
    // Runs once the list is complete, since it judges the steps together and not one by one; an
    // empty string means no objection.
    if (const QString error = AutomationStep::checkScript(options.steps); !error.isEmpty())
        fail(error);
    // A user at the window is asked before typed settings are lost; a script is never asked.
    options.asksBeforeClosing = options.steps.isEmpty() && options.quitAfterSeconds == 0;
    return options;
}

// Needs only argc and argv, so it can be asked before an application object exists. argv[0] is
// taken to be the program and skipped, so argc must be at least 1. A new option that works without
// a window has to be added to this list too.
bool Options::needsNoDisplay(int argc, char *argv[])
{
    static const std::array<const char *, 8> answeredAlone = {"--compare-cfg", "--journal-export",
                                                              "--station",     "--help",
                                                              "--help-all",    "-h",
                                                              "--version",     "-v"};
    return std::any_of(argv + 1, argv + argc, [](const char *argument) {
        return std::any_of(answeredAlone.cbegin(), answeredAlone.cend(),
                           [argument](const char *option) {
                               const size_t length = std::strlen(option);
                               // The character after the match must end the argument or be '='.
                               // "--station=r.json" matches because '=' follows the 9 characters
                               // of "--station", while "--station-report=x" has '-' there and
                               // doesn't. Reading argument[length] stays inside the string, since
                               // equal first characters mean it is at least that long.
                               return std::strncmp(argument, option, length) == 0 &&
                                      (argument[length] == 0 || argument[length] == '=');
                           });
    });
}
