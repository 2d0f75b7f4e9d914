// The station's recipe and its overrides table: what a good one gives, and why a bad one is
// refused.
#include "settings/SettingsImage.h"
#include "station/StationRecipe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A folder holding a reference .cfg, an overrides table and a firmware image, as a recipe
// names them.
class RecipeFolder
{
public:
    // Every file goes in before a test parses anything, so a bad recipe fails for the one thing
    // its row changes and not for a file that happens to be absent.
    RecipeFolder()
    {
        // One record, number 2, holding 0x51E5 = 20965. The .cfg carries the image as Base64 text,
        // while a parsed recipe holds the decoded bytes.
        put("fleet.cfg", SettingsImage::compose({{2, QByteArray::fromHex("51E5")}}).toBase64());
        put("other.cfg", SettingsImage::compose({{13, QByteArray::fromHex("003C")}}).toBase64());
        put("broken.cfg", "this is no Base64 image");
        // The first terminal leaves its password cell empty and so falls back to the recipe's. The
        // second has quotes around its IMEI, and around a value whose comma must not split the
        // cell.
        put("terminals.csv", "imei,password,206_2_1\r\n"
                             "861536030000001,,20966\r\n"
                             "\"861536030000002\",123456,\"20,967\"\r\n");
        put("firmware.dfw", QByteArray(1024, '\x5A'));
    }
    // Writes or replaces a file in the folder. It returns void because QVERIFY leaves the function
    // with a plain return; a failure here ends put() only, not its caller. The file is closed on
    // return, so its contents are on disk before a parse reads them.
    void put(const QString &name, const QByteArray &contents)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QString path() const { return m_dir.path(); }
    // Passes the temporary folder as the base directory, against which the file names inside the
    // recipe are resolved.
    std::optional<StationRecipe> parse(const QByteArray &json, QString *error) const
    {
        return StationRecipe::parse(json, m_dir.path(), error);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. A test that needs files builds its own RecipeFolder,
// so nothing carries over between rows.
class TestStationRecipe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullRecipe();
    void oneReferenceForSeveralTypes();
    void badRecipes_data();
    void badRecipes();
    void overrides_data();
    void overrides();
    void readsOnlyRegularFiles();
};

void TestStationRecipe::fullRecipe()
{
    RecipeFolder folder;
    QString error;
    const std::optional<StationRecipe> recipe = folder.parse(R"({
        "references": {"206": "fleet.cfg", "208": "other.cfg"},
        "password": "654321",
        "overrides": "terminals.csv",
        "verify": false,
        "firmware": {"image": "firmware.dfw", "minimumVersion": "2.4"},
        "onFailure": {"retry": 2},
        "report": "out/report.csv",
        "timeoutSeconds": 90,
        "terminals": 8
    })",
                                                             &error);
    // QVERIFY2 returns from the test when there is no recipe, which keeps the dereferences below
    // valid.
    QVERIFY2(recipe, qPrintable(error));
    QCOMPARE(recipe->references.keys().size(), 2);
    QCOMPARE(SettingsImage::parse(recipe->references.value("206")).first().data,
             QByteArray::fromHex("51E5"));
    QVERIFY(recipe->covers("208"));
    QVERIFY(!recipe->covers("207"));
    QCOMPARE(recipe->verify, false);
    QCOMPARE(recipe->retries, 2);
    QCOMPARE(recipe->timeoutSeconds, 90);
    QCOMPARE(recipe->terminals, 8);
    // The path is resolved against the recipe's folder. No "out" folder exists there, so parsing
    // does not depend on it.
    QCOMPARE(recipe->reportPath, QDir(folder.path()).filePath("out/report.csv"));
    QVERIFY(recipe->firmware);
    // The recipe holds the contents of the firmware file, all 1024 bytes, and not just its name.
    QCOMPARE(recipe->firmware->image.size(), 1024);
    // The version is kept as numbers, so it compares part by part: 2.10 is newer than 2.4, though
    // as text it would sort before it.
    QCOMPARE(recipe->firmware->minimumVersion, QVersionNumber(2, 4));
    // A terminal's own password wins over the recipe's; its values are kept as typed.
    QCOMPARE(recipe->passwordOf("861536030000001"), QStringLiteral("654321"));
    QCOMPARE(recipe->passwordOf("861536030000002"), QStringLiteral("123456"));
    // An IMEI the table does not list gets the recipe's password too.
    QCOMPARE(recipe->passwordOf("861536030000009"), QStringLiteral("654321"));
    const QList<std::pair<QString, QString>> second =
        recipe->overrides.value("861536030000002").values;
    // The password column is not among the values, and "20,967" stays text: parsing does not turn
    // it into a number or judge whether the setting can take it.
    QCOMPARE(second, (QList<std::pair<QString, QString>>{{"206_2_1", "20,967"}}));
}

void TestStationRecipe::oneReferenceForSeveralTypes()
{
    RecipeFolder folder;
    QString error;
    // A type may be written as a number or as a text; both end up as text keys.
    const std::optional<StationRecipe> recipe =
        folder.parse(R"({"reference": "fleet.cfg", "types": [206, "207"]})", &error);
    QVERIFY2(recipe, qPrintable(error));
    QCOMPARE(recipe->references.value("206"), recipe->references.value("207"));
    // What is not said takes the defaults: the factory password, a read-back, no retry.
    QCOMPARE(recipe->password, QStringLiteral("470913"));
    QVERIFY(recipe->verify);
    // Retries count the attempts after the first, so 0 means a single attempt and 1 allows two.
    QCOMPARE(recipe->retries, 0);
    QVERIFY(!recipe->firmware);
    QCOMPARE(recipe->timeoutSeconds, StationRecipe::DefaultTimeoutSeconds);
}

// The error column holds only the opening words of the message, so a row can stop where the rest
// adds nothing. Apart from the syntax and top-level cases, each recipe is well-formed JSON with
// one thing wrong.
void TestStationRecipe::badRecipes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{\"reference\": ") << "the recipe is no JSON";
    QTest::newRow("an array") << QByteArray("[]") << "the recipe must be a JSON object";
    // A misspelled key is refused, not ignored; otherwise a mistyped "verify": false would
    // silently leave the read-back on.
    QTest::newRow("unknown key") << QByteArray(R"({"references": {"206": "fleet.cfg"},
        "verfy": true})") << "unknown key \"verfy\"";
    QTest::newRow("no reference") << QByteArray(R"({"password": "470913"})")
                                  << "give either \"reference\" with \"types\", or \"references\"";
    QTest::newRow("both references") << QByteArray(R"({"reference": "fleet.cfg", "types": [206],
            "references": {"206": "fleet.cfg"}})")
                                     << "give either";
    QTest::newRow("reference without types")
        << QByteArray(R"({"reference": "fleet.cfg"})") << "\"reference\" needs \"types\"";
    QTest::newRow("types without reference")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "types": [206]})")
        << "\"types\" goes with \"reference\"";
    QTest::newRow("hub type") << QByteArray(R"({"references": {"250": "fleet.cfg"}})")
                              << "\"250\" is no generation-1 device type";
    // Types are looked up as text, so "0206" would never match a terminal that reports 206.
    QTest::newRow("type with a leading zero")
        << QByteArray(R"({"references": {"0206": "fleet.cfg"}})") << "\"0206\" is no";
    QTest::newRow("type twice") << QByteArray(R"({"reference": "fleet.cfg", "types": [206, 206]})")
                                << "type 206 is given twice";
    QTest::newRow("missing cfg") << QByteArray(R"({"references": {"206": "gone.cfg"}})")
                                 << "cannot read gone.cfg";
    // The file exists and can be read, but its text does not decode to a settings image, which
    // gives a different error from a file that is not there.
    QTest::newRow("cfg without an image") << QByteArray(R"({"references": {"206": "broken.cfg"}})")
                                          << "broken.cfg holds no settings image";
    QTest::newRow("short password")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "password": "12345"})")
        << "\"password\" takes a text of 6 characters";
    QTest::newRow("missing overrides")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "overrides": "gone.csv"})")
        << "cannot read gone.csv";
    QTest::newRow("verify as text")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "verify": "yes"})")
        << "\"verify\" takes true or false";
    QTest::newRow("firmware without version") << QByteArray(R"({"references": {"206": "fleet.cfg"},
            "firmware": {"image": "firmware.dfw"}})")
                                              << "\"firmware\" takes";
    QTest::newRow("firmware missing") << QByteArray(R"({"references": {"206": "fleet.cfg"},
            "firmware": {"image": "gone.dfw", "minimumVersion": "2"}})")
                                      << "cannot read gone.dfw";
    // Zero is outside the range; a recipe that wants no retry leaves "onFailure" out.
    QTest::newRow("retry zero times")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "onFailure": {"retry": 0}})")
        << "\"onFailure\" takes \"skip\" or {\"retry\": N}, N from 1 to 10";
    // 1.5 lies between 1 and 10, so a range check alone would let it through; the count must also
    // be whole.
    QTest::newRow("retry a fraction")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "onFailure": {"retry": 1.5}})")
        << "\"onFailure\" takes";
    QTest::newRow("unknown failure policy")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "onFailure": "stop"})")
        << "\"onFailure\" takes";
    QTest::newRow("report not CSV")
        << QByteArray(R"({"references": {"206": "fleet.cfg"}, "report": "report.txt"})")
        << "\"report\" takes the name of a .csv file";
    QTest::newRow("no time") << QByteArray(
                                    R"({"references": {"206": "fleet.cfg"}, "timeoutSeconds": 0})")
                             << "\"timeoutSeconds\" takes 1 to 86400";
    QTest::newRow("no terminals") << QByteArray(
                                         R"({"references": {"206": "fleet.cfg"}, "terminals": -1})")
                                  << "\"terminals\" takes 1 to 1000";
}

// Compares by prefix, which is why several rows can share the opening of one message.
void TestStationRecipe::badRecipes()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    RecipeFolder folder;
    QString why;
    QVERIFY(!folder.parse(json, &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

void TestStationRecipe::overrides_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error"); // empty: taken
    QTest::addColumn<int>("terminals");
    QTest::newRow("header only") << QByteArray("imei,206_2_1\n") << QString() << 0;
    // The heading matches in any case, both line endings are accepted, and blank lines do not
    // count as terminals.
    QTest::newRow("blank lines and CR LF")
        << QByteArray("IMEI,206_2_1\r\n\r\n861536030000001,1\r\n\n") << QString() << 1;
    QTest::newRow("empty") << QByteArray("\n") << "overrides: no header row" << 0;
    QTest::newRow("no imei column") << QByteArray("serial,206_2_1\n")
                                    << "overrides line 1: the first column must be \"imei\"" << 0;
    // Only the form of an alias is checked here. One that is well formed but names no setting,
    // such as 206_999_1, passes and is refused later, when a terminal of that type is configured.
    QTest::newRow("column of no setting")
        << QByteArray("imei,server port\n")
        << "overrides line 1: column \"server port\" is neither \"password\" nor a setting alias"
        << 0;
    QTest::newRow("column twice") << QByteArray("imei,206_2_1,206_2_1\n")
                                  << "overrides line 1: column \"206_2_1\" appears twice" << 0;
    QTest::newRow("short row") << QByteArray("imei,206_2_1\n861536030000001\n")
                               << "overrides line 2: 1 cells where the header has 2" << 0;
    QTest::newRow("short IMEI") << QByteArray("imei,206_2_1\n86153603,1\n")
                                << "overrides line 2: \"86153603\" is no IMEI (15 digits)" << 0;
    // Neither row wins: the table is refused, and the error names the line of the second one.
    QTest::newRow("IMEI twice") << QByteArray(
                                       "imei,206_2_1\n861536030000001,1\n861536030000001,2\n")
                                << "overrides line 3: IMEI 861536030000001 is listed twice" << 0;
    QTest::newRow("open quote") << QByteArray("imei,206_2_1\n861536030000001,\"1\n")
                                << "overrides line 2: a quote is not closed" << 0;
    // Seven characters are refused, while an empty cell is allowed and means the recipe's
    // password.
    QTest::newRow("password of 7") << QByteArray("imei,password\n861536030000001,1234567\n")
                                   << "overrides line 2: a password has 6 characters" << 0;
}

void TestStationRecipe::overrides()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    QString why;
    const std::optional<QHash<QString, TerminalOverride>> parsed =
        StationOverrides::parse(csv, &why);
    // An empty error column means the table must be taken; the next check then also requires that
    // no error text was left behind. Unlike the recipe errors, these are compared in full.
    QCOMPARE(parsed.has_value(), error.isEmpty());
    QCOMPARE(why, error);
    // The cast gives QTEST the same type as the int column, which it needs to compare the two.
    if (parsed)
        QTEST(int(parsed->size()), "terminals");
}

void TestStationRecipe::readsOnlyRegularFiles()
{
    RecipeFolder folder;
    QString error;
    // A folder, and a file larger than a recipe can be, are refused unread.
    QVERIFY(!StationRecipe::read(folder.path(), &error));
    QVERIFY2(error.contains("not a regular file"), qPrintable(error));
    // 2 << 20 is 2097152 bytes, or 2 MiB. Blanks alone are no JSON either, so getting the size
    // error shows that the size is checked before the contents are parsed.
    folder.put("huge.json", QByteArray(2 << 20, ' '));
    QVERIFY(!StationRecipe::read(QDir(folder.path()).filePath("huge.json"), &error));
    QVERIFY2(error.contains("larger than"), qPrintable(error));
    // The same route with a good file, so the refusals above are not read() failing on everything.
    // No base folder is passed: fleet.cfg is found beside the recipe.
    folder.put("recipe.json", R"({"references": {"206": "fleet.cfg"}})");
    QVERIFY2(StationRecipe::read(QDir(folder.path()).filePath("recipe.json"), &error),
             qPrintable(error));
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestStationRecipe)
#include "tst_stationrecipe.moc"
