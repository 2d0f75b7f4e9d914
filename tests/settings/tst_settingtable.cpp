/*
 * Checks how setting rows are made from JSON views and how a table of rows turns editor values
 * into a settings image and back. Rows come either from SettingRow::fromView() or straight from
 * the row() helper, so the image tests do not depend on JSON parsing. Editors plays the page:
 * compose() asks its lookup for each row's state by alias, and valuesOf() goes the other way, from
 * a record's bytes to values per row. A record is the byte 23, the setting number, the data length
 * and the data, high byte first; four header bytes precede the records.
 */
#include "core/Common.h"
#include "settings/SettingsImage.h"
#include "settings/SettingTable.h"

#include <QJsonDocument>
#include <QtTest>

using namespace SettingsImage;

// Lets Variant be the type of a test data column, as composeRules_data() needs for its values.
Q_DECLARE_METATYPE(Variant)

namespace {

// Malformed text gives an empty object and no error here, so a typo in a test's JSON shows up as
// wrong row fields.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds a row by hand. A bit of 0 or more makes it a flag, the default -1 an integer, even for
// text kinds; limits and completeness keep their defaults, so tests of those go through
// fromView().
SettingRow row(const QString &alias, int number, quint16 kind, int bit = -1)
{
    SettingRow setting;
    setting.alias = alias;
    setting.number = number;
    setting.varType = kind;
    setting.bit = bit;
    setting.control = bit >= 0 ? ControlFlag : ControlInteger;
    return setting;
}

// Editors by alias, as the page would hand them to the image writer.
struct Editors
{
    QHash<QString, EditorState> states;

    // A second call with the same alias replaces the first state. isSet false stands for a value
    // that is in the editor but did not come from the device; flag marks the state of a flag
    // editor.
    void set(const QString &alias, const Variant &value, bool isSet = true, bool flag = false)
    {
        states.insert(alias, {value, isSet, flag});
    }
    // The returned function holds a pointer to this object, so the Editors must outlive it; states
    // set later are seen too. An alias without a state gives nullopt, which is a different answer
    // from a state whose isSet is false.
    EditorLookup lookup() const
    {
        return [this](const SettingRow &setting) -> std::optional<EditorState> {
            const auto it = states.constFind(setting.alias);
            return it == states.cend() ? std::nullopt : std::optional(*it);
        };
    }
};

// Writes values as "alias=value" in list order. An empty value is spelled out, so a row that got
// no value ("s=<empty>") can be told from no row at all (an empty string).
QString valuesText(const QList<SettingValue> &values)
{
    QStringList texts;
    for (const SettingValue &value : values)
        texts.append(value.row->alias + u'=' +
                     (value.value.isEmpty() ? QStringLiteral("<empty>") : value.value.toString()));
    return texts.join(u' ');
}

} // namespace

class TestSettingTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowFromView_data();
    void rowFromView();
    void composeKnownImage();
    void composeRules_data();
    void composeRules();
    void flagGroup();
    void flagBitsWithoutEditorKeepTheReadValue();
    void recordValues_data();
    void recordValues();
};

void TestSettingTable::rowFromView_data()
{
    // The control and kind columns hold the enum values as plain ints. min and max are the range
    // of the kind, while editMin and editMax are the limits put on the editor, and the two can
    // differ.
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("editMin"); // what the editor accepts; empty: no limit
    QTest::addColumn<QString>("editMax");

    // For text the editor's upper limit is the length in characters, 32 here, while min and max
    // stay 0 and 255; with no length given the limit falls back to 255.
    QTest::newRow("text")
        << QByteArray(R"({"type":"string","setting":{"number":3,"type":"string","length":"32"}})")
        << true << 1 << 3 << 256 << qint64(0) << qint64(255) << -1 << ""
        << "32";
    QTest::newRow("text without a length")
        << QByteArray(R"({"type":"string","setting":{"number":4,"type":"string"}})") << true << 1
        << 4 << 256 << qint64(0) << qint64(255) << -1 << ""
        << "255";
    // Type names match in any case, and number and length may be JSON text or JSON numbers. Four
    // unsigned bytes give the upper limit 2^32 - 1 = 4294967295.
    QTest::newRow("unsigned 32, number as text")
        << QByteArray(R"({"type":"INT","setting":{"number":"13","type":"int","length":"4"}})")
        << true << 2 << 13 << 19 << qint64(0) << qint64(4294967295) << -1 << "0"
        << "4294967295";
    QTest::newRow("signed 8 leaves -128 out")
        << QByteArray(R"({"type":"signInt","setting":{"number":40,"type":"signInt","length":1}})")
        << true << 2 << 40 << 16 << qint64(-127) << qint64(127) << -1 << "-127"
        << "127";
    QTest::newRow("signed 16")
        << QByteArray(R"({"type":"signint","setting":{"number":41,"type":"SIGNINT","length":"2"}})")
        << true << 2 << 41 << 2 << qint64(-32767) << qint64(32767) << -1 << "-32767"
        << "32767";
    // The whole number 5 replaces the lower editor limit; 10.5 is ignored, so the upper one stays
    // at the 255 of one unsigned byte. The row's own min and max do not follow the view.
    QTest::newRow("view limits: whole numbers only")
        << QByteArray(R"({"type":"int","min":5,"max":10.5,)"
                      R"("setting":{"number":8,"type":"int","length":"1"}})")
        << true << 2 << 8 << 17 << qint64(0) << qint64(255) << -1 << "5"
        << "255";
    // The row still counts as complete: an unsupported length shows in kind 0 and a range of 0 to
    // 0, not in the complete flag.
    QTest::newRow("length 3 has no kind")
        << QByteArray(R"({"type":"int","setting":{"number":7,"type":"int","length":"3"}})") << true
        << 2 << 7 << 0 << qint64(0) << qint64(0) << -1 << "0"
        << "0";
    QTest::newRow("flag bit")
        << QByteArray(
               R"({"type":"flag","bit":5,"setting":{"number":30,"type":"int","length":"4"}})")
        << true << 3 << 30 << 19 << qint64(0) << qint64(4294967295) << 5 << ""
        << "";
    // The bit is taken over from flag views alone. Here it stays -1, so the row is handled as a
    // whole number and not as one bit of a group.
    QTest::newRow("bit of a view that is no flag")
        << QByteArray(R"({"type":"int","bit":5,"setting":{"number":30,"type":"int","length":"1"}})")
        << true << 2 << 30 << 17 << qint64(0) << qint64(255) << -1 << "0"
        << "255";
    QTest::newRow("list")
        << QByteArray(R"({"type":"dictionary","setting":{"number":2,"type":"int","length":"1"}})")
        << true << 4 << 2 << 17 << qint64(0) << qint64(255) << -1 << ""
        << "";
    QTest::newRow("button")
        << QByteArray(R"({"type":"button","setting":{"number":157,"type":"string","length":"1"}})")
        << true << 5 << 157 << 256 << qint64(0) << qint64(255) << -1 << ""
        << "";
    QTest::newRow("intDictionary: a row without editor")
        << QByteArray(
               R"({"type":"intDictionary","setting":{"number":36,"type":"int","length":"1"}})")
        << true << 0 << 36 << 17 << qint64(0) << qint64(255) << -1 << ""
        << "";
    // An unreadable number becomes -1 and leaves the row complete; completeness is lost in the
    // next case, where the setting object is absent.
    QTest::newRow("number that is none")
        << QByteArray(R"({"type":"int","setting":{"number":"x","type":"int","length":"1"}})")
        << true << 2 << -1 << 17 << qint64(0) << qint64(255) << -1 << "0"
        << "255";
    QTest::newRow("no setting") << QByteArray(R"({"type":"int"})") << false << 2 << -1 << 0
                                << qint64(0) << qint64(0) << -1 << ""
                                << "";
}

// QTEST compares with the data column of the given name, so the names here must match those added
// in rowFromView_data().
void TestSettingTable::rowFromView()
{
    QFETCH(QByteArray, view);
    const SettingRow setting = SettingRow::fromView(QStringLiteral("a"), json(view));
    QTEST(setting.complete, "complete");
    QTEST(int(setting.control), "control");
    QTEST(int(setting.number), "number");
    QTEST(int(setting.varType), "kind");
    QTEST(setting.min, "min");
    QTEST(setting.max, "max");
    QTEST(int(setting.bit), "bit");
    QTEST(setting.editMin.toString(), "editMin");
    QTEST(setting.editMax.toString(), "editMax");
}

void TestSettingTable::composeKnownImage()
{
    SettingTable table;
    table.append(row("port", 2, KindUInt16));
    table.append(row("protocol", 10, KindUInt8));
    table.append(row("never reported", 11, KindUInt8));
    Editors editors;
    editors.set("port", Variant(qint64(8080)));
    editors.set("protocol", Variant(qint64(3)));
    editors.set("never reported", Variant(qint64(9)), false); // typed, but not from the device
    // 0009 counts the record bytes: 23 02 02 1F90 is five (8080 = 1F90 hex) and 23 0A 01 03 is
    // four. The unset row 11 adds nothing, and the records follow the order of the rows. EC83
    // completes the header.
    QCOMPARE(table.compose(editors.lookup()), QByteArray::fromHex("0009EC832302021F90230A0103"));

    // Nothing holds a value: the image of no record.
    QCOMPARE(toBase64(SettingTable().compose(editors.lookup())), QStringLiteral("AAD//w=="));
}

void TestSettingTable::composeRules_data()
{
    // One row, one editor and one expected record per case. Dropped values show as no record at
    // all, unlike empty text, which is written as a record of length 0.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QByteArray>("record"); // empty: no record

    QTest::newRow("32-bit unsigned maximum") << 20 << int(KindUInt32) << Variant(qint64(4294967295))
                                             << QByteArray::fromHex("231404FFFFFFFF");
    QTest::newRow("32-bit signed -1")
        << 21 << int(KindInt32) << Variant(qint64(-1)) << QByteArray::fromHex("231504FFFFFFFF");
    QTest::newRow("text") << 3 << int(KindText) << Variant(QStringLiteral("APN"))
                          << QByteArray::fromHex("23030341504E");
    QTest::newRow("empty text") << 3 << int(KindText) << Variant(QString())
                                << QByteArray::fromHex("230300");
    QTest::newRow("Cyrillic text in Windows-1251")
        << 4 << int(KindText) << Variant(QStringLiteral("Ваз"))
        << QByteArray::fromHex("230403C2E0E7");
    // Setting 5 has rules of its own: one to six characters are written, while an empty or a
    // seven-character password leaves no record. Empty text in setting 3 above is written.
    QTest::newRow("password of six") << 5 << int(KindText) << Variant(QStringLiteral("470913"))
                                     << QByteArray::fromHex("230506343730393133");
    QTest::newRow("password of one")
        << 5 << int(KindText) << Variant(QStringLiteral("7")) << QByteArray::fromHex("23050137");
    QTest::newRow("password of seven")
        << 5 << int(KindText) << Variant(QStringLiteral("4709131")) << QByteArray();
    QTest::newRow("empty password") << 5 << int(KindText) << Variant(QString()) << QByteArray();
    QTest::newRow("list without a line") << 9 << int(KindUInt8) << Variant() << QByteArray();
    QTest::newRow("text in a number")
        << 9 << int(KindUInt8) << Variant(QStringLiteral("x")) << QByteArray();
    QTest::newRow("kind the image has no form for") << 9 << 0 << Variant(qint64(1)) << QByteArray();
}

void TestSettingTable::composeRules()
{
    QFETCH(int, number);
    QFETCH(int, kind);
    QFETCH(Variant, value);
    QFETCH(QByteArray, record);
    SettingTable table;
    table.append(row("s", number, quint16(kind)));
    Editors editors;
    editors.set("s", value);
    const QByteArray image = table.compose(editors.lookup());
    // Skips the four header bytes. The header is checked apart, so it has to be valid also when no
    // record follows.
    QCOMPARE(image.mid(4), record);
    QVERIFY(headerIsValid(image));
}

// Rows that share a number but differ in bit are written as one record, not one each. Bits 0 and 2
// give 1 + 4 = 5 in the four bytes of setting 30 (1E hex).
void TestSettingTable::flagGroup()
{
    SettingTable table;
    for (int bit : {0, 2, 5})
        table.append(row(QStringLiteral("bit%1").arg(bit), 30, KindUInt32, bit));
    Editors editors;
    editors.set("bit0", Variant(quint8(1)), true, true);
    editors.set("bit2", Variant(quint8(1)), true, true);
    editors.set("bit5", Variant(quint8(0)), true, true);
    QCOMPARE(table.compose(editors.lookup()).mid(4), QByteArray::fromHex("231E0400000005"));

    // Read back, each row gets its own bit.
    QCOMPARE(valuesText(table.valuesOf(30, QByteArray::fromHex("00000005"))),
             QStringLiteral("bit0=1 bit2=1 bit5=0"));
}

void TestSettingTable::flagBitsWithoutEditorKeepTheReadValue()
{
    // The device reported bits 0, 3 and 31; only bits 0 and 2 have editors.
    SettingTable table;
    table.append(row("bit0", 30, KindUInt32, 0));
    table.append(row("bit2", 30, KindUInt32, 2));
    // Has to come before compose(), which starts from this value: 80000009 without bit 0 and with
    // bit 2 is 8000000C. Bits 3 and 31 have no row and survive; without the remembered value they
    // would be lost on writing.
    table.rememberRead(30, QByteArray::fromHex("80000009"));
    Editors editors;
    editors.set("bit0", Variant(quint8(0)), true, true);
    editors.set("bit2", Variant(quint8(1)), true, true);
    QCOMPARE(table.compose(editors.lookup()).mid(4), QByteArray::fromHex("231E048000000C"));
}

void TestSettingTable::recordValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("values");

    QTest::newRow("16-bit unsigned")
        << int(KindUInt16) << -1 << QByteArray::fromHex("012C") << "s=300";
    // 012C ends in the bits 1100, so bit 2 is 1. The row gets that single bit as its value, not
    // the 300 of the case above.
    QTest::newRow("bit 2 of a 16-bit value")
        << int(KindUInt16) << 2 << QByteArray::fromHex("012C") << "s=1";
    // Reading does not apply the editor's range: -128 comes through, though the limits for signed
    // 8-bit rows start at -127.
    QTest::newRow("8-bit signed") << int(KindInt8) << -1 << QByteArray::fromHex("80") << "s=-128";
    QTest::newRow("longer than the kind: its first bytes")
        << int(KindUInt8) << -1 << QByteArray::fromHex("0102") << "s=1";
    // Two bytes cannot fill a 32-bit value, so the row is left out of the list. A kind without a
    // form, below, keeps its row with an empty value.
    QTest::newRow("shorter than the kind: nothing")
        << int(KindUInt32) << -1 << QByteArray::fromHex("0102") << "";
    QTest::newRow("text as it was written")
        << int(KindText) << -1 << QByteArray::fromHex("C2E0E7") << "s=Ваз";
    QTest::newRow("a kind the image has no form for")
        << 0 << -1 << QByteArray::fromHex("01") << "s=<empty>";
}

void TestSettingTable::recordValues()
{
    QFETCH(int, kind);
    QFETCH(int, bit);
    QFETCH(QByteArray, data);
    SettingTable table;
    table.append(row("s", 7, quint16(kind), bit));
    // A row with another number, there to show that valuesOf(7) passes it over: its alias must not
    // turn up in the text.
    table.append(row("other", 8, KindUInt8));
    QTEST(valuesText(table.valuesOf(7, data)), "values");
}

QTEST_GUILESS_MAIN(TestSettingTable)
#include "tst_settingtable.moc"
