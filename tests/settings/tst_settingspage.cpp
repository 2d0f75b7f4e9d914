// The settings page in the running window, on a pseudo-terminal: built from the descriptions,
// filled by the device's reports, written back in each device family's form, saved and opened.
#include "core/MyTypes.h"
#include "core/Process.h"
#include "link/PortInfo.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"
#include "support/DeviceWindow.h"
#include "ui/Elements.h"
#include "ui/HintPanel.h"
#include "ui/Theme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace SettingsImage;

namespace {

const QString ConsoleId = QStringLiteral("USB\\VID_0483&PID_5742&REV_0200");

QByteArray settingsLine(const QList<Record> &records)
{
    return ">SF=\"" + compose(records).toBase64() + "\"\r\n";
}

Record number(quint8 setting, quint16 kind, qint64 value)
{
    return {setting, *encodeValue(kind, Variant(value))};
}

Record text(quint8 setting, const QString &value)
{
    return {setting, ToAnsi(value)};
}

// What a type-206 terminal reports in these tests.
const QList<Record> Reported = {text(1, QStringLiteral("трекер.example")),
                                number(2, KindUInt16, 20332), text(5, QStringLiteral("470913")),
                                number(13, KindUInt16, 30), number(16, KindUInt32, 0x80000005)};

// The records of an image in a settings write "<password>*CONF*<Base64>\r\n".
QMap<int, QByteArray> writtenRecords(const QByteArray &line)
{
    const qsizetype marker = line.indexOf("*CONF*");
    const QByteArray image = QByteArray::fromBase64(line.mid(marker + 6).trimmed());
    QMap<int, QByteArray> records;
    for (const Record &record : parse(image))
        records.insert(record.number, record.data);
    return records;
}

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void largestPageScrollsEveryTab();
    void settingsBlockFillsTheEditors();
    void applyWritesTheImage();
    void applyRefusals();
    void generationChangeLeavesEditorsUnset();
    void errorsAndLocksDecideApply();
    void readLockedConsoleTakesSixCharacters();
    void hubPage();
    void hubApplyWritesOnlyChangedSlots();
    void configurationFile();
    void damagedConfigurationChangesNothing_data();
    void damagedConfigurationChangesNothing();
    void languageSwitchRecaptions();

private:
    void Start(const QString &type, const QString &id = FakePorts::TerminalId);
    void Feed(const QByteArray &chunk) { m_device->Feed(chunk); }
    TBaseClass *Editor(const QString &alias) const;
    QLineEdit *Edit(const QString &alias) const;
    TSettingsPage *Page() const { return m_window->Settings(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
    TMF *m_window = nullptr;
    PtyPair *m_pty = nullptr;
};

void TestSettingsPage::initTestCase()
{
    Process::InitDataFolder(m_dir.filePath("data"));
}

void TestSettingsPage::cleanup()
{
    m_device.reset();
}

void TestSettingsPage::Start(const QString &type, const QString &id)
{
    m_device = std::make_unique<DeviceWindow>(id);
    m_window = m_device->get();
    m_pty = &m_device->pty;
    m_window->resize(1024, 700);
    m_window->show();
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("the window did not become active");
    m_window->Pipeline()->setVersion(type == u"250" ? vtVersion3 : vtVersion1);
    if (!type.isEmpty()) {
        m_window->Q()->SetDeviceVer(type);
        if (type == u"250") // as its election assumes
            m_window->Q()->SetDevicePassword(QStringLiteral("470913"));
        m_window->act_PageSettingsExecute();
    }
    m_pty->Drain();
}

TBaseClass *TestSettingsPage::Editor(const QString &alias) const
{
    return m_window->VisualFind(Page()->PanelT1, alias);
}

QLineEdit *TestSettingsPage::Edit(const QString &alias) const
{
    return static_cast<TEditBoxClass *>(Editor(alias))->Edit();
}

void TestSettingsPage::largestPageScrollsEveryTab()
{
    Start(QStringLiteral("224"));
    TSettingsPage *page = Page();
    QVERIFY(page->FCanShowSettings);
    QCOMPARE(page->SectionTabs.size(), 11);
    QCOMPARE(page->PanelT1->findChildren<TControlClass *>().size(), 236);
    QVERIFY(page->SectionTabs.first()->FChecked);
    // Each tab shows its own column, as wide as the page and as tall as its sections.
    for (TTabPanel *tab : std::as_const(page->SectionTabs)) {
        tab->AssignChecked(true);
        QVERIFY(tab->FWinControl->isVisible());
        QCOMPARE(tab->FWinControl->width(), page->PanelT1->width());
        QVERIFY(tab->FWinControl->height() > 0);
        QCOMPARE(page->PanelT1->height(),
                 qMax(tab->FWinControl->height(), page->T1ScrollBox->height()));
        for (TTabPanel *other : std::as_const(page->SectionTabs))
            QCOMPARE(other->FWinControl->isVisible(), other == tab);
    }
}

void TestSettingsPage::settingsBlockFillsTheEditors()
{
    Start(QStringLiteral("206"));
    TSettingsPage *page = Page();
    QVERIFY(!page->act_SetCFG->isEnabled()); // the device's password is not known yet
    Feed(settingsLine(Reported));
    QVERIFY(page->FSettingsReady);
    QCOMPARE(m_window->Q()->DevicePassword(), QStringLiteral("470913"));
    QVERIFY(m_window->Q()->HaveSettings());
    QVERIFY(page->act_SetCFG->isEnabled());
    QCOMPARE(Edit("206_1_1")->text(), QStringLiteral("трекер.example"));
    QCOMPARE(Edit("206_13_1")->text(), QStringLiteral("30"));
    QCOMPARE(Editor("206_16_0")->GetValue().toString(), QStringLiteral("1"));
    QCOMPARE(Editor("206_16_1")->GetValue().toString(), QStringLiteral("0"));
    QCOMPARE(Editor("206_16_2")->GetValue().toString(), QStringLiteral("1"));
    // A setting the device did not report is marked; a reported one is not.
    const auto labelColor = [this](const QString &alias) {
        return static_cast<TControlClass *>(Editor(alias))
            ->FCLabel->palette()
            .color(QPalette::WindowText);
    };
    QCOMPARE(labelColor("206_20_1"), QColor(Qt::red));
    QCOMPARE(labelColor("206_13_1"), QColor(ElementGreen));

    // A record shorter than its kind reaches nobody, and nothing past the data is read.
    QByteArray image = compose({number(13, KindUInt16, 31)});
    image[6] = 1; // length 1 for a 16-bit setting
    image.chop(1);
    Feed(">SF=\"" + image.toBase64() + "\"\r\n");
    QCOMPARE(Edit("206_13_1")->text(), QStringLiteral("30"));
}

void TestSettingsPage::applyWritesTheImage()
{
    Start(QStringLiteral("206"));
    Feed(settingsLine(Reported));
    Edit("206_13_1")->setText(QStringLiteral("45"));
    Edit("206_20_1")->setText(QStringLiteral("15")); // typed, but the device never reported it
    static_cast<TFlagClass *>(Editor("206_16_1"))->Check()->setChecked(true);
    const TApplyResult result = Page()->act_SetCFGExecute();
    QVERIFY(result.Sent);
    QCOMPARE(result.Answers, 1);
    const QByteArray line = m_pty->ReceiveLine();
    QVERIFY(line.startsWith("470913*CONF*"));
    QVERIFY(line.endsWith("\r\n"));
    const QMap<int, QByteArray> records = writtenRecords(line);
    QCOMPARE(records.keys(), (QList<int>{1, 2, 5, 13, 16}));
    // The text goes back as the bytes it came as; bit 31 has no editor and keeps its value.
    QCOMPARE(records[1], ToAnsi(QStringLiteral("трекер.example")));
    QCOMPARE(records[13], QByteArray::fromHex("002D"));
    QCOMPARE(records[16], QByteArray::fromHex("80000007"));
}

void TestSettingsPage::applyRefusals()
{
    Start(QStringLiteral("206"));
    TSettingsPage *page = Page();
    // Nothing reported yet: no editor holds a value.
    m_window->Q()->SetDevicePassword(QStringLiteral("470913"));
    TApplyResult result = page->act_SetCFGExecute();
    QVERIFY(!result.Sent);
    QCOMPARE(result.Hint, QStringLiteral("The list of settings for the application is empty."));
    QCOMPARE(m_window->FInfoPanel->text(), result.Hint);

    page->PasswordEdit->clear();
    result = page->act_SetCFGExecute();
    QVERIFY(!result.Sent);
    QCOMPARE(result.Hint, QStringLiteral("Enter a non-empty password"));
    QCOMPARE(QApplication::focusWidget(), page->PasswordEdit);
    QCOMPARE(m_pty->Drain(), QByteArray());
}

void TestSettingsPage::generationChangeLeavesEditorsUnset()
{
    Start(QStringLiteral("206"));
    Feed(settingsLine(Reported));
    m_window->Pipeline()->setVersion(vtVersion1); // clears every value on the window
    QCOMPARE(Edit("206_13_1")->text(), QString());
    QVERIFY(!static_cast<TControlClass *>(Editor("206_13_1"))->FIsSet);
    // Nothing is left to write: no zeros go out for the cleared editors.
    const TApplyResult result = Page()->act_SetCFGExecute();
    QVERIFY(!result.Sent);
    QCOMPARE(m_pty->Drain(), QByteArray());
}

void TestSettingsPage::errorsAndLocksDecideApply()
{
    Start(QStringLiteral("206"));
    TSettingsPage *page = Page();
    Feed(settingsLine(Reported));
    QVERIFY(page->act_SetCFG->isEnabled());

    Edit("206_20_1")->setText(QStringLiteral("181")); // above the view's 180
    Edit("206_13_1")->setText(QStringLiteral("4"));   // below the view's 5
    QVERIFY(!page->act_SetCFG->isEnabled());
    QCOMPARE(m_window->FInfoPanel->text(),
             QStringLiteral("Minimum value parameter \"%1\": 5")
                 .arg(static_cast<TControlClass *>(Editor("206_13_1"))->FCaption));
    // The password in another settings block must not enable Apply over the errors.
    Feed(settingsLine({text(5, QStringLiteral("470913"))}));
    QVERIFY(!page->act_SetCFG->isEnabled());

    Edit("206_13_1")->setText(QStringLiteral("5"));
    QVERIFY(m_window->FInfoPanel->text().endsWith(u": 180")); // the one of setting 20 remains
    Edit("206_20_1")->setText(QStringLiteral("180"));
    QVERIFY(page->act_SetCFG->isEnabled());

    // A password that is not the device's locks the page; clearing errors does not unlock it.
    page->PasswordEdit->setText(QStringLiteral("111111"));
    QVERIFY(!page->act_SetCFG->isEnabled());
    QVERIFY(!page->act_OpenCFG->isEnabled());
    QVERIFY(page->act_SaveCFG->isEnabled());
    QVERIFY(page->SettingsPasswordPanel->isVisibleTo(page->SettingsPanel));
    QVERIFY(!page->PanelT1->isEnabled());
    Edit("206_13_1")->setText(QStringLiteral("4"));
    Edit("206_13_1")->setText(QStringLiteral("5"));
    QVERIFY(!page->act_SetCFG->isEnabled());
    page->PasswordEdit->setText(QStringLiteral("470913"));
    QVERIFY(page->act_SetCFG->isEnabled());
    QVERIFY(!page->SettingsPasswordPanel->isVisibleTo(page->SettingsPanel));
}

void TestSettingsPage::readLockedConsoleTakesSixCharacters()
{
    Start(QString(), ConsoleId);
    TPortInfo *console = m_window->Q();
    console->SetDeviceName(QStringLiteral("10512345")); // the console's page loads now
    QVERIFY(Page()->FCanShowSettings);
    QVERIFY(console->ReadLocked());
    QVERIFY(Page()->LockedPanel->isVisibleTo(Page()->SettingsPanel));
    // The box's password goes out at once (and once more before the settings request).
    QVERIFY(m_pty->Drain().startsWith("470913\r\n"));
    QLineEdit *box = Page()->PasswordEdit;
    box->setText(QStringLiteral("12345"));
    QCOMPARE(m_pty->Drain(), QByteArray());
    box->setText(QStringLiteral("123456"));
    QCOMPARE(m_pty->Receive(8), QByteArray("123456\r\n"));

    Feed("DEVICE PASSWORD OK\r\n");
    QVERIFY(!console->ReadLocked());
    // Unlocked, the console is asked for its settings.
    QCOMPARE(m_pty->Receive(14), QByteArray("settings get\r\n"));
}

void TestSettingsPage::hubPage()
{
    Start(QStringLiteral("250"));
    TSettingsPage *page = Page();
    QCOMPARE(page->SectionTabs.size(), 4);
    QCOMPARE(page->SectionTabs[0]->FCaption, QStringLiteral("Master device"));
    auto *results =
        qobject_cast<TCaptionClass *>(m_window->VisualFind(page->PanelT1, "SensorResult"));
    QVERIFY(results);
    QVERIFY(results->isVisible());
    QStringList firstBlock;
    for (QObject *child : page->SectionTabs[0]->FWinControl->findChildren<TControlClass *>())
        firstBlock.append(static_cast<TControlClass *>(child)->FIdent);
    QCOMPARE(firstBlock.mid(0, 3), (QStringList{"master_1", "master_2", "master_4"}));
    QVERIFY(firstBlock.contains("FindSensors250"));

    // The search button runs the command of its name: it waits for the settings request's reply.
    TPortInfo *hub = m_window->Q();
    auto *search = page->SectionTabs[0]->FWinControl->findChild<TButtonClass *>();
    QCOMPARE(search->FIdent, QStringLiteral("FindSensors250"));
    QTest::mouseClick(static_cast<QToolButton *>(search->FControl), Qt::LeftButton);
    QVERIFY(hub->FLetters.contains(AppendCrc8(QByteArray::fromHex("3110B8"))));

    // Each search result replaces the list before it.
    const auto searchReply = [](const QByteArray &sensors) {
        const QByteArray frame = QByteArray::fromHex("3E10B8") + char(sensors.size() / 8) + sensors;
        return AppendCrc8(frame);
    };
    const QByteArray lls = QByteArray::fromHex("01A1A2A3A4A5A6BD");
    const QByteArray thermo = QByteArray::fromHex("04010203040506B0");
    const auto listed = [results] {
        QStringList idents;
        for (TStringClass *sensor : results->FBody->findChildren<TStringClass *>())
            idents.append(sensor->FIdent + u' ' + sensor->FCaption + u' ' + sensor->Edit()->text());
        return idents;
    };
    Feed(searchReply(lls + thermo + lls));
    QCOMPARE(listed().size(), 3);
    Feed(searchReply(thermo));
    QCOMPARE(listed(), QStringList{"FindResultSensors0 Thermo / -80 dB 06 05 04 03 02 01"});
    Feed(searchReply(QByteArray()));
    QVERIFY(listed().isEmpty());
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("No sensors found"));
}

void TestSettingsPage::hubApplyWritesOnlyChangedSlots()
{
    Start(QStringLiteral("250"));
    TPortInfo *hub = m_window->Q();
    hub->FLetters.clear();
    // What the hub reports of its three slots, routed as its decoder routes it.
    const auto report = [this](const QString &ident, const Variant &value) {
        m_window->VisualSetValue(ident, value, QString(), ElementGreen);
    };
    const qint32 calibration[] = {8, 4095, 100, 3905, 118};
    for (int slot = 1; slot <= 3; ++slot) {
        const QString n = QString::number(slot);
        report("master_" + n + "_1", QString("06 05 04 03 02 0" + n));
        report("master_" + n + "_2", Variant(qint32(slot)));
        report("master_" + n + "_3", Variant(qint32(1)));
        for (int field = 4; field <= 8; ++field)
            report("sensor_" + n + '_' + QString::number(field), Variant(calibration[field - 4]));
    }
    TSettingsPage *page = Page();
    QCOMPARE(page->act_SetCFGExecute().Hint,
             QStringLiteral("No setting has changed, there is nothing to write."));

    Edit("sensor_2_6")->setText(QStringLiteral("200"));
    TApplyResult result = page->act_SetCFGExecute();
    QCOMPARE(result.Answers, 1);
    const QByteArray expected =
        QByteArray::fromHex("3110B50108FF0FC800410F000076000000") + QByteArray(19, '\0');
    QCOMPARE(hub->FLetters, (QByteArrayList{AppendCrc8(expected)}));

    // An address that is not hexadecimal stops the whole write.
    hub->FLetters.clear();
    Edit("master_3_1")->setText(QStringLiteral("06 05 04 03 02 XX"));
    result = page->act_SetCFGExecute();
    QVERIFY(!result.Sent);
    QVERIFY(hub->FLetters.isEmpty());
    QCOMPARE(result.Hint, QStringLiteral("The BLE address of sensor 3 must be hexadecimal digits "
                                         "(pairs may be separated by spaces)."));
}

void TestSettingsPage::configurationFile()
{
    Start(QStringLiteral("206"));
    TSettingsPage *page = Page();
    Feed(settingsLine(Reported));
    const QString path = m_dir.filePath("tracker.cfg");
    QVERIFY(page->SaveConfigFile(path));
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("File saved successfully."));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    QVERIFY(!content.endsWith('\n'));
    QCOMPARE(content, page->Model().configText().toLatin1());

    Edit("206_13_1")->setText(QStringLiteral("99"));
    Edit("206_1_1")->setText(QStringLiteral("other"));
    QVERIFY(page->OpenConfigFile(path));
    QCOMPARE(m_window->FInfoPanel->text(),
             QStringLiteral("File successfully opened, settings read."));
    QCOMPARE(Edit("206_13_1")->text(), QStringLiteral("30"));
    QCOMPARE(Edit("206_1_1")->text(), QStringLiteral("трекер.example"));
    QCOMPARE(page->Model().filePassword(), QByteArray("470913"));
    QCOMPARE(page->Model().configText().toLatin1(), content);

    // A folder that does not exist cannot take the file.
    QVERIFY(!page->SaveConfigFile(m_dir.filePath("missing/tracker.cfg")));
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("Error saving file."));
    QVERIFY(!page->OpenConfigFile(m_dir.filePath("missing.cfg")));
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("Error opening file."));
}

void TestSettingsPage::damagedConfigurationChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray image = compose({number(13, KindUInt16, 77)});
    QByteArray badCheck = image;
    badCheck[3] = char(badCheck[3] ^ 1);
    QByteArray badLength = image;
    badLength[1] = char(badLength[1] + 1);
    QTest::newRow("check") << badCheck.toBase64();
    QTest::newRow("length") << badLength.toBase64();
    QTest::newRow("not Base64") << QByteArray("AAD//w==*");
    QTest::newRow("Base64 with a gap") << image.toBase64().insert(4, ' ');
    QTest::newRow("shorter than a header") << QByteArray("AAA=");
    QTest::newRow("empty") << QByteArray();
}

void TestSettingsPage::damagedConfigurationChangesNothing()
{
    QFETCH(QByteArray, content);
    Start(QStringLiteral("206"));
    Feed(settingsLine(Reported));
    const QString path = m_dir.filePath("damaged.cfg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(!Page()->OpenConfigFile(path));
    QCOMPARE(m_window->FInfoPanel->text(), QStringLiteral("File has an incorrect structure."));
    QCOMPARE(Edit("206_13_1")->text(), QStringLiteral("30"));
}

void TestSettingsPage::languageSwitchRecaptions()
{
    Start(QStringLiteral("206"));
    TSettingsPage *page = Page();
    auto *protocol = static_cast<TListClass *>(Editor("206_3_1"));
    m_window->VisualSetValue("206_3_1", Variant(qint32(2)), {}, ElementGreen);
    const QString englishTab = page->SectionTabs.first()->FCaption;
    const QString englishCaption = protocol->FCaption;
    const QString englishLine = protocol->Combo()->currentText();
    m_window->ButtonRUClick();
    QVERIFY(page->SectionTabs.first()->FCaption != englishTab);
    QVERIFY(protocol->FCaption != englishCaption);
    QVERIFY(protocol->Combo()->currentText() != englishLine);
    QCOMPARE(protocol->GetValue().toString(), QStringLiteral("2"));
    m_window->ButtonENClick();
    QCOMPARE(page->SectionTabs.first()->FCaption, englishTab);
    QCOMPARE(protocol->Combo()->currentText(), englishLine);
}

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
