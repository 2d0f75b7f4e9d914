/*
 * Checks which settings description is used for a terminal type, which documents are refused, and
 * how translations are turned into rows. The choice test writes a file into a temporary folder,
 * sets its modification date, and tells from the id of the result whether the download or the
 * embedded description won. The refusal test feeds broken and oversized documents to the parser,
 * beside good ones that must pass. The helpers build these documents, so their shape has to follow
 * what the parser requires.
 */
#include "settings/SettingsDescription.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands for the program's build date in choose(). The dates in the rows below are placed around
// it: 8 August loses to the embedded description, 9 August wins.
const QDate BuildDate(2023, 8, 9);

// A usable description that says where it came from.
QByteArray downloaded(const char *origin = "downloaded")
{
    // The three lists may be empty but must all be present, or parse() refuses the document. The
    // origin is pasted in without escaping, so it must not contain quotes or backslashes.
    return QByteArray(R"({"data":{"id":")") + origin +
           R"(","sectionList":[],"settingViewList":[],"settingDictionaryList":[]}})";
}

// A description of `views` setting views, a dictionary of `lines` and `translations` texts.
QByteArray sized(qsizetype views, qsizetype lines, qsizetype translations)
{
    QJsonArray viewList;
    for (qsizetype i = 0; i < views; ++i)
        viewList.append(QJsonObject{{"alias", QStringLiteral("v%1").arg(i)}, {"type", "int"}});
    QJsonArray items;
    // All lines go into a single dictionary, so the limit tested with them is one on lines, not on
    // dictionaries.
    for (qsizetype i = 0; i < lines; ++i)
        items.append(QJsonObject{{"number", int(i)}, {"name", "x"}});
    QJsonArray texts;
    for (qsizetype i = 0; i < translations; ++i)
        texts.append(QJsonObject{{"key", QStringLiteral("k%1").arg(i)}});
    return QJsonDocument(
               QJsonObject{{"data", QJsonObject{{"sectionList", QJsonArray{}},
                                                {"settingViewList", viewList},
                                                {"settingDictionaryList",
                                                 QJsonArray{QJsonObject{{"items", items}}}},
                                                {"translations", texts}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestSettingsDescription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void unusableDocuments_data();
    void unusableDocuments();
    void translationsAreRebuilt();
};

void TestSettingsDescription::choice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QDate>("written");
    QTest::addColumn<QString>("origin"); // "" for no description at all

    QTest::newRow("embedded only") << "224" << QByteArray() << QDate() << "embedded";
    QTest::newRow("download older than the program")
        << "224" << downloaded() << QDate(2023, 8, 8) << "embedded";
    // A tie goes to the download: the file's date has to be earlier than the build date for the
    // embedded description to win.
    QTest::newRow("download on the build date")
        << "224" << downloaded() << QDate(2023, 8, 9) << "downloaded";
    QTest::newRow("newer download") << "224" << downloaded() << QDate(2025, 1, 1) << "downloaded";
    // The date alone would favour this file, but it cannot be parsed, so the embedded description
    // is used. The same holds for the next row, which is valid JSON without two of its lists.
    QTest::newRow("damaged download falls back")
        << "224" << QByteArray("{\"data\":") << QDate(2025, 1, 1) << "embedded";
    QTest::newRow("download without its lists falls back")
        << "224" << QByteArray(R"({"data":{"sectionList":[]}})") << QDate(2025, 1, 1) << "embedded";
    // The file is years older than the build date and is still taken, since there is no embedded
    // description for it to lose to.
    QTest::newRow("type not embedded: any download")
        << "777" << downloaded() << QDate(2020, 1, 1) << "downloaded";
    // With neither a usable file nor an embedded description the result is empty, not an empty
    // object.
    QTest::newRow("type not embedded, damaged")
        << "777" << QByteArray("nonsense") << QDate(2025, 1, 1) << "";
    QTest::newRow("nothing") << "778" << QByteArray() << QDate() << "";
}

void TestSettingsDescription::choice()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, file);
    QFETCH(QDate, written);
    // The folder and the file in it are removed when the test row ends, so no row sees the
    // download of another.
    QTemporaryDir folder;
    if (!file.isEmpty()) {
        // choose() finds a download by its name, the type followed by .json, in a folder passed
        // with its trailing slash.
        QFile description(folder.filePath(type + ".json"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write(file);
        description.flush(); // before the time is set, or the write would set it again
        // Noon keeps the time far from midnight, so the file's date is the one the row names.
        QVERIFY(description.setFileTime(QDateTime(written, QTime(12, 0)),
                                        QFileDevice::FileModificationTime));
    }
    const std::optional<QJsonObject> data =
        SettingsDescription::choose(type, folder.path() + u'/', BuildDate);
    QFETCH(QString, origin);
    // Leaves before the value is dereferenced below, which an empty optional does not allow.
    if (origin.isEmpty()) {
        QVERIFY(!data);
        return;
    }
    QVERIFY(data);
    // Any id other than "downloaded" counts as embedded, so the test does not depend on what the
    // embedded descriptions carry as their id.
    QCOMPARE(data->value(u"id").toString() == u"downloaded" ? QStringLiteral("downloaded")
                                                            : QStringLiteral("embedded"),
             origin);
}

void TestSettingsDescription::unusableDocuments_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no JSON") << QByteArray("{");
    QTest::newRow("no data") << QByteArray(R"({"sectionList":[]})");
    QTest::newRow("data not an object") << QByteArray(R"({"data":[]})");
    QTest::newRow("no setting views")
        << QByteArray(R"({"data":{"sectionList":[],"settingDictionaryList":[]}})");
    QTest::newRow("no dictionaries")
        << QByteArray(R"({"data":{"sectionList":[],"settingViewList":[]}})");
    // Far more than any real type: refused before anything is built from it.
    QTest::newRow("too many setting views")
        << sized(SettingsDescription::MostSettingViews + 1, 0, 0);
    QTest::newRow("too many dictionary lines")
        << sized(1, SettingsDescription::MostDictionaryLines + 1, 0);
    QTest::newRow("too many translations")
        << sized(1, 0, SettingsDescription::MostTranslations + 1);
}

void TestSettingsDescription::unusableDocuments()
{
    QFETCH(QByteArray, json);
    QVERIFY(!SettingsDescription::parse(json));
    // A good document must pass beside each bad one; otherwise a parser that refused everything
    // would satisfy the check above.
    QVERIFY(SettingsDescription::parse(downloaded()));
    // All three limits are inclusive: a document that reaches them exactly, all at once, is still
    // accepted.
    QVERIFY(SettingsDescription::parse(sized(SettingsDescription::MostSettingViews,
                                             SettingsDescription::MostDictionaryLines,
                                             SettingsDescription::MostTranslations)));
}

void TestSettingsDescription::translationsAreRebuilt()
{
    // The first entry writes its language as "RU" and has a Cyrillic letter there, but the
    // look-alike Latin one under "en", so a mix-up of the languages would show. The second entry
    // has no key. The third has German where Russian is expected.
    const std::optional<QJsonObject> data = SettingsDescription::parse(R"({"data":{
        "sectionList":[],"settingViewList":[],"settingDictionaryList":[],
        "translations":[
          {"key":"a","translationList":[{"lang":"RU","text":"А"},{"lang":"en","text":"A"}]},
          {"translationList":[{"lang":"en","text":"no key"}]},
          {"key":"b","translationList":[{"lang":"de","text":"B"},{"lang":"en","text":"B"}]}]}})");
    QVERIFY(data);
    const auto rows = SettingsDescription::translations(*data);
    QVERIFY(rows);
    // Three entries go in and two rows come out, because the entry without a key is dropped. The
    // later entry moves up, which is why "b" is at index 1.
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).ru, QStringLiteral("А"));
    QCOMPARE(rows->at(1).key, QStringLiteral("b"));
    QCOMPARE(rows->at(1).ru, QString()); // nothing carried over from another description
    QCOMPARE(rows->at(1).en, QStringLiteral("B"));

    // Without translations the texts loaded before stay.
    QVERIFY(!SettingsDescription::translations(*SettingsDescription::parse(downloaded())));
}

QTEST_GUILESS_MAIN(TestSettingsDescription)
#include "tst_settingsdescription.moc"
