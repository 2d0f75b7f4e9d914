/*
 * Checks the name filters of the save and open dialogs in two languages. The data function gives
 * one row per language, holding the language number and both complete lists, and Qt Test runs the
 * test body once for each row. The lists are compared whole, so wording, patterns, count and order
 * all matter.
 */
#include "ui/FileDialogs.h"

#include <QtTest>

// The file dialogs speak the chosen language, patterns included.
class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtersFollowTheLanguage_data();
    void filtersFollowTheLanguage();
};

void TestFileDialogs::filtersFollowTheLanguage_data()
{
    // The values of a row are streamed in this column order, and the column types must match those
    // in the QFETCH lines.
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("save");
    QTest::addColumn<QStringList>("open");
    QTest::newRow("Russian")
        << 0 << QStringList{"Журналы обмена (*.log)",   "Дампы памяти (*.dump)",
                            "Файлы настроек (*.cfg)",   "Настройки для чтения (*.json)",
                            "Таблица настроек (*.csv)", "Изображения PNG (*.png)",
                            "Значения графика (*.csv)", "История настроек (*.json)"}
        << QStringList{"Файлы настроек (*.cfg)", "Файлы прошивки (*.fwr *.dfw)", "Все файлы (*)"};
    QTest::newRow("English")
        << 1 << QStringList{"Log files (*.log)",           "Memory dump files (*.dump)",
                            "Configuration files (*.cfg)", "Readable settings (*.json)",
                            "Settings table (*.csv)",      "PNG images (*.png)",
                            "Plot samples (*.csv)",        "Journal history (*.json)"}
        << QStringList{"Configuration files (*.cfg)", "Firmware files (*.fwr *.dfw)",
                       "Other files (*)"};
}

void TestFileDialogs::filtersFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, save);
    QFETCH(QStringList, open);
    QCOMPARE(FileDialogs::saveFilters(language), save);
    QCOMPARE(FileDialogs::openFilters(language), open);
}

// The filters are plain string lists, so no dialog is opened and no GUI application is needed.
QTEST_GUILESS_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
