/*
 * Turns the simulator's command line into one SimulatorOptions value, or into an error text and no
 * value. An option table supplies names, help texts and textual defaults; parseOptions then reads
 * the options back one after another, converts them and checks their ranges. Defaults take the
 * same path as typed values, so the checks apply to both. The first check that fails sets the
 * error and ends the work, so the caller sees one problem at a time and no half-filled options.
 * Checks run even for options the chosen profile may not use.
 */
#include "Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

namespace {

// Two sensors in the kind:address:dB form that --sensors takes; the first is kind 1, address
// A1B2C3D4E5F6, -67 dB. The text goes through parseSensorList like a typed list, so a malformed
// entry here would make each run without --sensors fail.
const QString DefaultSensors = QStringLiteral("1:A1B2C3D4E5F6:-67,4:010203040506:-80");

// Reads one option as a fraction; both ends count, so 0 and 1 are accepted while 1.5, -0.1, an
// empty value and text such as "half" give nullopt. It sets no error text itself: the caller
// reports its three rates with one shared message.
std::optional<double> rate(const QCommandLineParser &parser, const QString &name)
{
    bool isNumber = false;
    const double value = parser.value(name).toDouble(&isNumber);
    if (!isNumber || value < 0 || value > 1)
        return std::nullopt;
    return value;
}

} // namespace

// Parses, then validates in the order of the code below. The first element of arguments must be
// the program name, since QCommandLineParser skips it; without it the first real option would be
// lost. error must point to a string, as it is written without a null check, and it is written
// only on the paths that return nullopt. With --help or --version the function doesn't return at
// all.
std::optional<SimulatorOptions> parseOptions(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Behaves like a telematics terminal on the far end of a serial line.\n"
        "By default it opens a pseudo-terminal pair, prints the path of the slave side as its\n"
        "first line on stdout and serves until stdin (a pipe or a terminal) closes or it gets\n"
        "SIGTERM (any other stdin, such as /dev/null, is not watched). Output runs at\n"
        "115200 bit/s. Settings start from the defaults of the type's settings description\n"
        "(a small built-in set when the program has none)."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Entries with a value name take a value; the others are plain switches read with isSet. The
    // last string of an entry, where there is one, is the default that value() returns when the
    // option is absent; without it value() gives an empty string. The help texts repeat many
    // defaults by hand, so change both together, and keep each default inside the range checked
    // below.
    parser.addOptions({
        {QStringLiteral("gen"),
         QStringLiteral("Protocol generation: 1 (text records, the default), 2 (binary frames) "
                        "or 3 (the BLE sensor hub, type 250)."),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("type"),
         QStringLiteral("Device type a generation-1 terminal reports, 5 to 249 (default 206)."),
         QStringLiteral("N"), QStringLiteral("206")},
        {QStringLiteral("imei"),
         QStringLiteral("IMEI a generation-1 terminal reports, 15 digits (default "
                        "861536030196437), so that several simulators are several terminals."),
         QStringLiteral("N"), QStringLiteral("861536030196437")},
        {QStringLiteral("console"),
         QStringLiteral("Be the plain-text console terminal (type 1) instead. It tells its "
                        "device number and IMEI as >DN and >MN records after its banner and "
                        "answers \"settings get\" with an >SF record, as a generation-1 "
                        "terminal does.")},
        {QStringLiteral("link"), QStringLiteral("Also make a symlink PATH to the pty slave."),
         QStringLiteral("PATH")},
        {QStringLiteral("device"),
         QStringLiteral(
             "Serve an existing serial device (set to 115200 8N1 raw) instead of a new pty."),
         QStringLiteral("PATH")},
        {QStringLiteral("flood"), QStringLiteral("Write at full speed instead of 115200 bit/s.")},
        {QStringLiteral("continuous"),
         QStringLiteral("Start the next round of records as soon as the last one is out, instead "
                        "of once a second (with --flood: as fast as the port takes them).")},
        {QStringLiteral("settings"),
         QStringLiteral(
             "Preload the settings of a .cfg file (one line: the Base64 of a settings image)."),
         QStringLiteral("FILE")},
        {QStringLiteral("settings-out"),
         QStringLiteral("After every settings write the terminal takes, save all it now stores "
                        "to FILE as a .cfg file (the Base64 of its settings image). The hub "
                        "saves its slots as the settings of type 250."),
         QStringLiteral("FILE")},
        {QStringLiteral("strict"),
         QStringLiteral("Refuse a whole settings write that holds a setting the type does not "
                        "know or a value of the wrong length for it; the hub refuses a slot "
                        "with a sensor type other than 0 to 4.")},
        {QStringLiteral("forget-writes"),
         QStringLiteral("Answer a settings write as taken (SR=1) but store nothing of it, as a "
                        "terminal whose flash fails.")},
        {QStringLiteral("write-time"),
         QStringLiteral("Answer a settings write MS milliseconds after it came, as a terminal "
                        "whose flash is slow (default 0: at once); unplugging it meanwhile "
                        "leaves the write unanswered."),
         QStringLiteral("MS"), QStringLiteral("0")},
        {QStringLiteral("password"),
         QStringLiteral("Device password, setting 5 (default 470913; a --settings file may "
                        "bring its own)."),
         QStringLiteral("TEXT"), QStringLiteral("470913")},
        {QStringLiteral("sensors"),
         QStringLiteral("Sensors the hub's search finds: kind:address:dB,... with the address as "
                        "the configurator shows it, or \"none\" (default: two sensors)."),
         QStringLiteral("LIST"), DefaultSensors},
        {QStringLiteral("firmware-out"),
         QStringLiteral("Write a firmware image uploaded to a generation-1 terminal to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("memory-blocks"),
         QStringLiteral("Blocks of 256 bytes in a generation-1 terminal's memory (default 4096)."),
         QStringLiteral("N"), QStringLiteral("4096")},
        {QStringLiteral("split"),
         QStringLiteral("Cut output into random chunks of 1 to N bytes written apart (default 0: "
                        "no cuts). Firmware requests always go out whole."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("noise"),
         QStringLiteral("Chance (0 to 1) of garbage bytes before each record."),
         QStringLiteral("RATE"), QStringLiteral("0")},
        {QStringLiteral("corrupt"),
         QStringLiteral("Chance (0 to 1) of a flipped bit in each memory block sent and each "
                        "firmware piece received."),
         QStringLiteral("RATE"), QStringLiteral("0")},
        {QStringLiteral("drop-reply"),
         QStringLiteral("Chance (0 to 1) that a request goes unanswered."), QStringLiteral("RATE"),
         QStringLiteral("0")},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of every random choice, for runs that repeat exactly."),
         QStringLiteral("S")},
        {QStringLiteral("script"),
         QStringLiteral(
             "Send a recorded sequence instead of a profile. Lines: \"hex: 3E4920...\", \"text: "
             ">DN=12345\" (CR LF appended), \"delay: 250\" (ms), \"#\" comments."),
         QStringLiteral("FILE")},
        {QStringLiteral("verbose"), QStringLiteral("Log what is received and sent on stderr.")},
        {QStringLiteral("trip"),
         QStringLiteral("Write what the terminal sends in a trip to FILE, as the configurator's "
                        "trace with a round a second (for --replay), and exit, serving no line."),
         QStringLiteral("FILE")},
        {QStringLiteral("trip-minutes"),
         QStringLiteral("Length of the --trip in minutes (default 60)."), QStringLiteral("N"),
         QStringLiteral("60")},
    });
    // parse() is used instead of process() because process() would print the error and exit by
    // itself, while this way the caller gets the text. It fails on unknown options and on options
    // that lack their value. The price is that help and version have to be handled by hand below.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Reached only after a successful parse, so --help next to an unknown option reports the error
    // instead of the help. showHelp ends the process with exit code 0.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // showVersion ends the process too, so neither request gets as far as the checks below.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // Catches stray words, such as a value given to a switch: in "--flood 5" the 5 is left over as
    // a positional argument and is refused.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    SimulatorOptions options;
    // No conversion flag is needed: toInt gives 0 for text that is no number or doesn't fit an
    // int, and 0 is outside 1 to 3. If an option is repeated, value() returns the last one.
    const int generation = parser.value(QStringLiteral("gen")).toInt();
    if (generation < 1 || generation > 3) {
        *error = QStringLiteral("--gen takes 1, 2 or 3");
        return std::nullopt;
    }
    // The last arm stands for generation 1 only because the check above has let nothing but 1, 2
    // and 3 through; a new generation needs its own arm as well as a wider range.
    options.profile = generation == 2   ? SimulatorOptions::Profile::Generation2
                      : generation == 3 ? SimulatorOptions::Profile::Hub
                                        : SimulatorOptions::Profile::Generation1;
    // Order sets the precedence: --console replaces the profile chosen by --gen, and a script
    // file, tested after it, replaces both. With "--gen 3 --console --script f" the profile is
    // Script. An invalid --gen has already been refused by then, even if it would have been
    // overridden.
    if (parser.isSet(QStringLiteral("console")))
        options.profile = SimulatorOptions::Profile::Console;
    options.scriptFile = parser.value(QStringLiteral("script"));
    // The test is on the text and not on isSet, so an empty --script value counts as no script and
    // leaves the profile alone.
    if (!options.scriptFile.isEmpty())
        options.profile = SimulatorOptions::Profile::Script;

    // As with --gen, text that is no number becomes 0 and falls below the lower limit of 5. The
    // default 206 lets runs with other profiles pass this check.
    options.type = parser.value(QStringLiteral("type")).toInt();
    if (options.type < 5 || options.type > 249) {
        *error = QStringLiteral("--type takes a generation-1 type, 5 to 249");
        return std::nullopt;
    }
    // Kept as text, so leading zeros survive. toLatin1 makes one byte per character, which lets
    // the size test count characters. Only length and digits are checked, not whether the last
    // digit is a correct check digit.
    options.imei = parser.value(QStringLiteral("imei")).toLatin1();
    if (options.imei.size() != 15 || !std::all_of(options.imei.cbegin(), options.imei.cend(),
                                                  [](char c) { return c >= '0' && c <= '9'; })) {
        *error = QStringLiteral("--imei takes 15 digits");
        return std::nullopt;
    }
    // The paths here and below are taken as typed and stay empty when the option is absent; no
    // file is opened or tested at this point.
    options.linkPath = parser.value(QStringLiteral("link"));
    options.devicePath = parser.value(QStringLiteral("device"));
    options.flood = parser.isSet(QStringLiteral("flood"));
    options.continuous = parser.isSet(QStringLiteral("continuous"));
    options.settingsFile = parser.value(QStringLiteral("settings"));
    options.settingsOut = parser.value(QStringLiteral("settings-out"));
    options.strict = parser.isSet(QStringLiteral("strict"));
    options.forgetWrites = parser.isSet(QStringLiteral("forget-writes"));
    options.password = parser.value(QStringLiteral("password")).toLatin1();
    // The password field alone can't tell a typed password from the default. This flag can:
    // "--password 470913" gives the same text as no option but sets it to true.
    options.passwordGiven = parser.isSet(QStringLiteral("password"));
    options.firmwareOut = parser.value(QStringLiteral("firmware-out"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));

    // The list is parsed whatever the profile, so a bad --sensors value stops a generation-1 run
    // too.
    const auto sensors = parseSensorList(parser.value(QStringLiteral("sensors")));
    if (!sensors) {
        *error =
            QStringLiteral("--sensors wants kind:address:dB,... (address 12 hex digits) or none");
        return std::nullopt;
    }
    options.sensors = *sensors;

    // Shared by the integer conversions below; each one overwrites it, so it has to be tested
    // before the next conversion.
    bool isNumber = false;
    options.memoryBlocks = parser.value(QStringLiteral("memory-blocks")).toInt(&isNumber);
    if (!isNumber || options.memoryBlocks < 1) {
        *error = QStringLiteral("--memory-blocks takes a number of blocks, 1 or more");
        return std::nullopt;
    }
    options.writeMs = parser.value(QStringLiteral("write-time")).toInt(&isNumber);
    // The flag matters here because 0 is allowed: "5s" converts to 0 and would otherwise pass
    // silently as no delay. The same holds for --split, where 0 means no cuts.
    if (!isNumber || options.writeMs < 0) {
        *error = QStringLiteral("--write-time takes milliseconds, 0 or more");
        return std::nullopt;
    }
    options.split = parser.value(QStringLiteral("split")).toInt(&isNumber);
    if (!isNumber || options.split < 0) {
        *error = QStringLiteral("--split takes a chunk size of 1 or more (0: no split)");
        return std::nullopt;
    }
    const auto noise = rate(parser, QStringLiteral("noise"));
    const auto corrupt = rate(parser, QStringLiteral("corrupt"));
    const auto dropReply = rate(parser, QStringLiteral("drop-reply"));
    // All three are read before the test, so the message names them together and doesn't tell
    // which one was wrong. The dereferences below rely on this check.
    if (!noise || !corrupt || !dropReply) {
        *error = QStringLiteral("--noise, --corrupt and --drop-reply take a rate from 0 to 1");
        return std::nullopt;
    }
    options.noise = *noise;
    options.corrupt = *corrupt;
    options.dropReply = *dropReply;
    options.tripPath = parser.value(QStringLiteral("trip"));
    options.tripMinutes = parser.value(QStringLiteral("trip-minutes")).toInt(&isNumber);
    // Checked even when --trip is absent; the default of 60 passes.
    if (!isNumber || options.tripMinutes < 1) {
        *error = QStringLiteral("--trip-minutes takes a number of minutes, 1 or more");
        return std::nullopt;
    }
    // The one field that is assigned only when its option is given; otherwise it keeps what
    // SimulatorOptions starts with. The option has no default text, so converting it
    // unconditionally would fail each run without --seed.
    if (parser.isSet(QStringLiteral("seed"))) {
        // Read as unsigned long long so that large seeds fit; a number too big even for that
        // clears the flag and is refused.
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&isNumber);
        if (!isNumber) {
            *error = QStringLiteral("--seed takes a whole number");
            return std::nullopt;
        }
    }
    return options;
}
