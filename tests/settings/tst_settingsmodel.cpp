/*
 * Checks the settings model on its own, from a loaded description to the bytes that would be sent
 * to a terminal. A case loads a description, feeds the model values as if read from a device or
 * file, edits some, and then looks at the composed image, the planned lines, the saved file or the
 * errors. The distinction under test throughout is between a value that was read, one that was
 * edited since, and one that was never supplied. The last cases add a tracker that follows a write
 * through its answers and compares the next reading with what was written.
 */
#include "core/Common.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWriteTracker.h"
#include "support/FullDisk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets a test table hold a Variant in a column, as validation_data does, and QFETCH take it out
// again.
Q_DECLARE_METATYPE(Variant)

using namespace SettingsImage;

// The settings without a page: every case here runs without a widget, as a batch run would.
class TestSettingsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each private slot as a case and calls the slot of the same name ending in _data
    // first to fill its table, so the two names of a pair must stay in step.
    void loadGroupsTheRowsAsThePageShowsThem();
    void readValuesAreSetAndUnchanged();
    void composeWritesOnlyWhatWasSupplied();
    void passwordsOfDeviceAndFile();
    void applyPlan_data();
    void applyPlan();
    void hubWritesOnlyChangedSlots();
    void configurationFiles();
    void savesOntoAFullDiskLeaveTheOldFile_data();
    void savesOntoAFullDiskLeaveTheOldFile();
    void validation_data();
    void validation();
    void hubSlotIsCheckedWhileTyping();
    void hubSlotWithoutSensorType();
    void writeTracker_data();
    void writeTracker();

private:
    static SettingsModel *loaded(const QString &type, QObject *owner);
};

namespace {

// A record of setting `number` holding `value` in `kind`.
Record record(quint8 number, quint16 kind, const Variant &value)
{
    // The encoded value is dereferenced without a check, so the caller must pass a value that the
    // kind can hold, such as 30 as KindUInt16.
    return {number, *encodeValue(kind, value)};
}

} // namespace

// Builds a model with the description chosen for the type. The date is a constant, so the choice
// does not depend on the day the tests run. If no description is found the model comes back
// unloaded, and the caller notices through isLoaded() or a row of -1. The model is handed its
// owner here, so callers do not delete it.
SettingsModel *TestSettingsModel::loaded(const QString &type, QObject *owner)
{
    auto *model = new SettingsModel(owner);
    const std::optional<QJsonObject> description =
        SettingsDescription::choose(type, QString(), QDate(2023, 8, 9));
    if (description)
        model->load(*description);
    return model;
}

void TestSettingsModel::loadGroupsTheRowsAsThePageShowsThem()
{
    // The section count here and the editor count below belong to the description of type 224; a
    // change to that description means new numbers here.
    SettingsModel *model = loaded(QStringLiteral("224"), this);
    QVERIFY(model->isLoaded());
    QCOMPARE(model->sections().size(), 11);
    int inBlocks = 0;
    int editors = 0;
    for (const SettingsModel::Section &section : model->sections()) {
        for (const SettingsModel::Block &block : section.blocks) {
            inBlocks += int(block.rows.size());
            // The condition adds 1 only for a row that is complete and has a control; rows that
            // merely show something still count in inBlocks.
            for (int row : block.rows)
                editors += model->row(row).complete && model->row(row).control != ControlNone;
        }
    }
    QCOMPARE(inBlocks, model->rowCount()); // every row belongs to one block, in table order
    QCOMPARE(editors, 236);
    const int password = model->rowOf(QStringLiteral("224_5_1"));
    QVERIFY(password >= 0);
    QCOMPARE(model->row(password).number, 5);
    QVERIFY(!model->isSet(password));
    // After clear() an alias that was found a moment ago must give -1, so no stale row number can
    // be looked up.
    model->clear();
    QVERIFY(!model->isLoaded());
    QCOMPARE(model->rowOf(QStringLiteral("224_5_1")), -1);
}

// Follows one row through its states. A value counts as changed when it differs from the last one
// read: 30 is read, 45 is typed and the row is changed, then 45 is read and the row is unchanged
// again although its value stayed the same.
void TestSettingsModel::readValuesAreSetAndUnchanged()
{
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    const int interval = model->rowOf(QStringLiteral("206_13_1"));
    const int server = model->rowOf(QStringLiteral("206_1_1"));
    QVERIFY(interval >= 0 && server >= 0);
    // The server name mixes Cyrillic with ASCII, so the text also has to survive encoding into the
    // image and decoding out of it.
    model->readImage(compose({record(1, KindText, Variant(QStringLiteral("трекер.example"))),
                              record(13, KindUInt16, Variant(qint64(30)))}),
                     SettingsModel::Source::Device);
    QVERIFY(model->isSet(interval));
    QVERIFY(!model->isChanged(interval));
    QCOMPARE(model->value(interval).toString(), QStringLiteral("30"));
    QCOMPARE(model->value(server).toString(), QStringLiteral("трекер.example"));

    model->setEdited(interval, Variant(qint64(45)));
    QVERIFY(model->isChanged(interval));
    model->setRead(interval, Variant(qint64(45)));
    QVERIFY(!model->isChanged(interval));
    // Clearing goes further than an empty edit: the row no longer counts as set at all.
    model->clearValue(interval);
    QVERIFY(!model->isSet(interval));
    QVERIFY(model->value(interval).isEmpty());
}

void TestSettingsModel::composeWritesOnlyWhatWasSupplied()
{
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    const QByteArray read = compose({record(1, KindText, Variant(QStringLiteral("host"))),
                                     record(13, KindUInt16, Variant(qint64(30)))});
    model->readImage(read, SettingsModel::Source::Device);
    // With nothing edited, composing gives back the very bytes that were read, so a read followed
    // by a write alters nothing.
    QCOMPARE(model->compose(), read);
    // A row typed into but never supplied stays out; an edited supplied one goes in changed.
    const int never = model->rowOf(QStringLiteral("206_14_1"));
    QVERIFY(never >= 0 && !model->isSet(never));
    model->setEdited(never, Variant(qint64(7)));
    model->setEdited(model->rowOf(QStringLiteral("206_13_1")), Variant(qint64(45)));
    QCOMPARE(model->compose(), compose({record(1, KindText, Variant(QStringLiteral("host"))),
                                        record(13, KindUInt16, Variant(qint64(45)))}));
    // The configuration text is the composed image in Base64, the same form that the planned lines
    // carry.
    QCOMPARE(model->configText(), toBase64(model->compose()));
}

// The same image is read twice and only the source differs. From a device the password in setting
// 5 is announced by a signal and the file password stays empty; from a file it is kept as the file
// password and no second signal comes, so the count stays at 1.
void TestSettingsModel::passwordsOfDeviceAndFile()
{
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    QSignalSpy announced(model, &SettingsModel::devicePasswordRead);
    const QByteArray image = compose({record(5, KindText, Variant(QStringLiteral("123456")))});
    model->readImage(image, SettingsModel::Source::Device);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().at(0).toByteArray(), QByteArray("123456"));
    QVERIFY(model->filePassword().isEmpty());
    model->readImage(image, SettingsModel::Source::File);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(model->filePassword(), QByteArray("123456"));
}

void TestSettingsModel::applyPlan_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("supplied");
    QTest::addColumn<QByteArray>("line"); // empty: refused
    QTest::addColumn<QString>("refusal");
    // The image the plan is expected to carry: the same single record that applyPlan() reads into
    // the model, in Base64.
    const QByteArray image =
        toBase64(compose({record(13, KindUInt16, Variant(qint64(30)))})).toLatin1();
    // Here the password opens the line itself, while the console's line below carries none. Both
    // end in a carriage return and a line feed.
    QTest::newRow("generation 1") << "206"
                                  << "470913" << true << "470913*CONF*" + image + "\r\n"
                                  << "";
    QTest::newRow("console") << "1"
                             << "470913" << true << "settings set " + image + "\r\n"
                             << "";
    // Each refusal row lacks exactly one thing, the password here and the settings below, so each
    // key is tied to its own cause.
    QTest::newRow("no password") << "206"
                                 << "" << true << QByteArray() << "mes_passwordempty";
    QTest::newRow("nothing supplied") << "206"
                                      << "470913" << false << QByteArray() << "mes_settingsempty";
}

void TestSettingsModel::applyPlan()
{
    QFETCH(QString, type);
    QFETCH(QString, password);
    QFETCH(bool, supplied);
    QFETCH(QByteArray, line);
    QFETCH(QString, refusal);
    // The model always holds the description of type 206, also for the console row. The form of
    // the line therefore has to follow the type passed to applyPlan(), not the description loaded.
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    if (supplied)
        model->readImage(compose({record(13, KindUInt16, Variant(qint64(30)))}),
                         SettingsModel::Source::Device);
    const SettingsModel::ApplyPlan plan = model->applyPlan(type, password);
    QCOMPARE(plan.refusalKey, refusal);
    // A refused plan has no lines at all; an accepted one has exactly one here.
    QCOMPARE(plan.lines, line.isEmpty() ? QByteArrayList() : QByteArrayList{line});
}

// A hub is written slot by slot, so the plan holds a line only for a slot that was edited. Three
// slots are filled as read, then one is edited, then another is given a bad address.
void TestSettingsModel::hubWritesOnlyChangedSlots()
{
    SettingsModel *model = loaded(QStringLiteral("250"), this);
    for (int slot = 1; slot <= 3; ++slot) {
        const QString prefix = QString::number(slot);
        // setRead() rather than setEdited() makes these values the baseline, so all three slots
        // start unchanged.
        model->setRead(model->rowOf("master_" + prefix + "_1"),
                       Variant(QStringLiteral("06 05 04 03 02 01")));
        model->setRead(model->rowOf("master_" + prefix + "_2"), Variant(qint32(1)));
        model->setRead(model->rowOf("master_" + prefix + "_3"), Variant(qint32(1)));
        for (int field = 4; field <= 8; ++field)
            model->setRead(model->rowOf("sensor_" + prefix + '_' + QString::number(field)),
                           Variant(qint64(10)));
    }
    SettingsModel::ApplyPlan plan = model->applyPlan(QStringLiteral("250"), "470913");
    QCOMPARE(plan.refusalKey, QStringLiteral("mes_settingsnochange"));
    // Having nothing to write is reported as a notice, with its own key, and not as a fault of the
    // input.
    QCOMPARE(plan.refusalKind, HintKind::Notice);

    model->setEdited(model->rowOf("sensor_2_6"), Variant(qint64(200)));
    plan = model->applyPlan(QStringLiteral("250"), "470913");
    QVERIFY(plan.refusalKey.isEmpty());
    QCOMPARE(plan.lines.size(), 1);
    QCOMPARE(plan.lines[0].left(4), QByteArray::fromHex("3110B501")); // slots count from 0

    // Slot 2 still has its valid edit, yet the bad address in slot 3 refuses the whole plan, so a
    // hub is never written in part. The refused slot is counted from 1, unlike the slot byte in
    // the line above, where slot 2 is 01.
    model->setEdited(model->rowOf("master_3_1"), Variant(QStringLiteral("not hex")));
    plan = model->applyPlan(QStringLiteral("250"), "470913");
    QVERIFY(plan.lines.isEmpty());
    QVERIFY(!plan.refusalKey.isEmpty());
    QCOMPARE(plan.refusalSlot, 3);
}

void TestSettingsModel::configurationFiles()
{
    QTemporaryDir dir;
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    model->readImage(compose({record(13, KindUInt16, Variant(qint64(30)))}),
                     SettingsModel::Source::Device);
    const QString path = dir.filePath("tracker.cfg");
    QString saveError;
    QVERIFY(model->saveConfig(path, &saveError));
    // Starts as an error on purpose: the check for None below then proves that a successful read
    // sets it.
    SettingsModel::FileError error = SettingsModel::FileError::Unreadable;
    QCOMPARE(SettingsModel::readConfig(path, &error), std::optional(model->compose()));
    QCOMPARE(error, SettingsModel::FileError::None);

    // The folder does not exist, so the save has to fail and not report success.
    QVERIFY(!model->saveConfig(dir.filePath("missing/tracker.cfg"), &saveError));
    QVERIFY(!SettingsModel::readConfig(dir.filePath("missing.cfg"), &error));
    QCOMPARE(error, SettingsModel::FileError::Unreadable);
    QFile damaged(dir.filePath("damaged.cfg"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // An asterisk is outside the Base64 alphabet. The file can still be opened and read, so the
    // expected error is NoImage and not Unreadable. The text must contain at least one A for this
    // to damage anything.
    damaged.write(model->configText().toLatin1().replace('A', '*'));
    damaged.close();
    QVERIFY(!SettingsModel::readConfig(damaged.fileName(), &error));
    QCOMPARE(error, SettingsModel::FileError::NoImage);
}

void TestSettingsModel::savesOntoAFullDiskLeaveTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".cfg") << "tracker.cfg";
    QTest::newRow("readable document") << "tracker.json";
    QTest::newRow("table") << "tracker.csv";
}

// A save that runs out of space must report the failure and leave the earlier file byte for byte
// as it was, so the old contents may not be truncated before the new ones are complete.
void TestSettingsModel::savesOntoAFullDiskLeaveTheOldFile()
{
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    model->readImage(compose({record(13, KindUInt16, Variant(qint64(30)))}),
                     SettingsModel::Source::Device);
    FullDisk disk;
    REQUIRE_FULL_DISK(disk);
    QFETCH(QString, name);
    const QByteArray old = "the settings of last week";
    const QString path = disk.holding(name, old);
    QString error;
    const bool saved =
        name.endsWith(u".cfg")
            ? model->saveConfig(path, &error)
            : SettingsExport::save(path, *model,
                                   {QString(), QString(), QStringLiteral("206"), QDateTime()}, 1,
                                   &error);
    QVERIFY(!saved);
    // The reason is the system's own text for a full disk, passed on unaltered.
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QCOMPARE(FullDisk::contents(path), old);
}

// The rows sit on both sides of each limit: five, six and seven characters for the password, 20
// and 21 for the text, -55 and -56 at the low end of the number, and 126 just above its top of
// 125.
void TestSettingsModel::validation_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("error");
    const QString password = QStringLiteral("Password must contain exactly 6 characters");
    QTest::newRow("password of six") << "pwd" << Variant(QStringLiteral("123456")) << QString();
    QTest::newRow("password of five") << "pwd" << Variant(QStringLiteral("12345")) << password;
    QTest::newRow("password of seven") << "pwd" << Variant(QStringLiteral("1234567")) << password;
    // An empty password is accepted although five characters are not: the length rule applies only
    // once something is given.
    QTest::newRow("no password") << "pwd" << Variant(QString()) << QString();
    QTest::newRow("text at its length") << "apn" << Variant(QString(20, u'a')) << QString();
    QTest::newRow("text too long")
        << "apn" << Variant(QString(21, u'a'))
        << QStringLiteral("Maximum length of value parameter \"APN\": 20");
    QTest::newRow("a line break in a text")
        << "apn" << Variant(QStringLiteral("internet\nevil"))
        << QStringLiteral("The text cannot hold line breaks or control characters: \"APN\"");
    QTest::newRow("a NUL in a text")
        << "apn" << Variant(QStringLiteral("a") + QChar(0) + u'b')
        << QStringLiteral("The text cannot hold line breaks or control characters: \"APN\"");
    QTest::newRow("lowest number") << "temp" << Variant(qint64(-55)) << QString();
    QTest::newRow("below the range")
        << "temp" << Variant(qint64(-56))
        << QStringLiteral("Minimum value parameter \"Temperature\": -55");
    QTest::newRow("above the range")
        << "temp" << Variant(qint64(126))
        << QStringLiteral("Maximum value parameter \"Temperature\": 125");
}

void TestSettingsModel::validation()
{
    // A description cut down to three settings, so the limits are visible beside the rows that
    // test them. Both strings have a length, but it is an exact count for setting 5 and an upper
    // limit for setting 48. The messages quote textBefore, not the alias.
    const QJsonObject description = QJsonDocument::fromJson(R"({
        "sectionList": [{"name": "s", "subSectionList": [
            {"id": "b", "name": "b", "settingViewAliasList": ["pwd", "apn", "temp"]}]}],
        "settingViewList": [
            {"alias": "pwd", "type": "string", "textBefore": "Password",
             "setting": {"number": 5, "type": "string", "length": "6"}},
            {"alias": "apn", "type": "string", "textBefore": "APN",
             "setting": {"number": 48, "type": "string", "length": "20"}},
            {"alias": "temp", "type": "int", "textBefore": "Temperature", "min": -55, "max": 125,
             "setting": {"number": 70, "type": "signint", "length": "1"}}]})")
                                        .object();
    SettingsModel model;
    // The expected messages are in English, so the language is fixed before any of them is made.
    model.setLanguage(1);
    model.load(description);
    QFETCH(QString, alias);
    QFETCH(Variant, value);
    QFETCH(QString, error);
    const int row = model.rowOf(alias);
    // Asked before the value is in the model: the check judges the value it is given, not the one
    // stored.
    QCOMPARE(model.validationError(row, value), error);
    // What is typed is checked as it comes; only a valid page can be written.
    QSignalSpy changed(&model, &SettingsModel::errorChanged);
    model.setRead(row, value);
    // Errors are looked up by setting number, not by row, hence the step through row(row).number.
    QCOMPARE(model.errors().text(model.row(row).number), error);
    QCOMPARE(model.access(false, false).apply, error.isEmpty());
    // A valid value leaves the list of errors as it was, so the signal stays silent; a bad one
    // gives exactly one signal.
    QCOMPARE(changed.size(), error.isEmpty() ? 0 : 1);
}

// A hub's slot is checked while it is typed, as any setting: its sensor's address, and its
// sensor type once the slot changed; the slot's sensor tab shows what is typed.
void TestSettingsModel::hubSlotIsCheckedWhileTyping()
{
    SettingsModel *model = loaded(QStringLiteral("250"), this);
    model->setLanguage(1);
    for (int slot = 1; slot <= 3; ++slot) {
        // The first three fields of a slot exist under both prefixes, so both copies are read with
        // the same values and start in agreement.
        for (const char *prefix : {"master_", "sensor_"}) {
            const QString field = QString::fromLatin1(prefix) + QString::number(slot) + u'_';
            model->setRead(model->rowOf(field + u'1'),
                           Variant(QStringLiteral("C0 FF EE 12 34 56")));
            model->setRead(model->rowOf(field + u'2'), Variant(qint64(slot)));
            // The second slot's sensor is of a kind the list does not know.
            model->setRead(model->rowOf(field + u'3'), slot == 2 ? Variant() : Variant(qint64(1)));
        }
    }
    QVERIFY(!model->errors().any()); // an unchanged slot asks for nothing

    // Watches the copying between the two tabs: one edit of master_1_1 must give one signal,
    // carrying the row of sensor_1_1. Even an invalid address is copied, so both places show the
    // same text.
    QSignalSpy mirrored(model, &SettingsModel::valueMirrored);
    model->setEdited(model->rowOf("master_1_1"), Variant(QStringLiteral("11 22 33 4Z")));
    // The number 11 is slot 1, field 1, and 23 further down is slot 2, field 3.
    QCOMPARE(model->errors().text(11),
             QStringLiteral("The BLE address of sensor 1 must be hexadecimal digits (pairs may be "
                            "separated by spaces)."));
    QVERIFY(!model->access(false, false).apply);
    QCOMPARE(mirrored.size(), 1);
    QCOMPARE(mirrored.first().first().toInt(), model->rowOf("sensor_1_1"));
    QCOMPARE(model->value(model->rowOf("sensor_1_1")).toString(), QStringLiteral("11 22 33 4Z"));
    // Twelve digits without spaces are as good as six spaced pairs, and a valid address removes
    // the error at once.
    model->setEdited(model->rowOf("master_1_1"), Variant(QStringLiteral("112233445566")));
    QVERIFY(!model->errors().any());
    model->setEdited(model->rowOf("master_1_1"), Variant(QStringLiteral("11 22 33 44 55")));
    QVERIFY(!model->errors().text(11).isEmpty()); // ten digits are no address
    // Puts back the address that was read, so slot 1 is unchanged and any later error comes from
    // slot 2.
    model->setEdited(model->rowOf("master_1_1"), Variant(QStringLiteral("C0 FF EE 12 34 56")));

    // Changing the second slot asks for its sensor's type.
    model->setEdited(model->rowOf("master_2_2"), Variant(qint64(9)));
    // The empty type was tolerated while the slot was unchanged. Now that field 2 was edited the
    // type is required, and the error stands at field 3, which is missing, not at the field that
    // was edited.
    QCOMPARE(model->errors().text(23),
             QStringLiteral("Choose the type of sensor 2 from the list."));
    model->setEdited(model->rowOf("master_2_3"), Variant(qint64(4)));
    QVERIFY(!model->errors().any());
    QVERIFY(model->access(false, false).apply);
}

void TestSettingsModel::hubSlotWithoutSensorType()
{
    // A description may name a slot's address without its sensor type: an edit of the address
    // is checked on its own.
    QJsonObject description = *SettingsDescription::choose(QStringLiteral("250"), QString(), {});
    // Copies the list of views without master_1_3 and puts it back into the local description,
    // which leaves slot 1 with an address row but no row for its type.
    QJsonArray views;
    for (const QJsonValue &view : description.value(u"settingViewList").toArray()) {
        if (view.toObject().value(u"alias").toString() != u"master_1_3")
            views.append(view);
    }
    description.insert(QStringLiteral("settingViewList"), views);
    SettingsModel model;
    model.load(description);
    QCOMPARE(model.rowOf("master_1_3"), -1);
    const int address = model.rowOf("master_1_1");
    model.setRead(address, Variant(QStringLiteral("C0 FF EE 12 34 56")));
    model.setEdited(address, Variant(QStringLiteral("11 22 33 4Z")));
    // The bad address is reported even though looking up the type's row gives -1.
    QVERIFY(!model.errors().text(11).isEmpty());
    model.setEdited(address, Variant(QStringLiteral("11 22 33 44 55 66")));
    // With a valid address the changed slot raises no error, since there is no type row to ask
    // for.
    QVERIFY(!model.errors().any());
}

void TestSettingsModel::writeTracker_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QByteArray>("readBack"); // what the terminal reports after the write
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("difference"); // empty: the read-back holds what was written
    // Both images are compared with a written value of 45: held repeats it, other still has the 30
    // from before the write.
    const QByteArray held = compose({record(13, KindUInt16, Variant(qint64(45)))});
    const QByteArray other = compose({record(13, KindUInt16, Variant(qint64(30)))});
    QTest::newRow("taken, holds it") << QList<bool>{true} << held << true << QString();
    QTest::newRow("refused") << QList<bool>{false} << QByteArray() << false << QString();
    // One refused line is enough for the whole write to count as refused, even after an accepted
    // one.
    QTest::newRow("two lines, the second refused")
        << QList<bool>{true, false} << QByteArray() << false << QString();
    // Only a part of the message is expected here, since the test looks for it inside the full
    // text.
    QTest::newRow("taken, holds another value") << QList<bool>{true} << other << true << "→ 30";
    // The reading arrives but holds setting 1 only. A missing setting 13 must count as a
    // difference and not be passed over.
    QTest::newRow("taken, forgot the setting")
        << QList<bool>{true} << compose({record(1, KindText, Variant(QStringLiteral("h")))}) << true
        << ": not reported";
}

// A write followed from its lines to the last answer and the read-back, as the page and the
// station follow theirs.
void TestSettingsModel::writeTracker()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QByteArray, readBack);
    QFETCH(bool, taken);
    QFETCH(QString, difference);
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    const int interval = model->rowOf(QStringLiteral("206_13_1"));
    model->readImage(compose({record(13, KindUInt16, Variant(qint64(30)))}),
                     SettingsModel::Source::Device);
    model->setEdited(interval, Variant(qint64(45)));
    // Created after the edit and before the answers, while the model still shows 45 as a change
    // from 30.
    SettingsWriteTracker tracker(*model);
    QSignalSpy verified(&tracker, &SettingsWriteTracker::verified);
    // The tracker is told how many answers to expect and so can tell which is the last. For true,
    // false the first answer is not the last, and the second is the last and settles the write as
    // not taken.
    tracker.begin(int(answers.size()));
    SettingsWriteTracker::Answer answer;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        answer = tracker.answer(answers[i], true);
        QCOMPARE(answer.last, i == answers.size() - 1);
    }
    QCOMPARE(answer.taken, taken);
    // A read-back is called for only after a write that was taken; a refused one leaves nothing to
    // verify.
    QCOMPARE(answer.readBack, taken);
    QCOMPARE(tracker.isVerifying(), taken);
    // What was taken is what the terminal holds as far as the model knows; a refusal changes
    // nothing.
    QCOMPARE(model->isChanged(interval), !taken);
    if (taken) {
        // The new reading must be in the model before the tracker hears of it, since
        // settingsArrived() brings no image. Reading replaces the model's 45, for instance by 30,
        // so the comparison rests on what the tracker kept of the write.
        model->readImage(readBack, SettingsModel::Source::Device);
        tracker.settingsArrived(1);
    }
    QCOMPARE(verified.size(), taken ? 1 : 0);
    if (!taken)
        return;
    // The first argument of the signal says whether the terminal holds what was written, the third
    // lists the differences. Reading 30 after writing 45 gives false and one entry containing the
    // new value.
    QCOMPARE(verified[0][0].toBool(), difference.isEmpty());
    const QStringList differences = verified[0][2].toStringList();
    QCOMPARE(differences.size(), difference.isEmpty() ? 0 : 1);
    if (!difference.isEmpty())
        QVERIFY2(differences[0].contains(difference), qPrintable(differences[0]));
    // A second reading compares nothing: the read-back is over.
    tracker.settingsArrived(1);
    QCOMPARE(verified.size(), 1);
}

// Runs the cases under a core application without a GUI, so a model that came to need one would
// show up here.
QTEST_GUILESS_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
