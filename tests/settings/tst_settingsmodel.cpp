#include "core/Common.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace SettingsImage;

// The settings without a page: every case here runs without a widget, as a batch run would.
class TestSettingsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadGroupsTheRowsAsThePageShowsThem();
    void readValuesAreSetAndUnchanged();
    void composeWritesOnlyWhatWasSupplied();
    void passwordsOfDeviceAndFile();
    void applyPlan_data();
    void applyPlan();
    void hubWritesOnlyChangedSlots();
    void configurationFiles();
    void errorsBlockApply();

private:
    static SettingsModel *loaded(const QString &type, QObject *owner);
};

namespace {

// A record of setting `number` holding `value` in `kind`.
Record record(quint8 number, quint16 kind, const Variant &value)
{
    return {number, *encodeValue(kind, value)};
}

} // namespace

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
    SettingsModel *model = loaded(QStringLiteral("224"), this);
    QVERIFY(model->isLoaded());
    QCOMPARE(model->sections().size(), 11);
    int inBlocks = 0;
    int editors = 0;
    for (const SettingsModel::Section &section : model->sections()) {
        for (const SettingsModel::Block &block : section.blocks) {
            inBlocks += int(block.rows.size());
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
    model->clear();
    QVERIFY(!model->isLoaded());
    QCOMPARE(model->rowOf(QStringLiteral("224_5_1")), -1);
}

void TestSettingsModel::readValuesAreSetAndUnchanged()
{
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    const int interval = model->rowOf(QStringLiteral("206_13_1"));
    const int server = model->rowOf(QStringLiteral("206_1_1"));
    QVERIFY(interval >= 0 && server >= 0);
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
    QCOMPARE(model->compose(), read);
    // A row typed into but never supplied stays out; an edited supplied one goes in changed.
    const int never = model->rowOf(QStringLiteral("206_14_1"));
    QVERIFY(never >= 0 && !model->isSet(never));
    model->setEdited(never, Variant(qint64(7)));
    model->setEdited(model->rowOf(QStringLiteral("206_13_1")), Variant(qint64(45)));
    QCOMPARE(model->compose(), compose({record(1, KindText, Variant(QStringLiteral("host"))),
                                        record(13, KindUInt16, Variant(qint64(45)))}));
    QCOMPARE(model->configText(), toBase64(model->compose()));
}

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
    const QByteArray image =
        toBase64(compose({record(13, KindUInt16, Variant(qint64(30)))})).toLatin1();
    QTest::newRow("generation 1") << "206"
                                  << "470913" << true << "470913*CONF*" + image + "\r\n"
                                  << "";
    QTest::newRow("console") << "1"
                             << "470913" << true << "settings set " + image + "\r\n"
                             << "";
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
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    if (supplied)
        model->readImage(compose({record(13, KindUInt16, Variant(qint64(30)))}),
                         SettingsModel::Source::Device);
    const SettingsModel::ApplyPlan plan = model->applyPlan(type, password);
    QCOMPARE(plan.refusalKey, refusal);
    QCOMPARE(plan.lines, line.isEmpty() ? QByteArrayList() : QByteArrayList{line});
}

void TestSettingsModel::hubWritesOnlyChangedSlots()
{
    SettingsModel *model = loaded(QStringLiteral("250"), this);
    for (int slot = 1; slot <= 3; ++slot) {
        const QString prefix = QString::number(slot);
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
    QCOMPARE(plan.refusalKind, 2);

    model->setEdited(model->rowOf("sensor_2_6"), Variant(qint64(200)));
    plan = model->applyPlan(QStringLiteral("250"), "470913");
    QVERIFY(plan.refusalKey.isEmpty());
    QCOMPARE(plan.lines.size(), 1);
    QCOMPARE(plan.lines[0].left(4), QByteArray::fromHex("3110B501")); // slots count from 0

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
    QVERIFY(model->saveConfig(path));
    SettingsModel::FileError error = SettingsModel::FileError::Unreadable;
    QCOMPARE(SettingsModel::readConfig(path, &error), std::optional(model->compose()));
    QCOMPARE(error, SettingsModel::FileError::None);

    QVERIFY(!model->saveConfig(dir.filePath("missing/tracker.cfg")));
    QVERIFY(!SettingsModel::readConfig(dir.filePath("missing.cfg"), &error));
    QCOMPARE(error, SettingsModel::FileError::Unreadable);
    QFile damaged(dir.filePath("damaged.cfg"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(model->configText().toLatin1().replace('A', '*'));
    damaged.close();
    QVERIFY(!SettingsModel::readConfig(damaged.fileName(), &error));
    QCOMPARE(error, SettingsModel::FileError::NoImage);
}

void TestSettingsModel::errorsBlockApply()
{
    SettingsModel *model = loaded(QStringLiteral("206"), this);
    QVERIFY(model->access(false, false).apply);
    QVERIFY(model->setError(13, QStringLiteral("too large")));
    QVERIFY(!model->setError(13, QStringLiteral("too large")));
    QVERIFY(!model->access(false, false).apply);
    QVERIFY(model->setError(13, QString()));
    QVERIFY(model->access(false, false).apply);
    QVERIFY(!model->access(true, false).apply);
}

QTEST_GUILESS_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
