// What a technician reads before an Apply and around it, without a page: the change list
// against the device's report or an opened file, the comparison with a file, the search over
// every tab and the readable export.
#include "settings/SettingsComparison.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsSearch.h"
#include "support/EverySetting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace SettingsImage;

namespace {

constexpr int Russian = 0;
constexpr int English = 1;

// Records go out with the host first, as number 1, then in the order of the list. Setting 3 is
// packed into one byte and the other listed numbers into two, so a test that needs a setting of
// another width must extend this choice. The encoded values are dereferenced at once, so pass only
// values that encodeValue accepts for their kind.
QByteArray image(const QList<std::pair<quint8, qint64>> &numbers, const QString &host = {})
{
    QList<Record> records;
    if (!host.isEmpty())
        records.append({1, *encodeValue(KindText, Variant(host))});
    for (const auto &[number, value] : numbers)
        records.append(
            {number, *encodeValue(number == 3 ? KindUInt8 : KindUInt16, Variant(value))});
    return compose(records);
}

// "caption: before → after" of each difference, in English.
QStringList described(const SettingsModel &model, const QList<SettingDifference> &differences)
{
    using namespace SettingsComparison;
    QStringList lines;
    for (const SettingDifference &difference : differences) {
        const SettingRow &row = model.row(difference.row);
        // The expected lists compare finished text, so they depend on the translations loaded with
        // the model. valueText adds the units, as in "30 s", shows a list setting by the name of
        // its line, and gives a dash for a side without a value.
        lines.append(caption(row, English) + ": " + valueText(row, difference.before, English) +
                     " → " + valueText(row, difference.after, English));
    }
    return lines;
}

} // namespace

// Each test takes a fresh model from loaded(), so edits and images do not carry over between
// tests. The translated texts are the exception: they live outside the model in
// moduleTranslations.
class TestSettingsChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void changesAgainstTheDeviceReport();
    void changesAgainstAnOpenedFile();
    void comparisonWithAFileTakesNothing();
    void search_data();
    void search();
    void exportHoldsEverySetValue();

private:
    std::unique_ptr<SettingsModel> loaded(const QString &type);
};

// Chooses a description for the type, hands its texts to moduleTranslations and then fills the
// model. When no description is found the model comes back unloaded but not null, so a caller has
// to ask isLoaded() to notice. A description without translations leaves moduleTranslations as it
// was.
std::unique_ptr<SettingsModel> TestSettingsChanges::loaded(const QString &type)
{
    auto model = std::make_unique<SettingsModel>();
    const std::optional<QJsonObject> description =
        SettingsDescription::choose(type, QString(), QDate(2023, 8, 9));
    if (description) {
        if (auto texts = SettingsDescription::translations(*description))
            moduleTranslations.setRows(std::move(*texts));
        model->load(*description);
    }
    return model;
}

void TestSettingsChanges::initTestCase()
{
    // Qt Test runs this slot first and skips the other tests when it fails, so a missing
    // description for type 206 shows up here once and not as a string of puzzling failures below.
    QVERIFY(loaded(QStringLiteral("206"))->isLoaded());
}

void TestSettingsChanges::changesAgainstTheDeviceReport()
{
    const auto model = loaded(QStringLiteral("206"));
    const int period = model->rowOf(QStringLiteral("206_13_1"));
    const int protocol = model->rowOf(QStringLiteral("206_3_1"));
    // The report is the baseline for the edits that follow. It covers settings 1, 3 and 13, and
    // straight after reading it nothing is pending.
    model->readImage(image({{3, 0}, {13, 30}}, QStringLiteral("host.example")),
                     SettingsModel::Source::Device);
    QVERIFY(SettingsComparison::pendingChanges(*model).isEmpty());

    model->setEdited(period, Variant(qint64(45)));
    model->setEdited(protocol, Variant(qint32(2)));
    // The period was edited first, yet the protocol is listed first: the list follows the order of
    // the rows, not that of the edits. The protocol's 0 and 2 appear as the names of their list
    // lines.
    QCOMPARE(described(*model, SettingsComparison::pendingChanges(*model)),
             QStringList({"Protocol: Own binary protocol → EGTS",
                          "Sending period in motion: 30 s → 45 s"}));
    // Edited back, a setting is no change.
    model->setEdited(protocol, Variant(qint32(0)));
    // The protocol is back at the reported 0, which leaves only the period, 30 against 45.
    QCOMPARE(SettingsComparison::pendingChanges(*model).size(), 1);

    // The device reports the value written: nothing differs any more.
    model->readImage(image({{13, 45}}), SettingsModel::Source::Device);
    // This second report carries setting 13 alone, now 45 like the edit. The protocol is missing
    // from it and still does not turn up as a change.
    QVERIFY(SettingsComparison::pendingChanges(*model).isEmpty());
    QVERIFY(!model->differs(period));
    // A row the device never reported is not written and is no change, whatever it holds.
    const int never = model->rowOf(QStringLiteral("206_14_1"));
    model->setEdited(never, Variant(qint64(7)));
    QVERIFY(!model->differs(never));
}

void TestSettingsChanges::changesAgainstAnOpenedFile()
{
    const auto model = loaded(QStringLiteral("206"));
    const int period = model->rowOf(QStringLiteral("206_13_1"));
    // A file opened over the device's settings: the list shows what the device will change.
    model->readImage(image({{13, 30}}), SettingsModel::Source::Device);
    model->readImage(image({{13, 60}}, QStringLiteral("fleet.example")),
                     SettingsModel::Source::File);
    // The file also brings a host, but the device did not report setting 1, so that row stays out
    // of the list. Only 13 is known on both sides, 30 in the device and 60 in the file.
    QCOMPARE(described(*model, SettingsComparison::pendingChanges(*model)),
             QStringList({"Sending period in motion: 30 s → 60 s"}));

    // Without the device's report the file is what edits are measured against.
    const auto offline = loaded(QStringLiteral("206"));
    offline->readImage(image({{13, 60}}), SettingsModel::Source::File);
    QVERIFY(SettingsComparison::pendingChanges(*offline).isEmpty());
    // The row number was looked up in the other model. It can be used here because both models
    // were loaded from the same type.
    offline->setEdited(period, Variant(qint64(90)));
    QCOMPARE(described(*offline, SettingsComparison::pendingChanges(*offline)),
             QStringList({"Sending period in motion: 60 s → 90 s"}));
}

void TestSettingsChanges::comparisonWithAFileTakesNothing()
{
    const auto model = loaded(QStringLiteral("206"));
    // The two sides overlap in setting 13 only: the device has 2 and 13, the file has 1 and 13.
    // One comparison therefore meets a changed value, a value missing before and a value missing
    // after.
    model->readImage(image({{2, 20332}, {13, 30}}), SettingsModel::Source::Device);
    const QByteArray file = image({{13, 45}}, QStringLiteral("host.example"));
    // imageValues() decodes the file into values by row without putting them into the model,
    // unlike readImage(). That is what lets a file be compared while the page stays as it is.
    const QList<SettingDifference> pageFirst = SettingsComparison::differences(
        *model, model->writtenValues(), model->imageValues(file), true);
    // Each side's settings the other lacks are listed too, in page order.
    QCOMPARE(described(*model, pageFirst),
             QStringList({"Server address (IP or name): — → host.example", "Port: 20332 → —",
                          "Sending period in motion: 30 s → 45 s"}));
    // Swapping the arguments swaps before and after in each line, while the lines keep their page
    // order.
    const QList<SettingDifference> fileFirst = SettingsComparison::differences(
        *model, model->imageValues(file), model->writtenValues(), true);
    QCOMPARE(described(*model, fileFirst),
             QStringList({"Server address (IP or name): host.example → —", "Port: — → 20332",
                          "Sending period in motion: 45 s → 30 s"}));
    // The page keeps its values.
    QCOMPARE(model->value(model->rowOf(QStringLiteral("206_13_1"))).toString(), "30");
    // The host was only in the file, so its row must still be unset after both comparisons.
    QVERIFY(!model->isSet(model->rowOf(QStringLiteral("206_1_1"))));
    // Equal sides give an empty list even with the last argument true, the setting that made
    // one-sided values appear above.
    QVERIFY(SettingsComparison::differences(*model, model->writtenValues(), model->writtenValues(),
                                            true)
                .isEmpty());
}

void TestSettingsChanges::search_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found"); // an alias among the matches; empty: no match at all

    // The query mixes cases, so this row also checks that case is ignored for Cyrillic letters.
    QTest::newRow("caption, Russian") << Russian << "период ОТПРАВКИ"
                                      << "206_13_1";
    QTest::newRow("caption words in any order") << English << "motion sending"
                                                << "206_13_1";
    // The spaces around the number must not matter.
    QTest::newRow("setting number") << English << " 13 "
                                    << "206_13_1";
    // The word belongs to a choice of the protocol list, not to its caption, so the texts of the
    // list lines have to be indexed too.
    QTest::newRow("list line, Russian") << Russian << "бинарный"
                                        << "206_3_1";
    QTest::newRow("list line, English") << English << "egts"
                                        << "206_3_1";
    // The index holds the texts of one language: a Russian word that matches in a Russian index
    // finds nothing in an English one.
    QTest::newRow("the other language's text") << English << "период"
                                               << "";
    // A query of spaces alone gives no matches; it must not count as matching every row.
    QTest::newRow("nothing") << Russian << "   "
                             << "";
}

void TestSettingsChanges::search()
{
    QFETCH(int, language);
    QFETCH(QString, query);
    QFETCH(QString, found);
    const auto model = loaded(QStringLiteral("206"));
    SettingsSearch search;
    // The index has to be built before find(), and in the language the row asks for.
    search.index(*model, language);
    QStringList aliases;
    for (int row : search.find(query))
        aliases.append(model->row(row).alias);
    // A match is tested by membership, since a word may well hit other rows too. Only an empty
    // expectation demands an exact result, which is no match.
    if (found.isEmpty())
        QVERIFY2(aliases.isEmpty(), qPrintable(aliases.join(u' ')));
    else
        QVERIFY2(aliases.contains(found), qPrintable(aliases.join(u' ')));
}

void TestSettingsChanges::exportHoldsEverySetValue()
{
    const auto model = loaded(QStringLiteral("224"));
    model->readImage(everySetting(model->table()), SettingsModel::Source::Device);
    const QHash<int, Variant> written = model->writtenValues();
    // Guards the checks below, which would pass without testing much if the image had set only a
    // few rows.
    QVERIFY(written.size() > 200);

    const SettingsExport::Terminal terminal{QStringLiteral("204571"),
                                            QStringLiteral("861536030196437"), "224",
                                            QDateTime(QDate(2026, 12, 14), QTime(10, 42, 5))};
    const QJsonObject document =
        QJsonDocument::fromJson(SettingsExport::json(*model, terminal, English)).object();
    QCOMPARE(document.value("type").toString(), QStringLiteral("224"));
    QCOMPARE(document.value("terminal").toObject(),
             (QJsonObject{{"name", "204571"}, {"imei", "861536030196437"}, {"type", "224"}}));
    QCOMPARE(document.value("read").toString(), QStringLiteral("2026-12-14T10:42:05"));
    const QJsonArray settings = document.value("settings").toArray();
    // Equal counts show that no value was left out; the loop then checks that each entry belongs
    // to a written row.
    QCOMPARE(settings.size(), written.size());
    for (const QJsonValue &entry : settings) {
        const int row = model->rowOf(entry["alias"].toString());
        QVERIFY2(written.contains(row), qPrintable(entry["alias"].toString()));
        QCOMPARE(entry["number"].toInt(), model->row(row).number);
        // Both sides are compared as text, so the check does not depend on whether JSON holds the
        // value as a number or a string.
        QCOMPARE(entry["value"].toVariant().toString(), written[row].toString());
        QVERIFY(!entry["caption"].toString().isEmpty());
    }

    // The table: a header, one line per value, fields with commas or quotes quoted.
    const QList<QByteArray> lines = SettingsExport::csv(*model, terminal, English).split('\n');
    // The table starts with the UTF-8 byte order mark. Lines end in CR LF, so splitting at the
    // line feed leaves a carriage return on each. The escape \xBF ends before "number" only
    // because n is not a hexadecimal digit; a first column starting with a to f would need a split
    // literal.
    QCOMPARE(lines.first(), "\xEF\xBB\xBFnumber,alias,caption,section,value,text,units,terminal,"
                            "imei,type,read\r");
    QVERIFY(lines[1].endsWith(",204571,861536030196437,224,2026-12-14T10:42:05\r"));
    QCOMPARE(lines.size() - 2, written.size()); // the header, and the empty end after the last
    // The value a,"b" holds both a comma and quotes. The field is wrapped in quotes and each inner
    // quote is doubled, giving "a,""b""" between its commas.
    model->setEdited(model->rowOf("224_1_1"), Variant(QStringLiteral("a,\"b\"")));
    QVERIFY(SettingsExport::csv(*model, terminal, English).contains(",\"a,\"\"b\"\"\","));
}

QTEST_GUILESS_MAIN(TestSettingsChanges)
#include "tst_settingschanges.moc"
