/*
 * Checks the pure part of the update logic: reading dates, module lists and information texts,
 * building request addresses, and deciding what the welcome page shows. Most tests feed evaluate()
 * with the fetched texts, a language, the build date, the data folder, the previous state and the
 * server state, then look at the returned WelcomeState. No network is used. The one outside input
 * is the modification time of files in a temporary folder, which decides whether a module still
 * counts as newer.
 */
#include "i18n/Dictionary.h"
#include "update/UpdateInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdateInfo;

namespace {

// Stands in for the program's own build date; an offer needs a later date than this one.
const QDate BuildDate(2023, 8, 9);

// Builds a program information text whose date is put in as given, so that rows can also pass
// dates that cannot be read.
QString program(const QString &date)
{
    return QStringLiteral(
               "<info><version url=\"http://updates.example/q.exe\" date=\"%1\"/></info>")
        .arg(date);
}

} // namespace

// Qt Test pairs each test with the function of the same name ending in _data, and runs it once per
// row made there.
class TestUpdateInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dates_data();
    void dates();
    void programStrip_data();
    void programStrip();
    void deviceInformation();
    void modulesAgainstFileTimes();
    void addresses();
};

void TestUpdateInfo::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("date");
    QTest::newRow("yymmdd") << "230915" << QDateTime(QDate(2023, 9, 15), QTime(0, 0));
    QTest::newRow("yymmdd hh:mm") << "230915 10:20" << QDateTime(QDate(2023, 9, 15), QTime(10, 20));
    // 2024 is a leap year, so 29 February is accepted here and refused for 2023 below.
    QTest::newRow("yyyy-MM-dd") << "2024-02-29" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("yyyy-MM-dd hh:mm:ss")
        << "2024-02-29 23:59:58" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
    // From here on the texts must be refused as a whole: a date that does not exist is not moved
    // to a nearby day, and text after a date is not ignored.
    QTest::newRow("impossible day") << "2023-02-29" << QDateTime();
    QTest::newRow("impossible month") << "231315" << QDateTime();
    QTest::newRow("impossible hour") << "2023-02-01 25:00" << QDateTime();
    QTest::newRow("other separators") << "2023/02/01" << QDateTime();
    QTest::newRow("trailing text") << "230915x" << QDateTime();
}

void TestUpdateInfo::dates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    const std::optional<QDateTime> parsed = parseDate(text);
    // A refused text gives an empty optional, which becomes an invalid QDateTime; two invalid ones
    // compare equal, so one column serves both outcomes.
    QCOMPARE(parsed.value_or(QDateTime()), date);
}

void TestUpdateInfo::programStrip_data()
{
    QTest::addColumn<QString>("programInfo");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("malformed");
    QTest::addColumn<int>("server");
    // Enum values travel through the table as int and are cast back in the test.
    const int answered = int(ServerState::Answered);

    // An empty text is not malformed: nothing has arrived yet, which differs from an answer that
    // cannot be read.
    QTest::newRow("nothing fetched yet")
        << QString() << "Software update information not available." << int(WelcomeState::NoOffer)
        << false << int(ServerState::Asking);
    // Why nothing is known, told apart.
    QTest::newRow("no server named")
        << QString() << "Update information is not available: no update server is configured."
        << int(WelcomeState::NoOffer) << false << int(ServerState::NotConfigured);
    QTest::newRow("the server not reached")
        << QString() << "The update server could not be reached." << int(WelcomeState::NoOffer)
        << false << int(ServerState::Unreachable);
    // Equal dates make no offer; the published date has to be later than the build date.
    QTest::newRow("the build date is the latest")
        << program("2023-08-09") << "You are using the latest software. No update required."
        << int(WelcomeState::NoOffer) << false << answered;
    // Text before the info element is skipped. The expected date is formatted through QLocale
    // instead of being written out, since the short format depends on the locale data.
    QTest::newRow("newer, short form, after leading text")
        << "garbage <?x?>" + program("230915")
        << "A new software version is available: " +
               QLocale(QLocale::English).toString(QDate(2023, 9, 15), QLocale::ShortFormat)
        << int(WelcomeState::ProgramOffer) << false << answered;
    // Month 13 makes the answer malformed, although the XML around it is well formed.
    QTest::newRow("a date that cannot be read")
        << program("2023-13-01") << "Software update information not available."
        << int(WelcomeState::NoOffer) << true << answered;
    QTest::newRow("not XML") << "<info><version"
                             << "Software update information not available."
                             << int(WelcomeState::NoOffer) << true << answered;
    // The version element holds a readable, newer date, yet the document type declaration alone
    // makes the whole answer malformed and no offer is made.
    QTest::newRow("an entity declared")
        << "<info><!DOCTYPE info [<!ENTITY x \"y\">]><version date=\"230915\"/></info>"
        << "Software update information not available." << int(WelcomeState::NoOffer) << true
        << answered;
}

void TestUpdateInfo::programStrip()
{
    QFETCH(QString, programInfo);
    QFETCH(int, server);
    // The module list, the device information and the data folder stay empty, so the program text
    // and the server state alone decide the result.
    const WelcomeState state = evaluate(programInfo, QString(), QString(), 1, BuildDate, QString(),
                                        WelcomeState(), ServerState(server));
    QTEST(state.label1, "label1");
    QTEST(int(state.button), "button");
    QTEST(state.malformed, "malformed");
    // The address is checked just for the rows that offer a program.
    if (state.button == WelcomeState::ProgramOffer)
        QCOMPARE(state.programUrl, QUrl("http://updates.example/q.exe"));
}

void TestUpdateInfo::deviceInformation()
{
    // Language 0 reads the ru element and 1 the en element; name becomes the caption, URL the page
    // and the element's content the text.
    const QString both = QStringLiteral(
        "<info><ru name=\"Трекер\" URL=\"https://news.example/ru\">Текст &lt;b&gt;</ru>"
        "<en name=\"Tracker\">Text</en></info>");
    WelcomeState state =
        evaluate(QString(), QString(), both, 0, BuildDate, QString(), {}, ServerState::Answered);
    QCOMPARE(state.caption, QStringLiteral("Трекер"));
    QCOMPARE(state.text, QStringLiteral("Текст <b>")); // a text, not markup
    QCOMPARE(state.page, QUrl("https://news.example/ru"));

    // No element for English: the page keeps what it showed, and opens no page.
    const QString russianOnly = QStringLiteral("<info><ru name=\"Трекер\">Текст</ru></info>");
    // The state from the step above goes in as the previous one, which is where the kept caption
    // comes from. The page is cleared all the same, so no link is left over from the earlier
    // answer.
    state = evaluate(QString(), QString(), russianOnly, 1, BuildDate, QString(), state,
                     ServerState::Answered);
    QCOMPARE(state.caption, QStringLiteral("Трекер"));
    QVERIFY(state.page.isEmpty());
    QVERIFY(!state.malformed);

    // With a fresh previous state there is nothing to keep, so the caption falls back to the
    // dictionary's text, and an answer without an info element counts as malformed.
    state = evaluate(QString(), QString(), QStringLiteral("no info"), 1, BuildDate, QString(), {},
                     ServerState::Answered);
    QCOMPARE(state.caption, translate(1, QStringLiteral("_WellcomeCaption")));
    QVERIFY(state.malformed);
}

void TestUpdateInfo::modulesAgainstFileTimes()
{
    QTemporaryDir folder;
    const QString data = folder.path() + u'/';
    // Ids come both as strings and as a number (213), and both forms must be read. 227 would be
    // newer, but it stands after the unreadable date and is therefore left out.
    const QString list =
        QStringLiteral(R"({"data":[{"deviceTypeId":"205","createdAt":"2024-03-01 10:00"},)"
                       R"({"deviceTypeId":213,"createdAt":"2023-08-01 10:00"},)"
                       R"({"deviceTypeId":"224","createdAt":"2024-03-02 11:30:00"},)"
                       R"({"deviceTypeId":"226","createdAt":"01.03.2024"},)"
                       R"({"deviceTypeId":"227","createdAt":"2024-03-03 10:00"}]})");
    // 213 is older than the program; the list ends at the date it cannot read (226).
    QCOMPARE(newerModules(parseModuleList(list), data, QDateTime(BuildDate, QTime(0, 0))),
             QStringLiteral("v205; v224"));

    // Once a file of that time is there, the type is no longer newer.
    QFile stored(data + "205.json");
    // The file has to be open for its time to be set. The time equals the list's date for 205, and
    // an equal time is enough for the type to drop out.
    QVERIFY(stored.open(QIODevice::WriteOnly));
    QVERIFY(stored.setFileTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)),
                               QFileDevice::FileModificationTime));
    stored.close();
    // There is no program information here, so the strip offers the modules: label1 holds the
    // sentence and label2 the types.
    const WelcomeState state =
        evaluate(QString(), list, QString(), 1, BuildDate, data, {}, ServerState::Answered);
    QCOMPARE(state.modules, QStringLiteral("v224"));
    QCOMPARE(state.label1, QStringLiteral("Available update modules for devices."));
    QCOMPARE(state.label2, QStringLiteral("v224"));
    QCOMPARE(state.button, WelcomeState::ModulesOffer);
    // A list that is not valid JSON gives an empty list rather than an error.
    QVERIFY(parseModuleList(QStringLiteral("{")).isEmpty());
}

void TestUpdateInfo::addresses()
{
    const QUrl update("https://updates.example/api");
    // The path is appended to the /api of the server address, and the build date is sent as
    // yyyyMMdd.
    QCOMPARE(programInfoUrl(update, BuildDate).toString(),
             QStringLiteral("https://updates.example/api/info_application.php?soft=20230809"));
    // Firmware versions hold "|", names may hold "&", "#", "+" and spaces.
    QCOMPARE(deviceInfoUrl(update, "A&B #1", "206", "861536030196437", "206:14|2.05+x")
                 .toString(QUrl::FullyEncoded),
             QStringLiteral("https://updates.example/api/info_device.php?idsn=A%26B%20%231&type=206"
                            "&imei=861536030196437&soft=206%3A14%7C2.05%2Bx"));
    // An address without a port gets 8089; the next case names port 9000, which is kept, and its
    // closing slash is not doubled.
    QCOMPARE(moduleListUrl(QUrl("http://config.example")).toString(),
             QStringLiteral(
                 "http://config.example:8089/public-api/v1/device-types/configurations/current"));
    QCOMPARE(moduleUrl(QUrl("http://config.example:9000/"), 224).toString(),
             QStringLiteral("http://config.example:9000/public-api/v1/device-types/224/"
                            "configuration/with-translations"));
    QVERIFY(isWebAddress(QUrl("https://a.example/x")));
    QVERIFY(!isWebAddress(QUrl("file:///etc/passwd")));
    QVERIFY(!isWebAddress(QUrl("ftp://a.example/x")));
    QVERIFY(!isWebAddress(QUrl("http:///nohost")));
}

QTEST_GUILESS_MAIN(TestUpdateInfo)
#include "tst_updateinfo.moc"
