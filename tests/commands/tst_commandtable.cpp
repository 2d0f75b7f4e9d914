/*
 * Checks the command table on its own, with no window or port: which rows apply to a device, what
 * they are called and which bytes they send. A device type arrives as text, deviceNumber() turns
 * it into a number, and the rows are then filtered or searched by that number. Rows are named here
 * by their position in the table, so inserting or moving a row shifts the expected lists and the
 * literal indices.
 */
#include "commands/CommandTable.h"
#include "core/Common.h"

#include <QtTest>

namespace {

// Returns the positions of the rows that apply to the device, in table order, whether or not they
// are shown in a menu.
QList<int> rowsFor(const CommandTable &table, const QString &deviceVer)
{
    QList<int> rows;
    const int number = CommandTable::deviceNumber(deviceVer);
    for (int i = 0; i < table.rows().size(); ++i) {
        if (table.rows()[i].appliesTo(number))
            rows.append(i);
    }
    return rows;
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsPerDevice_data();
    void rowsPerDevice();
    void hubMenu();
    void execFindsTheExactName_data();
    void execFindsTheExactName();
};

void TestCommandTable::rowsPerDevice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("13: no local update, no memory download")
        << "13" << QList<int>{0, 2, 4, 10, 12, 13, 15, 22, 24, 26};
    QTest::newRow("223") << "223" << QList<int>{0, 2, 4, 10, 12, 13, 15, 22, 24, 26};
    QTest::newRow("227") << "227" << QList<int>{0, 2, 4, 10, 12, 13, 15, 22, 24, 26};
    // Differs from type 13 by rows 7, 17 and 20; 7 is the local update and 17 the memory download.
    QTest::newRow("206") << "206" << QList<int>{0, 2, 4, 7, 10, 12, 13, 15, 17, 20, 22, 24, 26};
    QTest::newRow("console") << "1" << QList<int>{0, 1, 4, 5, 9, 11, 13, 14, 22, 23, 25};
    QTest::newRow("not a number: nothing, separators neither") << "x" << QList<int>{};
}

void TestCommandTable::rowsPerDevice()
{
    QFETCH(QString, type);
    CommandTable table;
    // QTEST compares the result with the "rows" column of the current data row.
    QTEST(rowsFor(table, type), "rows");
}

void TestCommandTable::hubMenu()
{
    CommandTable table;
    QStringList shown;
    for (int row : rowsFor(table, QStringLiteral("250"))) {
        // A row can apply without being shown: for type 250 the one allowed to be hidden is
        // SettingsGet, which can still be found by name.
        if (table.rows()[row].show)
            shown.append(table.displayName(row, 1));
        else
            QCOMPARE(table.rows()[row].ident, QStringLiteral("SettingsGet"));
    }
    QCOMPARE(shown, (QStringList{"-", "Reboot device", "-", "-", "-", "Get info about master",
                                 "Get sensor list", "Find additional sensors"}));
    // The second argument picks the language, 0 for Russian and 1 for English.
    QCOMPARE(table.displayName(28, 0), QStringLiteral("Получить информацию о мастере"));
    // A local firmware update is the upload, which serves the pieces the terminal asks for.
    QCOMPARE(table.rows()[7].operation, 1);
    QCOMPARE(table.rows()[5].operation, 0); // the console updates from its own storage
    // MemoryReadAll finds its caption under MemoryreadAll.
    QCOMPARE(table.displayName(17, 1), QStringLiteral("Download all memory"));
}

// SettingsGet occurs for several devices with different bytes, so a name alone doesn't settle the
// row; the device number has to match as well.
void TestCommandTable::execFindsTheExactName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("sent"); // empty: no row
    QTest::newRow("console") << "SettingsGet"
                             << "1" << QByteArray("settings get\r\n");
    QTest::newRow("generation 1") << "SettingsGet"
                                  << "7" << QByteArray(">D 15;0\r\n");
    QTest::newRow("hub") << "SettingsGet"
                         << "250" << appendCrc8(QByteArray::fromHex("3110B1"));
    QTest::newRow("no row for 251") << "SettingsGet"
                                    << "251" << QByteArray();
    QTest::newRow("letter case counts") << "settingsget"
                                        << "7" << QByteArray();
    QTest::newRow("hub reboot") << "act_Reboot"
                                << "250" << appendCrc8(QByteArray::fromHex("3110B70001"));
}

void TestCommandTable::execFindsTheExactName()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QByteArray, sent);
    CommandTable table;
    const int row = table.find(name, CommandTable::deviceNumber(type));
    // Checks both directions: a row must be found when bytes are expected, and none when the
    // column is empty.
    QCOMPARE(row < 0, sent.isEmpty());
    // A negative result is no valid index, so the row is read only after this test.
    if (row >= 0)
        QCOMPARE(table.rows()[row].send, sent);
}

QTEST_GUILESS_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
