// Checks the settings descriptions embedded in the program (resources/descriptions/<type>.json):
// their outline per device type, the links between blocks, views and dictionaries, the texts
// of every key, and the setting numbers and kinds that the settings image relies on.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <optional>

namespace {

// The types under test. embeddedTypes compares this list with the resource folder in both
// directions, and addTypeColumn turns it into test rows. The rows of outline_data are written by
// hand, so a new type needs an entry here and a row there.
const QList<int> kEmbeddedTypes = {1,   5,   13,  15,  31,  32,  33,  90,  205, 206,
                                   207, 209, 210, 212, 213, 215, 216, 217, 219, 220,
                                   221, 222, 223, 224, 225, 226, 227, 228, 250};

// The BLE sensor hub: generation 3, no device password, display-only values on setting 0.
constexpr int kHubType = 250;

// The two texts of one key. A language without a line in the description stays empty here, which
// is how texts() notices it.
struct Texts
{
    QString ru;
    QString en;
};

// One parsed description, split into the lists the tests walk through. When `error` is set the
// other members are not filled, so check it first; LOAD_DESCRIPTION does that.
struct Description
{
    // Kept whole for twinTypes, which compares the lists as serialised JSON.
    QJsonObject data;
    QJsonArray sections;
    QJsonArray views;
    QJsonArray dictionaries;
    QHash<QString, Texts> texts; // by key in lower case, as the translation lookup finds them
    QString error;

    // Returns null for an unknown key. The pointer leads into `texts` and is valid only as long as
    // this object lives and the hash is not changed.
    const Texts *textsOf(const QString &key) const
    {
        const auto it = texts.constFind(key.toLower());
        return it == texts.constEnd() ? nullptr : &it.value();
    }
};

// Reads and parses the resource anew on each call, so tests share no state. Failures come back in
// `error`, because the test macros can only be used where they may return from the test itself.
Description load(int type)
{
    Description d;
    QFile file(QStringLiteral(":/descriptions/%1.json").arg(type));
    if (!file.open(QIODevice::ReadOnly)) {
        d.error = QStringLiteral("no embedded description for type %1").arg(type);
        return d;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        d.error =
            QStringLiteral("type %1 does not parse: %2").arg(type).arg(parseError.errorString());
        return d;
    }
    const QJsonObject data = doc.object().value(QStringLiteral("data")).toObject();
    // A missing list would read as an empty array, and loops over it would find no problem at all.
    // So the four lists must exist before a test relies on them.
    for (const char *member :
         {"translations", "sectionList", "settingViewList", "settingDictionaryList"}) {
        if (!data.value(QLatin1String(member)).isArray()) {
            d.error = QStringLiteral("type %1 has no array data.%2").arg(type).arg(member);
            return d;
        }
    }
    d.data = data;
    d.sections = data.value(QStringLiteral("sectionList")).toArray();
    d.views = data.value(QStringLiteral("settingViewList")).toArray();
    d.dictionaries = data.value(QStringLiteral("settingDictionaryList")).toArray();
    for (const QJsonValue &entry : data.value(QStringLiteral("translations")).toArray()) {
        const QJsonObject translation = entry.toObject();
        // Looking the key up creates its entry, so a key without any text is present with two
        // empty strings. If a key is repeated, or differs only in case, its lines land in the same
        // entry and the later text wins.
        Texts &texts = d.texts[translation.value(QStringLiteral("key")).toString().toLower()];
        for (const QJsonValue &line :
             translation.value(QStringLiteral("translationList")).toArray()) {
            // Language codes are compared in lower case, and lines in languages other than these
            // two are passed over.
            const QString lang = line[QStringLiteral("lang")].toString().toLower();
            const QString text = line[QStringLiteral("text")].toString();
            if (lang == QLatin1String("ru"))
                texts.ru = text;
            else if (lang == QLatin1String("en"))
                texts.en = text;
        }
    }
    return d;
}

// Gives an empty string if the member is absent or is no string; a number is not converted to
// text.
QString str(const QJsonValue &v, const char *member)
{
    return v[QLatin1String(member)].toString();
}

// A view without a setting gives an empty object, so the helpers built on this one need no check
// of their own.
QJsonObject settingOf(const QJsonValue &view)
{
    return view[QStringLiteral("setting")].toObject();
}

// Gives -1 when the number is absent, written as text, or not whole: "13" and 13.5 both end as -1.
// Settings are numbered from 0, so -1 cannot be mistaken for a real one.
int numberOf(const QJsonValue &view)
{
    const QJsonValue number = settingOf(view).value(QStringLiteral("number"));
    return number.isDouble() ? number.toInt(-1) : -1;
}

// The byte length as the kind table compares it: integer lengths must be the exact texts.
QString lengthOf(const QJsonValue &view)
{
    // A length of 2 and a length of "2" give the same text here. That suits messages and
    // comparisons; kindOf looks at the JSON type itself and is stricter.
    const QJsonValue length = settingOf(view).value(QStringLiteral("length"));
    return length.isDouble() ? QString::number(length.toInt()) : length.toString();
}

// The range is the fallback for number editors whose view sets no limits of its own.
struct Kind
{
    QString name; // "string", "int/1", ... "signint/4"
    qint64 min = 0;
    qint64 max = 0;
};

// The wire kind of a view's setting; nothing when its type and length match no kind.
std::optional<Kind> kindOf(const QJsonValue &view)
{
    // The type is matched without regard to case, the length of an integer by its exact text. For
    // example, "signInt" with "2" gives signint/2, while "int" with "3" gives nothing.
    const QJsonObject setting = settingOf(view);
    const QString type = setting.value(QStringLiteral("type")).toString().toLower();
    const QJsonValue length = setting.value(QStringLiteral("length"));
    // Text settings may have any length at this point; defaultsFitTheirEditors later compares it
    // with the default.
    if (type == QLatin1String("string")) {
        return Kind{QStringLiteral("string"), 0, 255};
    }
    // An integer setting whose length is a JSON number has no kind: "2" is accepted, 2 is not.
    if (!length.isString())
        return std::nullopt;
    const QString bytes = length.toString();
    if (type == QLatin1String("int")) {
        if (bytes == QLatin1String("1"))
            return Kind{QStringLiteral("int/1"), 0, 255};
        if (bytes == QLatin1String("2"))
            return Kind{QStringLiteral("int/2"), 0, 65535};
        if (bytes == QLatin1String("4"))
            return Kind{QStringLiteral("int/4"), 0, 4294967295LL};
    } else if (type == QLatin1String("signint")) {
        // The signed ranges are symmetric and leave out the lowest value of each width, such as
        // -128 for one byte. A view may still reach it by naming its own minimum, as type 215
        // does.
        if (bytes == QLatin1String("1"))
            return Kind{QStringLiteral("signint/1"), -127, 127};
        if (bytes == QLatin1String("2"))
            return Kind{QStringLiteral("signint/2"), -32767, 32767};
        if (bytes == QLatin1String("4"))
            return Kind{QStringLiteral("signint/4"), -2147483647LL, 2147483647LL};
    }
    return std::nullopt;
}

// Type 15 keeps its schedule (a list of wake-up times) on setting 36 behind a view the
// program has no editor for; that setting is the one allowed outside the kind table.
bool isScheduleListOfType15(int type, const QJsonValue &view)
{
    // All three conditions must hold, so another view of type 15, or the same view type in another
    // description, still has to match a kind.
    return type == 15 && str(view, "type") == QLatin1String("intDictionary") &&
           numberOf(view) == 36;
}

// Reads limits and defaults, which may be JSON numbers or texts. A number loses its fraction; an
// absent value or a text that is no whole number gives nothing, which lets a caller supply a
// fallback.
std::optional<qint64> integerOf(const QJsonValue &v)
{
    if (v.isDouble())
        return qint64(v.toDouble());
    bool ok = false;
    const qint64 value = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Names a view in a problem message, for example "206_13_1 (setting 13)". A view without a usable
// number shows setting -1.
QString describe(const QJsonValue &view)
{
    return QStringLiteral("%1 (setting %2)").arg(str(view, "alias")).arg(numberOf(view));
}

// Adds one row per embedded type, named after it. The tests fetch the column by the name "type",
// so the two must stay in step. Passing false leaves out the hub, which has no device password.
void addTypeColumn(bool withHub)
{
    QTest::addColumn<int>("type");
    for (int type : kEmbeddedTypes) {
        if (withHub || type != kHubType)
            QTest::addRow("%d", type) << type;
    }
}

// This has to be a macro: QVERIFY2 leaves the enclosing function on failure, which must be the
// test and not a helper. It declares `d` in the caller's scope, so one test can load two
// descriptions under different names.
#define LOAD_DESCRIPTION(d, type)                                                                  \
    const Description d = load(type);                                                              \
    QVERIFY2(d.error.isEmpty(), qPrintable(d.error))

// Prints all collected problems in one message, so a single run shows everything wrong with a type
// and not only the first finding.
#define VERIFY_NO_PROBLEMS(problems)                                                               \
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))))

} // namespace

// Most tests run once per device type, load that description, gather their findings in a list and
// fail once at the end. The last tests pin down special cases of single types or pairs of types.
class TestDescriptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void embeddedTypes();
    void outline_data();
    void outline();
    void aliases_data() { addTypeColumn(true); }
    void aliases();
    void dictionaries_data() { addTypeColumn(true); }
    void dictionaries();
    void texts_data() { addTypeColumn(true); }
    void texts();
    void settingNumbers_data() { addTypeColumn(true); }
    void settingNumbers();
    void settingKinds_data() { addTypeColumn(true); }
    void settingKinds();
    void viewsOfOneSettingAgree_data() { addTypeColumn(true); }
    void viewsOfOneSettingAgree();
    void flagViews_data() { addTypeColumn(true); }
    void flagViews();
    void defaultsFitTheirEditors_data() { addTypeColumn(true); }
    void defaultsFitTheirEditors();
    void devicePassword_data() { addTypeColumn(false); }
    void devicePassword();
    void twinTypes_data();
    void twinTypes();
    void scheduleListOfType15();
    void signedByteThresholdsOfType215();
};

// Catches both a description that is embedded but not listed, which the other tests would pass
// over, and a listed one that is not embedded.
void TestDescriptions::embeddedTypes()
{
    QStringList expected;
    for (int type : kEmbeddedTypes)
        expected << QStringLiteral("%1.json").arg(type);
    QStringList found = QDir(QStringLiteral(":/descriptions")).entryList(QDir::Files);
    // Both lists are sorted as text because the numeric order differs from it: "13.json" comes
    // before "5.json".
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(found, expected);
}

// The expected shape of each description, entered by hand. A wanted change to a description, such
// as one more view, needs its row changed too; any other difference points to an accidental edit.
void TestDescriptions::outline_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("subSections");
    QTest::addColumn<int>("views");
    QTest::addColumn<int>("dictionaries");

    const QString server = QStringLiteral("Monitoring server");
    const QString data = QStringLiteral("Data to transfer");
    const QString track = QStringLiteral("Drawing a trajectory");
    const QString inputs = QStringLiteral("Discrete and digital inputs");
    const QString discreteIo = QStringLiteral("Discrete inputs & outputs");
    const QString ble = QStringLiteral("BlueTooth (BLE) sensors");
    const QString modbus = QStringLiteral("Modbus settings");
    const QString quality = QStringLiteral("Driving quality");
    const QString phones = QStringLiteral("Phones");
    const QString sim = QStringLiteral("SIM card");
    const QString sims = QStringLiteral("SIM cards");
    const QString system = QStringLiteral("System");
    const QString interfaces = QStringLiteral("Digital interfaces");

    // The three numbers stand for blocks over all sections, views and dictionaries, in this order.
    auto row = [](int type, const QStringList &captions, int subSections, int views,
                  int dictionaries) {
        QTest::addRow("%d", type) << type << captions << subSections << views << dictionaries;
    };
    // Type 1, for example, has eight sections that hold 44 blocks together, 156 views and 23
    // dictionaries.
    row(1,
        {server, data, "Transfer Waypoints", "Digital input/outputs", interfaces,
         "Phones and modes", sim, "Service"},
        44, 156, 23);
    row(5,
        {server, data, "Transfer Waypoints", "Digital inputs and outputs", interfaces, modbus, ble,
         "Phones and modes", sim, "Service"},
        48, 183, 23);
    row(13, {"Schedule", "Server", sim, system}, 11, 40, 3);
    row(15, {"Schedule", "Data transfer", sims, system}, 14, 54, 6);
    row(31,
        {server, "Package Structure", "Route building", "Discrete inputs & outputs", interfaces,
         phones, sim, system},
        19, 71, 12);
    row(32,
        {server, data, "Iridium packet", "Iridium events", "WiFi settings", track, inputs,
         "Keys settings", system},
        18, 126, 48);
    row(33,
        {server, "Package Structure", "Route building", "Discrete inputs", interfaces,
         "BLE sensors", phones, sim, system},
        44, 195, 30);
    row(90, {interfaces, system}, 10, 23, 4);
    // Types 205 and 206 share one outline, as do the other pairs listed in twinTypes_data, so
    // their rows have to change together.
    row(205, {server, data, track, inputs, phones, sim, system}, 22, 95, 19);
    row(206, {server, data, track, inputs, phones, sim, system}, 22, 95, 19);
    row(207, {server, data, track, inputs, phones, sim, system}, 18, 70, 21);
    row(209, {server, data, track, inputs, phones, sim, system}, 18, 70, 21);
    row(210, {server, data, track, inputs, phones, sim, system}, 20, 80, 12);
    row(212, {server, data, track, inputs, phones, sim, system}, 20, 80, 12);
    row(213, {server, data, track, inputs, quality, phones, sim, system}, 27, 163, 13);
    row(215, {server, data, "Transfer Waypoints", inputs, sim, "Additional options"}, 14, 62, 6);
    row(216, {server, data, track, sim, system}, 13, 52, 2);
    row(217,
        {server, data, track, discreteIo, "Digital inputs", modbus, ble, quality, phones, sim,
         system},
        35, 223, 16);
    row(219, {server, data, track, discreteIo, "Digital inputs", quality, phones, sim, system}, 28,
        176, 17);
    row(220,
        {server, data, track, discreteIo, "Digital inputs", "BlueTooth", "WIFI", quality, phones,
         sim, system},
        30, 194, 21);
    row(221, {server, data, track, sim, system}, 12, 52, 2);
    row(222, {server, data, track, sim, system}, 12, 52, 2);
    row(223, {server, data, track, discreteIo, ble, quality, phones, sim, system}, 21, 71, 8);
    row(224,
        {server, data, track, discreteIo, "Digital inputs", modbus, ble, quality, phones, sim,
         system},
        37, 236, 25);
    row(225, {server, data, track, discreteIo, interfaces, ble, phones, sims, system}, 21, 86, 14);
    row(226, {server, data, track, sim, system, "Scooter settings"}, 15, 54, 3);
    row(227, {server, data, track, discreteIo, ble, quality, phones, sim, system}, 21, 73, 10);
    row(228, {server, data, track, discreteIo, interfaces, ble, quality, phones, sims, system}, 29,
        115, 20);
    row(250, {"Master device", "Sensor #1", "Sensor #2", "Sensor #3"}, 12, 38, 6);
}

// Resolves each section name to its English text and compares the captions in order, so swapped
// sections fail as well.
void TestDescriptions::outline()
{
    QFETCH(int, type);
    QFETCH(QStringList, captions);
    QFETCH(int, subSections);
    QFETCH(int, views);
    QFETCH(int, dictionaries);
    LOAD_DESCRIPTION(d, type);

    QStringList found;
    int subSectionCount = 0;
    for (const QJsonValue &section : d.sections) {
        const Texts *texts = d.textsOf(str(section, "name"));
        // A name without a text puts a marker with the key into the list, so the failed comparison
        // shows which key is at fault.
        found << (texts ? texts->en : QStringLiteral("<no text for %1>").arg(str(section, "name")));
        subSectionCount += section[QStringLiteral("subSectionList")].toArray().size();
    }
    QCOMPARE(found, captions);
    QCOMPARE(subSectionCount, subSections);
    QCOMPARE(d.views.size(), views);
    QCOMPARE(d.dictionaries.size(), dictionaries);
}

// Blocks refer to views by alias only, so an alias must be unique and each one listed must exist.
// A view that no block lists is not reported here.
void TestDescriptions::aliases()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList problems;
    // Filled completely before the blocks are read, since they may refer to any view in the
    // description.
    QSet<QString> viewAliases;
    for (const QJsonValue &view : d.views) {
        const QString alias = str(view, "alias");
        if (alias.isEmpty() || viewAliases.contains(alias))
            problems << QStringLiteral("view alias '%1' empty or repeated").arg(alias);
        viewAliases.insert(alias);
    }
    for (const QJsonValue &section : d.sections) {
        for (const QJsonValue &block : section[QStringLiteral("subSectionList")].toArray()) {
            // An empty list is accepted; a member that is absent or of another type is not, though
            // it would loop just as often.
            const QJsonValue list = block[QStringLiteral("settingViewAliasList")];
            if (!list.isArray())
                problems << QStringLiteral("block %1 has no alias list").arg(str(block, "id"));
            for (const QJsonValue &alias : list.toArray()) {
                if (!viewAliases.contains(alias.toString()))
                    problems << QStringLiteral("block %1 lists %2, which has no view")
                                    .arg(str(block, "id"), alias.toString());
            }
        }
    }
    VERIFY_NO_PROBLEMS(problems);
}

// Checks the link both ways: each dictionary must belong to an existing view and be its only one,
// and each view of type "dictionary" must have one.
void TestDescriptions::dictionaries()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList problems;
    QHash<QString, QString> viewTypes;
    for (const QJsonValue &view : d.views)
        viewTypes.insert(str(view, "alias"), str(view, "type").toLower());

    QSet<QString> withDictionary;
    for (const QJsonValue &dictionary : d.dictionaries) {
        const QString alias = str(dictionary, "settingView");
        // A dictionary whose view does not exist is reported for that alone, even if its alias
        // also occurs twice.
        if (!viewTypes.contains(alias))
            problems << QStringLiteral("dictionary of '%1', which has no view").arg(alias);
        else if (withDictionary.contains(alias))
            problems << QStringLiteral("second dictionary of %1 is never shown").arg(alias);
        withDictionary.insert(alias);

        const QJsonArray items = dictionary[QStringLiteral("items")].toArray();
        QSet<int> numbers;
        for (const QJsonValue &item : items) {
            const QJsonValue number = item[QStringLiteral("number")];
            // An item without a number is entered as 0, so a later item that really has the number
            // 0 is then reported as a repeat.
            if (!number.isDouble() || numbers.contains(number.toInt()))
                problems << QStringLiteral("%1: item number missing or repeated").arg(alias);
            numbers.insert(number.toInt());
        }
        if (items.isEmpty())
            problems << QStringLiteral("dictionary of %1 has no items").arg(alias);
    }
    // Only the exact type "dictionary" requires a list here; the "intDictionary" view of type 15
    // is not held to it.
    for (auto it = viewTypes.cbegin(); it != viewTypes.cend(); ++it) {
        if (it.value() == QLatin1String("dictionary") && !withDictionary.contains(it.key()))
            problems << QStringLiteral("list view %1 has no dictionary").arg(it.key());
    }
    VERIFY_NO_PROBLEMS(problems);
}

// Collects every key that sections, blocks, views and dictionary items refer to, then looks each
// one up. Translations that nothing refers to are not examined.
void TestDescriptions::texts()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList keys;
    for (const QJsonValue &section : d.sections) {
        keys << str(section, "name");
        for (const QJsonValue &block : section[QStringLiteral("subSectionList")].toArray()) {
            // an empty name is a block without a header
            if (block[QStringLiteral("name")].isString())
                keys << str(block, "name");
            else
                keys << str(block, "id");
        }
    }
    for (const QJsonValue &view : d.views)
        keys << str(view, "textBefore") << str(view, "textAfter");
    for (const QJsonValue &dictionary : d.dictionaries) {
        for (const QJsonValue &item : dictionary[QStringLiteral("items")].toArray())
            keys << str(item, "name");
    }

    QStringList problems;
    for (const QString &key : std::as_const(keys)) {
        // An empty key means there is nothing to show, for instance a view without a text after
        // its editor.
        if (key.isEmpty())
            continue;
        const Texts *texts = d.textsOf(key);
        // The key must exist, and a text of nothing but spaces counts as absent.
        if (!texts || texts->ru.trimmed().isEmpty() || texts->en.trimmed().isEmpty())
            problems << QStringLiteral("'%1' lacks a Russian or an English text").arg(key);
    }
    // Many views can use the same key, such as a unit, and each use would repeat the message.
    problems.removeDuplicates();
    VERIFY_NO_PROBLEMS(problems);
}

void TestDescriptions::settingNumbers()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList problems;
    for (const QJsonValue &view : d.views) {
        const int number = numberOf(view);
        // The lower bound also catches views without a usable number, since numberOf gives -1 for
        // them.
        if (number < 0 || number > 255)
            problems << QStringLiteral("%1: number outside 0..255").arg(describe(view));
    }
    VERIFY_NO_PROBLEMS(problems);
}

void TestDescriptions::settingKinds()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList problems;
    for (const QJsonValue &view : d.views) {
        // Only the presence of a kind is tested here; its range matters in
        // defaultsFitTheirEditors.
        if (!kindOf(view) && !isScheduleListOfType15(type, view)) {
            problems << QStringLiteral("%1: type '%2' with length '%3' is no setting kind")
                            .arg(describe(view), settingOf(view)["type"].toString(),
                                 lengthOf(view));
        }
    }
    VERIFY_NO_PROBLEMS(problems);
}

// Several views can edit the same setting, for example the single bits of one word. The first view
// of a number sets the pattern, and each later one with another kind or default is reported along
// with both aliases.
void TestDescriptions::viewsOfOneSettingAgree()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList problems;
    QHash<int, QPair<QString, QString>> firstKind;    // number -> (kind, alias)
    QHash<int, QPair<QString, QString>> factoryValue; // number -> (default, alias), flags aside
    for (const QJsonValue &view : d.views) {
        const int number = numberOf(view);
        if (number == 0)
            continue; // values the program only shows; they are never written
        // Flags are left out of the default check because each of them describes one bit: two
        // flags of one setting may well default to 0 and 1.
        if (str(view, "type").toLower() != QLatin1String("flag")) {
            const QString value = str(view, "defaultValue");
            const auto known = factoryValue.constFind(number);
            if (known == factoryValue.constEnd())
                factoryValue.insert(number, {value, str(view, "alias")});
            else if (known->first != value)
                problems << QStringLiteral("setting %1 defaults to '%2' in %3 but '%4' in %5")
                                .arg(number)
                                .arg(known->first, known->second, value, str(view, "alias"));
        }
        // Built from type and length directly and not by kindOf, so a setting outside the kind
        // table, such as the schedule of type 15, is compared too.
        const QString kind = QStringLiteral("%1/%2").arg(
            settingOf(view)["type"].toString().toLower(), lengthOf(view));
        const auto it = firstKind.constFind(number);
        if (it == firstKind.constEnd())
            firstKind.insert(number, {kind, str(view, "alias")});
        else if (it->first != kind)
            problems << QStringLiteral("setting %1 is %2 in %3 but %4 in %5")
                            .arg(number)
                            .arg(it->first, it->second, kind, str(view, "alias"));
    }
    VERIFY_NO_PROBLEMS(problems);
}

// A flag edits one bit of a 32-bit setting, so the setting must be int/4, the bit must lie in
// 0..31, and no two flags may share a bit.
void TestDescriptions::flagViews()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QStringList problems;
    QHash<int, QSet<int>> bitsInUse;
    for (const QJsonValue &view : d.views) {
        if (str(view, "type").toLower() != QLatin1String("flag"))
            continue;
        const std::optional<Kind> kind = kindOf(view);
        if (!kind || kind->name != QLatin1String("int/4"))
            problems << QStringLiteral("%1: flag on a setting that is no 32-bit word")
                            .arg(describe(view));
        const QJsonValue bit = view[QStringLiteral("bit")];
        if (!bit.isDouble() || bit.toInt() < 0 || bit.toInt() > 31) {
            problems << QStringLiteral("%1: flag without a bit 0..31").arg(describe(view));
            // An unusable bit must not be entered in the set, where it could cause a second,
            // misleading message.
            continue;
        }
        // The bits are kept per setting number: bit 3 of one setting does not clash with bit 3 of
        // another. The first flag of a setting creates its empty set.
        QSet<int> &bits = bitsInUse[numberOf(view)];
        if (bits.contains(bit.toInt()))
            problems
                << QStringLiteral("%1: bit %2 is taken twice").arg(describe(view)).arg(bit.toInt());
        bits.insert(bit.toInt());
    }
    VERIFY_NO_PROBLEMS(problems);
}

// The type of the view chooses the rule: texts must not exceed the length, numbers must lie in
// their range, flags must be 0 or 1, and list defaults must be one of the items. Other view types
// only need a default.
void TestDescriptions::defaultsFitTheirEditors()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    QHash<QString, QSet<int>> dictionaryNumbers;
    for (const QJsonValue &dictionary : d.dictionaries) {
        // Keyed by view alias and gathered beforehand, so the loop over the views need not search
        // the dictionaries each time.
        QSet<int> &numbers = dictionaryNumbers[str(dictionary, "settingView")];
        for (const QJsonValue &item : dictionary[QStringLiteral("items")].toArray())
            numbers.insert(item[QStringLiteral("number")].toInt());
    }

    QStringList problems;
    for (const QJsonValue &view : d.views) {
        const QString viewType = str(view, "type").toLower();
        const QJsonValue defaultValue = view[QStringLiteral("defaultValue")];
        // The default must be a JSON string even for numbers. An empty one passes for a text
        // editor but not for a number editor or a list, because it is no integer.
        if (!defaultValue.isString()) {
            problems << QStringLiteral("%1: no default value").arg(describe(view));
            continue;
        }
        const QString text = defaultValue.toString();
        const std::optional<Kind> kind = kindOf(view);
        const std::optional<qint64> value = integerOf(defaultValue);

        if (viewType == QLatin1String("string")) {
            bool ok = false;
            const int length = lengthOf(view).toInt(&ok);
            // A default exactly as long as the setting still fits: six characters are fine for
            // length 6, seven are not.
            if (!ok || text.size() > length)
                problems << QStringLiteral("%1: '%2' is longer than the setting")
                                .arg(describe(view), text);
        } else if (viewType == QLatin1String("int") || viewType == QLatin1String("signint")) {
            // Stops at this view, as there is no number range that the default could be held
            // against.
            if (!kind || kind->name == QLatin1String("string")) {
                problems
                    << QStringLiteral("%1: number editor on a text setting").arg(describe(view));
                continue;
            }
            // The limits of the view come first and the range of the kind fills the gaps. An int/2
            // view with a maximum of 600 and no minimum accepts 0..600; without either it accepts
            // 0..65535.
            const qint64 min = integerOf(view[QStringLiteral("min")]).value_or(kind->min);
            const qint64 max = integerOf(view[QStringLiteral("max")]).value_or(kind->max);
            // Limits in the wrong order are reported as well. The test for a value stands before
            // the comparisons because they dereference it.
            if (min > max || !value || *value < min || *value > max)
                problems << QStringLiteral("%1: default '%2' outside %3..%4")
                                .arg(describe(view), text)
                                .arg(min)
                                .arg(max);
        } else if (viewType == QLatin1String("flag")) {
            if (text != QLatin1String("0") && text != QLatin1String("1"))
                problems << QStringLiteral("%1: flag default '%2'").arg(describe(view), text);
        } else if (viewType == QLatin1String("dictionary")) {
            // A view without a dictionary looks up an empty set, so its default fails here too.
            if (!value || !dictionaryNumbers.value(str(view, "alias")).contains(int(*value)))
                problems << QStringLiteral("%1: default '%2' is no line of its list")
                                .arg(describe(view), text);
        }
    }
    VERIFY_NO_PROBLEMS(problems);
}

// Each type except the hub must offer setting 5 as a six-character text, with the same default
// throughout.
void TestDescriptions::devicePassword()
{
    QFETCH(int, type);
    LOAD_DESCRIPTION(d, type);

    int found = 0;
    for (const QJsonValue &view : d.views) {
        if (numberOf(view) != 5)
            continue;
        // More than one view may show the setting and each is checked in full; the count only
        // ensures that there was at least one.
        ++found;
        QCOMPARE(str(view, "type"), QStringLiteral("string"));
        QCOMPARE(settingOf(view)["type"].toString(), QStringLiteral("string"));
        QCOMPARE(lengthOf(view), QStringLiteral("6"));
        QCOMPARE(str(view, "defaultValue"), QStringLiteral("470913"));
    }
    QVERIFY2(found > 0, "no view of setting 5");
}

void TestDescriptions::twinTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("twin");
    QTest::newRow("205/206") << 205 << 206;
    QTest::newRow("207/209") << 207 << 209;
    QTest::newRow("210/212") << 210 << 212;
    QTest::newRow("221/222") << 221 << 222;
}

// Twin types run the same firmware settings; only the type prefix of the aliases differs.
void TestDescriptions::twinTypes()
{
    QFETCH(int, type);
    QFETCH(int, twin);
    LOAD_DESCRIPTION(d, type);
    LOAD_DESCRIPTION(t, twin);

    // The opening quote ties the match to the start of a JSON string: with type 205, "205_13_1"
    // becomes "206_13_1", while the digits 205 within a longer text stay untouched.
    const QByteArray prefix = '"' + QByteArray::number(type) + '_';
    const QByteArray twinPrefix = '"' + QByteArray::number(twin) + '_';
    for (const char *member :
         {"translations", "sectionList", "settingViewList", "settingDictionaryList"}) {
        // QJsonObject keeps its members sorted by key, so their order in the source does not
        // matter here. The order of array elements does.
        const QByteArray mine = QJsonDocument(d.data.value(QLatin1String(member)).toArray())
                                    .toJson(QJsonDocument::Compact);
        const QByteArray theirs = QJsonDocument(t.data.value(QLatin1String(member)).toArray())
                                      .toJson(QJsonDocument::Compact);
        // The replacement works on a copy because it changes the array in place. The name of the
        // list serves as the message and tells which part differs.
        QVERIFY2(QByteArray(mine).replace(prefix, twinPrefix) == theirs, member);
    }
}

// Guards the exception made in isScheduleListOfType15: exactly one view must match it, and a block
// must list that view.
void TestDescriptions::scheduleListOfType15()
{
    LOAD_DESCRIPTION(d, 15);
    // Aliases from all blocks of all sections, as it does not matter which block holds the
    // schedule.
    QStringList listed;
    for (const QJsonValue &section : d.sections) {
        for (const QJsonValue &block : section[QStringLiteral("subSectionList")].toArray()) {
            for (const QJsonValue &alias : block[QStringLiteral("settingViewAliasList")].toArray())
                listed << alias.toString();
        }
    }
    int found = 0;
    for (const QJsonValue &view : d.views) {
        if (str(view, "type") == QLatin1String("intDictionary") && numberOf(view) == 36) {
            ++found;
            QVERIFY2(listed.contains(str(view, "alias")), "the schedule view is in no block");
        }
    }
    QCOMPARE(found, 1);
}

// Makes sure that views reaching down to -128 sit on a signed one-byte setting, the only width for
// which -128 is the lowest value.
void TestDescriptions::signedByteThresholdsOfType215()
{
    LOAD_DESCRIPTION(d, 215);
    int found = 0;
    for (const QJsonValue &view : d.views) {
        // Only a minimum given as a JSON number is found; one written as text reads as 0 and the
        // view is skipped.
        if (str(view, "type") != QLatin1String("signInt") ||
            view[QStringLiteral("min")].toInt(0) != -128)
            continue;
        ++found;
        QCOMPARE(settingOf(view)["type"].toString(), QStringLiteral("signInt"));
        QCOMPARE(lengthOf(view), QStringLiteral("1"));
    }
    // Without this check the test would pass with nothing examined if no view had that minimum any
    // more.
    QVERIFY2(found > 0, "no signed byte view with the minimum -128");
}

QTEST_GUILESS_MAIN(TestDescriptions)
#include "tst_descriptions.moc"
