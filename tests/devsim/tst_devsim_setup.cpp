/*
 * Checks what a device simulator needs before it runs: default settings built from a JSON
 * description, the store that holds them and accepts new settings images, and the parsers for
 * sensor lists, scripts and command-line options. The parsers return an optional, so the
 * data-driven tests first compare whether a value came back and look inside it only when it did.
 * The script and option parsers also fill an error string, which is checked together with the
 * result. Each test builds its own input and store, so none relies on another having run.
 */
#include "Options.h"
#include "profiles/HubSensors.h"
#include "profiles/ScriptTerminal.h"
#include "store/DefaultSettings.h"
#include "store/SettingsStore.h"

#include <QtTest>

using SettingsImage::Record;

namespace {

// A description in the shape the configurator loads, reduced to what defaults need.
const char *const Description = R"({"data": {"settingViewList": [
  {"alias": "t_1_1", "type": "string", "defaultValue": "tracking.example.org",
   "setting": {"number": 1, "type": "string", "length": "12"}},
  {"alias": "t_2_1", "type": "int", "defaultValue": "20332",
   "setting": {"number": 2, "type": "int", "length": "2"}},
  {"alias": "t_3_1", "type": "signInt", "defaultValue": "-5",
   "setting": {"number": 3, "type": "signInt", "length": "1"}},
  {"alias": "t_4_1", "type": "int", "defaultValue": null,
   "setting": {"number": 4, "type": "int", "length": 4}},
  {"alias": "t_30_0", "type": "flag", "bit": 0, "defaultValue": "1",
   "setting": {"number": 30, "type": "int", "length": "4"}},
  {"alias": "t_30_2", "type": "flag", "bit": 2, "defaultValue": "true",
   "setting": {"number": 30, "type": "int", "length": "4"}},
  {"alias": "t_30_5", "type": "flag", "bit": 5, "defaultValue": "0",
   "setting": {"number": 30, "type": "int", "length": "4"}},
  {"alias": "t_2_2", "type": "int", "defaultValue": "1",
   "setting": {"number": 2, "type": "int", "length": "2"}},
  {"alias": "shown_only", "type": "string", "defaultValue": "x",
   "setting": {"number": 0, "type": "string", "length": "4"}},
  {"alias": "odd_length", "type": "int", "defaultValue": "7",
   "setting": {"number": 9, "type": "int", "length": "3"}},
  {"alias": "t_5_1", "type": "string", "defaultValue": "470913",
   "setting": {"number": 5, "type": "string", "length": "6"}}
]}})";

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row, so the two names
// must stay in step.
class TestSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsFromDescription();
    void typeWithoutDescriptionUsesBuiltIn();
    void storeTakesOnlyValidImages();
    void sensorList_data();
    void sensorList();
    void script_data();
    void script();
    void options_data();
    void options();
};

void TestSetup::defaultsFromDescription()
{
    // Two entries of the description must leave no record: the one with setting number 0, and the
    // int whose length is 3. Lengths appear both as strings and, for setting 4, as a plain number,
    // and both forms have to be read.
    const QList<Record> records =
        DefaultSettings::fromDescription(QJsonDocument::fromJson(Description));
    // Turning records into pairs lets one comparison cover numbers, data and order together.
    QList<QPair<int, QByteArray>> pairs;
    for (const Record &record : records)
        pairs.append({record.number, record.data});
    // Records are expected in ascending number order, although setting 5 stands last in the
    // description. Integers are stored high byte first: 20332 is 0x4F6C, giving 4F 6C, and -5 in
    // one byte is FB. The three flags of setting 30 merge into one four-byte value: bit 0 adds 1
    // and bit 2 adds 4, which makes 5. Both "1" and "true" count as set.
    const QList<QPair<int, QByteArray>> expected{
        {1, "tracking.exa"},              // cut to the setting's length
        {2, QByteArray::fromHex("4F6C")}, // the first view of a number wins
        {3, QByteArray::fromHex("FB")},
        {4, QByteArray::fromHex("00000000")}, // no default: zero
        {5, "470913"},
        {30, QByteArray::fromHex("00000005")}, // bits 0 and 2 set, 5 clear
    };
    QCOMPARE(pairs, expected);
}

void TestSetup::typeWithoutDescriptionUsesBuiltIn()
{
    // Only the record count is compared with the built-in set; the password is then read through a
    // store, which shows that the records are usable there.
    const QList<Record> records = DefaultSettings::forType(4);
    QCOMPARE(records.size(), DefaultSettings::builtIn().size());
    const SettingsStore store(records);
    QCOMPARE(store.password(), QByteArray("470913"));
}

void TestSetup::storeTakesOnlyValidImages()
{
    SettingsStore store(DefaultSettings::builtIn());
    // This snapshot is what the store must still hold after both refused images.
    const QByteArray before = store.image();
    QByteArray damaged = SettingsImage::compose({{2, QByteArray::fromHex("0001")}});
    // Flipping a single bit of an otherwise well-formed image must be enough to have it refused.
    damaged[3] = char(damaged[3] ^ 0x10);
    QVERIFY(!store.applyImage(damaged));
    QVERIFY(!store.applyImage(QByteArray::fromHex("0000")));
    QCOMPARE(store.image(), before);
    // A valid image is merged, not swapped in: setting 2 is replaced, setting 200 is added
    // although the earlier records need not contain it, and setting 3, absent from the image,
    // keeps its earlier value.
    QVERIFY(
        store.applyImage(SettingsImage::compose({{2, QByteArray::fromHex("0001")}, {200, "z"}})));
    QCOMPARE(store.value(2), QByteArray::fromHex("0001"));
    QCOMPARE(store.value(200), QByteArray("z"));
    QCOMPARE(store.value(3), QByteArray("internet"));
    // The image the store produces after the merge must itself pass the header check.
    QVERIFY(SettingsImage::headerIsValid(store.image()));
}

void TestSetup::sensorList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("firstAddress");
    // The address is held in reverse byte order: A1B2C3D4E5F6 in the text becomes F6 E5 D4 C3 B2
    // A1.
    QTest::newRow("two") << u"1:A1B2C3D4E5F6:-67,4:010203040506:-80"_qs << true
                         << QByteArray::fromHex("F6E5D4C3B2A1");
    // The word "none" is valid input and gives an empty list, unlike the malformed rows below,
    // which give no list at all.
    QTest::newRow("none") << u"none"_qs << true << QByteArray();
    QTest::newRow("short address") << u"1:A1B2C3D4E5:-67"_qs << false << QByteArray();
    QTest::newRow("not hex") << u"1:A1B2C3D4E5GG:-67"_qs << false << QByteArray();
    QTest::newRow("signal out of range") << u"1:A1B2C3D4E5F6:-200"_qs << false << QByteArray();
    QTest::newRow("missing field") << u"1:A1B2C3D4E5F6"_qs << false << QByteArray();
}

void TestSetup::sensorList()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, firstAddress);
    const auto sensors = parseSensorList(text);
    QCOMPARE(sensors.has_value(), valid);
    // first() must not be called on an empty list, so the "none" row stops at the validity check.
    if (sensors && !sensors->isEmpty())
        QCOMPARE(sensors->first().address, firstAddress);
}

void TestSetup::script_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<QList<int>>("delays");
    // The comment line and the blank line produce no step, so three steps remain. The text step
    // ends in CR LF, and the delay step carries no bytes, only its 250 ms.
    QTest::newRow("all kinds") << u"# greeting\ntext: >DN=12345\r\n\ndelay: 250\nhex: 3E 49 20\n"_qs
                               << QByteArrayList{">DN=12345\r\n", "", "\x3E\x49\x20"}
                               << QList<int>{0, 250, 0};
    // An empty list of sent bytes marks a script that must be rejected. In "unknown step" the
    // first line is good, yet the whole script fails instead of returning the steps read so far.
    QTest::newRow("odd hex digits") << u"hex: 3E4"_qs << QByteArrayList{} << QList<int>{};
    QTest::newRow("unknown step") << u"text: a\nwait: 5"_qs << QByteArrayList{} << QList<int>{};
    QTest::newRow("negative delay") << u"delay: -1"_qs << QByteArrayList{} << QList<int>{};
}

void TestSetup::script()
{
    QFETCH(QString, text);
    QFETCH(QByteArrayList, sent);
    QFETCH(QList<int>, delays);
    QString error;
    const auto steps = parseScript(text, &error);
    QCOMPARE(steps.has_value(), !sent.isEmpty());
    if (!steps) {
        // The message has to start with the word "line" and a space, so its opening wording is
        // part of what is tested.
        QVERIFY(error.startsWith(u"line "));
        return;
    }
    QCOMPARE(steps->size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE((*steps)[i].bytes, sent[i]);
        QCOMPARE((*steps)[i].delayMs, delays[i]);
    }
}

void TestSetup::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("profile");
    // Rows marked false carry profile 0 merely as a filler, since the profile is compared only
    // when parsing succeeds.
    QTest::newRow("defaults") << QStringList{} << true
                              << int(SimulatorOptions::Profile::Generation1);
    QTest::newRow("hub") << QStringList{u"--gen"_qs, u"3"_qs} << true
                         << int(SimulatorOptions::Profile::Hub);
    QTest::newRow("console wins over gen") << QStringList{u"--gen"_qs, u"2"_qs, u"--console"_qs}
                                           << true << int(SimulatorOptions::Profile::Console);
    QTest::newRow("generation 4") << QStringList{u"--gen"_qs, u"4"_qs} << false << 0;
    QTest::newRow("type of the hub") << QStringList{u"--type"_qs, u"250"_qs} << false << 0;
    QTest::newRow("rate above 1") << QStringList{u"--noise"_qs, u"1.5"_qs} << false << 0;
    QTest::newRow("bad sensors") << QStringList{u"--sensors"_qs, u"x"_qs} << false << 0;
    QTest::newRow("stray argument") << QStringList{u"extra"_qs} << false << 0;
    QTest::newRow("an IMEI of its own") << QStringList{u"--imei"_qs, u"861536030000002"_qs} << true
                                        << int(SimulatorOptions::Profile::Generation1);
    QTest::newRow("short IMEI") << QStringList{u"--imei"_qs, u"86153603"_qs} << false << 0;
    // This value has the same 15 characters as the accepted IMEI above, so the letter alone must
    // cause the refusal.
    QTest::newRow("IMEI with letters")
        << QStringList{u"--imei"_qs, u"86153603000000x"_qs} << false << 0;
    QTest::newRow("slow flash") << QStringList{u"--write-time"_qs, u"2000"_qs} << true
                                << int(SimulatorOptions::Profile::Generation1);
    QTest::newRow("negative write time") << QStringList{u"--write-time"_qs, u"-5"_qs} << false << 0;
}

void TestSetup::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(int, profile);
    QString error;
    // The parser expects the program name as the first element, as in a real argument list.
    const auto options = parseOptions(QStringList{u"quorvel-devsim"_qs} + arguments, &error);
    QCOMPARE(options.has_value(), valid);
    // The error text must be empty exactly when options are returned.
    QCOMPARE(error.isEmpty(), valid);
    if (options) {
        QCOMPARE(int(options->profile), profile);
        // No valid row passes --sensors or a password, so these are the defaults: two sensors and
        // the default password. A new valid row that changes either would need its own expected
        // value here.
        QCOMPARE(options->sensors.size(), 2);
        QCOMPARE(options->password, QByteArray("470913"));
    }
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_devsim_setup.moc"
