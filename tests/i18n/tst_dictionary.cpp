/*
 * Checks the translation tables and the lookups built on them: interface texts by key and
 * language, mobile country names and mobile operator names. One test walks the tables for
 * completeness and order, another checks the English country names for stray Cyrillic, and the
 * rest compare lookups with fixed texts. In these calls language 0 is Russian and 1 is English.
 * The module translations are shared global state that translate() consults before the built-in
 * table, so they are emptied after each test.
 */
#include "i18n/Dictionary.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

class TestDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, even when a check failed
    // and left the test early. Without it, the rows set by moduleTranslationsComeFirst would stay
    // in the global object and could change later lookups.
    void cleanup() { moduleTranslations.setRows({}); }
    void tablesAreComplete();
    void familyRows_data();
    void familyRows();
    void lookupRules_data();
    void lookupRules();
    void moduleTranslationsComeFirst();
    void networkNames_data();
    void networkNames();
    void countryNamesByLanguage_data();
    void countryNamesByLanguage();
    void englishCountryNames();
};

void TestDictionary::tablesAreComplete()
{
    // Keys are folded before they are collected, so two that differ only in ASCII case count once,
    // just as lookups treat them as equal.
    QSet<QString> keys;
    for (const Translation &row : TranslationTable) {
        QVERIFY(row.key && row.ru && row.en);
        const QString key = QString::fromUtf16(row.key);
        // A space inside a key would clash with translate(), which splits a key such as "3 _InOut"
        // at the space and looks up the parts.
        QVERIFY2(!key.contains(u' ') && !key.isEmpty(), qPrintable(key));
        keys.insert(foldAsciiCase(key));
    }
    // This is the number of distinct keys, not of rows. Adding or removing a key means changing
    // it, and a drop can also mean that a new key duplicates an old one.
    QCOMPARE(keys.size(), 313);

    // Pinning the first and last rows reveals a table that lost entries at either end.
    QCOMPARE(QString::fromUtf16(CountryTable[0].code), QStringLiteral("000"));
    QCOMPARE(QString::fromUtf16(CountryTable[1].code), QStringLiteral("202"));
    QCOMPARE(QString::fromUtf16(CountryTable[CountryTableSize - 1].code), QStringLiteral("750"));
    // The loop starts at 1 because each row is compared with the one before it, and because row 0,
    // code "000", has an empty name that the last check would reject.
    for (int i = 1; i < CountryTableSize; ++i) {
        QVERIFY(CountryTable[i].code && CountryTable[i].ru && CountryTable[i].en);
        // Equal neighbours are allowed because code 340 occurs twice. The codes are compared as
        // text, which matches numeric order as long as they all have three digits.
        QVERIFY(QStringView(CountryTable[i - 1].code) <= QStringView(CountryTable[i].code));
        QVERIFY(!QStringView(CountryTable[i].ru).isEmpty());
    }
    // Only the last operator row is pinned here, with no check of order. Code 25001, looked up in
    // networkNames, is higher than this last code, so the operator table must not be assumed to be
    // sorted.
    QCOMPARE(QString::fromUtf16(OperatorTable[OperatorTableSize - 1].code),
             QStringLiteral("22005"));
}

void TestDictionary::familyRows_data()
{
    // The rows are samples from different groups of keys, chosen largely for details that are
    // easily lost in editing. The literals are read as UTF-8, so the source must be saved in that
    // encoding.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ru");
    QTest::addColumn<QString>("en");
    QTest::newRow("output switch") << "_OUT0_ON"
                                   << "OUT0 активирован"
                                   << "OUT0 activated";
    // The Russian text ends in a space and the English one does not; both must come back
    // untrimmed.
    QTest::newRow("update notice, trailing space") << "mes_test"
                                                   << "Обновите приложение "
                                                   << "Update application";
    QTest::newRow("BLE caption") << "_BLE10"
                                 << "BLE датчик 10"
                                 << "BLE sensor 10";
    QTest::newRow("window caption") << "ApplicationCaption"
                                    << "Конфигуратор"
                                    << "Configurator";
    // The leading bar belongs to the text, and translate() returns it untouched.
    QTest::newRow("page action") << "act_PageInfo"
                                 << "|Мониторинг"
                                 << "|Monitoring";
    QTest::newRow("no device") << "noDevice"
                               << "Устройства не найдены"
                               << "Device not found";
    QTest::newRow("service command") << "act_Reboot"
                                     << "Рестарт устройства"
                                     << "Reboot device";
    // The %s placeholder stays in the result; translate() does not fill it in.
    QTest::newRow("message with quotes")
        << "mes_valuedisable"
        << "Параметр \"%s\" не доступен для использования. Пожалуйста, обновите устройство."
        << "The parameter \"%s\" is not available for use. Please update your device.";
    QTest::newRow("general word") << "NOdata"
                                  << "нет данных"
                                  << "no data";
    QTest::newRow("status word") << "DS2_4_0"
                                 << "нет сим карты"
                                 << "no SIM card";
    QTest::newRow("save result") << "SR1"
                                 << "Настройки сохранены успешно"
                                 << "Settings saved successfully";
    QTest::newRow("log word") << "OutByteCount"
                              << "Отправлено"
                              << "Sent";
    // The Russian text is a Latin B that looks the same as the Cyrillic letter. Retyping it on a
    // Russian keyboard would make the comparison fail with no visible difference.
    QTest::newRow("unit, Latin B in Russian") << "Units_V"
                                              << "B"
                                              << "V";
    QTest::newRow("welcome") << "_WellcomeCaption"
                             << "Добро пожаловать"
                             << "Welcome";
    // Both the long and the short form come back in one string, so splitting at the bar is left to
    // the caller.
    QTest::newRow("section, long|short") << "_DeviceParameters"
                                         << "ПАРАМЕТРЫ УСТРОЙСТВА|ПАРАМЕТРЫ"
                                         << "DEVICE PARAMETERS|PARAMETERS";
    QTest::newRow("Latin C in Russian") << "_SettingsServer"
                                        << "Cерверы мониторинга"
                                        << "Monitoring servers";
    QTest::newRow("Cyrillic Т at the end") << "_OWT"
                                           << "OWТ"
                                           << "OWT";
    QTest::newRow("sensor word") << "FLS"
                                 << "датчик "
                                 << "sensor ";
    QTest::newRow("pin type") << "iot_D"
                              << "дискретный"
                              << "discrete";
}

void TestDictionary::familyRows()
{
    QFETCH(QString, key);
    QFETCH(QString, ru);
    QFETCH(QString, en);
    QCOMPARE(translate(0, key), ru);
    QCOMPARE(translate(1, key), en);
}

void TestDictionary::lookupRules_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // A language other than 0 or 1 is no error: the key itself is returned.
    QTest::newRow("language 2") << 2 << "noDevice"
                                << "noDevice";
    QTest::newRow("language -1") << -1 << "noDevice"
                                 << "noDevice";
    QTest::newRow("case ignored") << 1 << "NODEVICE"
                                  << "Device not found";
    QTest::newRow("mixed case") << 1 << "NoDevice"
                                << "Device not found";
    QTest::newRow("unknown key") << 1 << "abc"
                                 << "abc";
    QTest::newRow("unknown two words") << 1 << "abc def"
                                       << "abc def";
    // A whole number before the space becomes a pin label, so "3 _InOut" gives "PIN 3. In / Out".
    // With "-1" or "x" in front, the prefix stays as it is and only the second part is translated.
    QTest::newRow("pin") << 1 << "3 _InOut"
                         << "PIN 3. In / Out";
    QTest::newRow("pin in Russian") << 0 << "3 _InOut"
                                    << "PIN 3. Вход / Выход";
    QTest::newRow("negative pin") << 1 << "-1 _InOut"
                                  << "-1 In / Out";
    QTest::newRow("word pin") << 1 << "x _InOut"
                              << "x In / Out";
    // Only the first space splits the key, so the second part here is "b c", which is unknown and
    // comes back as it was.
    QTest::newRow("split once") << 1 << "Error b c"
                                << "Error b c";
    // The space at the end of a key is dropped, while in the next row a space at the start is
    // kept.
    QTest::newRow("trailing space") << 1 << "Error "
                                    << "Error";
    QTest::newRow("leading space") << 1 << " Error"
                                   << " Error";
    // The space at the end of this result comes from the table text for FLS, which already ends in
    // one, and not from the key. Adding the key's own space would give two.
    QTest::newRow("sensor key with space") << 0 << "FLS "
                                           << "датчик ";
    QTest::newRow("empty key") << 1 << ""
                               << "";
}

void TestDictionary::lookupRules()
{
    QFETCH(int, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(translate(language, key), text);
}

void TestDictionary::moduleTranslationsComeFirst()
{
    // Each row holds key, Russian text and English text. The second and fourth keys are equal once
    // case is ignored, and the expected "Сервер" shows that the earlier row wins.
    moduleTranslations.setRows({{"Error", "Сбой", "Failure"},
                                {"section.server", "Сервер", "Server"},
                                {"a b", "целиком", "whole"},
                                {"SECTION.SERVER", "второй", "second"}});
    QCOMPARE(translate(1, "error"), QStringLiteral("Failure"));
    QCOMPARE(translate(0, "Section.Server"), QStringLiteral("Сервер"));
    // A key with a space is tried whole among the module's rows before any split, so "a b" finds
    // its own row.
    QCOMPARE(translate(1, "a b"), QStringLiteral("whole"));
    // The module's words are not used for the parts of a split key.
    QCOMPARE(translate(1, "x Error"), QStringLiteral("x Error"));
    // The module's rows do not widen the set of languages: for language 3 the key still comes
    // back, although a row for it exists.
    QCOMPARE(translate(3, "Error"), QStringLiteral("Error"));
}

void TestDictionary::networkNames_data()
{
    QTest::addColumn<bool>("operatorCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("Russia") << false << "250"
                            << "Россия";
    // The table has two rows for 340, so a search has to return the first of them, not just any
    // match.
    QTest::newRow("340 twice, first wins") << false << "340"
                                           << "Гваделупа";
    // Code "000" is known but has no name, so the result is empty. An unknown code such as 999
    // instead returns the code with "#" in front, and operator codes follow the same two rules.
    QTest::newRow("no country") << false << "000"
                                << "";
    QTest::newRow("USA range") << false << "316"
                               << "Соединённые Штаты Америки";
    QTest::newRow("Dubai") << false << "431"
                           << "Объединённые Арабские Эмираты (Дубай)";
    QTest::newRow("unknown country") << false << "999"
                                     << "#999";
    QTest::newRow("MTS") << true << "25001"
                         << "MTS";
    QTest::newRow("no operator") << true << "00000"
                                 << "";
    QTest::newRow("unknown operator") << true << "12345"
                                      << "#12345";
}

void TestDictionary::networkNames()
{
    QFETCH(bool, operatorCode);
    QFETCH(QString, code);
    QFETCH(QString, name);
    // The flag column picks the lookup. Operator names take no language, while country names are
    // asked for in Russian here.
    QCOMPARE(operatorCode ? mobileOperatorName(code) : mobileCountryName(code, 0), name);
}

void TestDictionary::countryNamesByLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ru");
    QTest::addColumn<QString>("en");
    QTest::newRow("Russia") << "250"
                            << "Россия"
                            << "Russia";
    QTest::newRow("340 twice, first wins") << "340"
                                           << "Гваделупа"
                                           << "Guadeloupe";
    QTest::newRow("Dubai") << "431"
                           << "Объединённые Арабские Эмираты (Дубай)"
                           << "United Arab Emirates (Dubai)";
    // This is the final row of the country table, so it catches a search that stops one row too
    // early.
    QTest::newRow("last row") << "750"
                              << "Фолклендские острова"
                              << "Falkland Islands";
    QTest::newRow("unknown country") << "999"
                                     << "#999"
                                     << "#999";
    QTest::newRow("no country") << "000"
                                << ""
                                << "";
}

void TestDictionary::countryNamesByLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, ru);
    QFETCH(QString, en);
    QCOMPARE(mobileCountryName(code, 0), ru);
    QCOMPARE(mobileCountryName(code, 1), en);
}

// Every country except "000" must have an English name free of Cyrillic. That catches a Russian
// text put in the wrong column as well as a single look-alike letter, such as a Cyrillic "С" in
// place of a Latin "C".
void TestDictionary::englishCountryNames()
{
    for (const CountryRow &row : CountryTable) {
        const QString code = QString::fromUtf16(row.code);
        const QString en = QString::fromUtf16(row.en);
        // The placeholder row must stay empty in English too, and it skips the checks below, which
        // would reject an empty name.
        if (code == u"000") {
            QVERIFY2(en.isEmpty(), qPrintable(en));
            continue;
        }
        QVERIFY2(!en.isEmpty(), qPrintable(code));
        // The test is by script and not by ASCII range, so accented Latin letters in a name are
        // accepted.
        const bool cyrillic = std::any_of(
            en.cbegin(), en.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
        // On failure the message shows both code and name, because a look-alike letter cannot be
        // spotted from the name alone.
        QVERIFY2(!cyrillic, qPrintable(code + u' ' + en));
    }
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
