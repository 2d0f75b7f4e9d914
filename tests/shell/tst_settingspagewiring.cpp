// The settings page in the running window, on a pseudo-terminal: built from the descriptions,
// filled by the device's reports, written back in each device family's form, saved and opened.
#include "core/Common.h"
#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "settings/ChangesDialog.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsDescription.h"
#include "settings/SettingsFinder.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsPage.h"
#include "shell/MainWindow.h"
#include "shell/PageServices.h"
#include "shell/PlotDock.h"
#include "shell/StatusStrip.h"
#include "support/ChangesDialogs.h"
#include "support/DeviceWindow.h"
#include "support/SettingRecords.h"
#include "support/WindowParts.h"
#include "ui/Elements.h"
#include "ui/FormHelpers.h"
#include "ui/HintPanel.h"
#include "ui/Theme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace SettingsImage;
using namespace SettingRecords;

namespace {

// The port id of a console. It is passed to start() with an empty type, because the window knows
// the console's type from the port.
const QString ConsoleId = QStringLiteral("USB\\VID_0483&PID_5742&REV_0200");

// Composes the records into an image and wraps it as the line in which a terminal reports its
// settings. Records left out of the list are settings the device did not report.
QByteArray settingsLine(const QList<Record> &records)
{
    return ">SF=\"" + compose(records).toBase64() + "\"\r\n";
}

// What a type-206 terminal reports in these tests.
const QList<Record> Reported = {text(1, QStringLiteral("трекер.example")),
                                number(2, KindUInt16, 20332), text(5, QStringLiteral("470913")),
                                number(13, KindUInt16, 30), number(16, KindUInt32, 0x80000005)};

// The records of an image in a settings write "<password>*CONF*<Base64>\r\n".
QMap<int, QByteArray> writtenRecords(const QByteArray &line)
{
    // The marker is searched for because the password before it can vary in length; the image
    // starts six characters on, just past the marker. Trimming takes off the line end before
    // decoding.
    const qsizetype marker = line.indexOf("*CONF*");
    const QByteArray image = QByteArray::fromBase64(line.mid(marker + 6).trimmed());
    QMap<int, QByteArray> records;
    // The map sorts the records by number, so tests can compare the keys with a plain list
    // whatever order they were written in.
    for (const Record &record : parse(image))
        records.insert(record.number, record.data);
    return records;
}

} // namespace

// Each test opens the settings page of one device type, feeds it reports as the device would send
// them, edits values and checks what goes out. start() prepares the window, and editor() and
// edit() find a setting by its alias, made of type, setting number and part, as in 206_13_1. Most
// tests feed Reported first, because an editor counts as holding a value only after the device has
// reported it. The window, the pseudo-terminal and every editor belong to m_device, so pointers to
// them end with cleanup().
class TestSettingsPageWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void largestPageScrollsEveryTab();
    void smallWindowCutsCaptionsAtTheirEnd();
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
    void changesAreMarkedAndConfirmed();
    void findJumpsToTheEditor();
    void comparisonWithAFile();
    void themeSwitchRepaintsThePage();
    void unwrittenEditsComeBackWithTheTerminal_data();
    void unwrittenEditsComeBackWithTheTerminal();
    void closingAsksAboutUnwrittenEdits();
    void hostileTextsShowAsTheyAre();
    void controlCharactersInAFileAreNotWritten();
    void largestAllowedDescriptionIsBuiltInSteps();

private:
    void start(const QString &type, const QString &id = FakePorts::TerminalId);
    void feed(const QByteArray &chunk) { m_device->feed(chunk); }
    Element *editor(const QString &alias) const;
    QLineEdit *edit(const QString &alias) const;
    SettingsPage *settingsPage() const { return m_window->settingsPage(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
    // Borrowed from m_device, like m_pty below, and set again for each window. Neither may be used
    // after cleanup().
    MainWindow *m_window = nullptr;
    PtyPair *m_pty = nullptr;
};

void TestSettingsPageWiring::initTestCase()
{
    // Test mode comes before the first use of QSettings. The other way round, the next line would
    // clear the settings of the person running the tests.
    QStandardPaths::setTestModeEnabled(true); // the tab list's width is kept apart
    QSettings().clear();
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestSettingsPageWiring::cleanup()
{
    m_device.reset();
}

// Opens a window and takes it to the settings page of the given type. An empty type leaves the
// device's type alone and opens no page, for the tests that bring the device up themselves. The
// line is drained at the end, so a test sees only the requests it causes.
void TestSettingsPageWiring::start(const QString &type, const QString &id)
{
    m_device = std::make_unique<DeviceWindow>(id);
    m_window = m_device->get();
    m_pty = &m_device->pty;
    m_window->resize(1024, 700);
    m_window->show();
    // A window that stays inactive gives a warning and not a failure; only the tests that check
    // the focus depend on it.
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("the window did not become active");
    // The generation is set before the type and before any report, because setting it clears every
    // value on the window. Only type 250 is a hub and takes generation 3.
    m_window->pipeline()->setVersion(type == u"250" ? Generation3 : Generation1);
    if (!type.isEmpty()) {
        m_window->currentDevice()->setType(type);
        if (type == u"250") // as its election assumes
            m_window->currentDevice()->setDevicePassword(QStringLiteral("470913"));
        m_window->pages()->show(PageSwitcher::Page::Settings);
    }
    m_pty->drain();
}

// Looks only inside the panel that holds the page's editors, not in the rest of the window.
Element *TestSettingsPageWiring::editor(const QString &alias) const
{
    return m_window->services()->findElement(part(settingsPage(), "PanelT1"), alias);
}

// The cast is not checked, so the alias must be that of a line editor. Flags and lists are reached
// through editor() and their own type.
QLineEdit *TestSettingsPageWiring::edit(const QString &alias) const
{
    return static_cast<LineEditor *>(editor(alias))->lineEdit();
}

// Type 224 stands for the largest page, with 236 editors on 11 tabs. The counts follow its
// description, so a change there has to be repeated here.
void TestSettingsPageWiring::largestPageScrollsEveryTab()
{
    start(QStringLiteral("224"));
    SettingsPage *page = settingsPage();
    QVERIFY(page->canShow());
    QCOMPARE(page->tabs().size(), 11);
    QCOMPARE(part(page, "PanelT1")->findChildren<SettingEditor *>().size(), 236);
    QVERIFY(page->tabs().first()->isChecked());
    // Each tab shows its own column, as wide as the page and as tall as its sections.
    for (SectionTab *tab : std::as_const(page->tabs())) {
        tab->setChecked(true);
        QVERIFY(tab->column()->isVisible());
        QCOMPARE(tab->column()->width(), part(page, "PanelT1")->width());
        QVERIFY(tab->column()->height() > 0);
        // The panel takes the greater of the two heights: a short column still fills the scroll
        // area, and a tall one makes it scroll. With a column of 300 in an area of 500 the panel
        // is 500 high.
        QCOMPARE(part(page, "PanelT1")->height(),
                 qMax(tab->column()->height(), part<QScrollArea>(page, "T1ScrollBox")->height()));
        // The columns share one place, so exactly the checked tab's column may be visible.
        for (SectionTab *other : std::as_const(page->tabs()))
            QCOMPARE(other->column()->isVisible(), other == tab);
    }
}

void TestSettingsPageWiring::smallWindowCutsCaptionsAtTheirEnd()
{
    start(QStringLiteral("224"));
    m_window->resize(800, 640);
    SettingsPage *page = settingsPage();
    int cut = 0;
    for (SectionTab *tab : std::as_const(page->tabs())) {
        tab->setChecked(true);
        QTRY_VERIFY(tab->column()->isVisible());
        for (SettingEditor *editor : tab->column()->findChildren<SettingEditor *>()) {
            const QLabel *caption = editor->captionLabel();
            // Hidden captions have no meaningful width and empty ones have nothing to cut, so both
            // are left out.
            if (!caption->isVisibleTo(page) || editor->caption().isEmpty())
                continue;
            const QString shown = caption->text();
            QVERIFY2(caption->fontMetrics().horizontalAdvance(shown) <= caption->width(),
                     qPrintable(shown));
            if (shown != editor->caption()) {
                ++cut;
                // A cut caption ends in the ellipsis character, and what stands before it must be
                // the start of the full text. Shown as "Sending per…", it leaves "Sending per" to
                // compare. The full caption must then be in the tooltip, or it could not be read
                // anywhere.
                QVERIFY(shown.endsWith(QChar(0x2026)));
                QVERIFY(editor->caption().startsWith(shown.chopped(1)));
                QVERIFY(caption->toolTip().contains(editor->caption()));
            }
        }
    }
    QVERIFY(cut > 0); // the page is narrow enough to cut some

    // The tab list is as wide as it is dragged, in this window and the next.
    auto *splitter = page->findChild<QSplitter *>(QStringLiteral("SettingsSplitter"));
    // A splitter's handle 0 is never shown; handle 1 is the one between the tab list and the page.
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(40, 0));
    // The width is read after the drag and not computed from the 40 pixels, since the splitter may
    // stop at a minimum width.
    const int dragged = splitter->sizes().first();
    QCOMPARE(QSettings().value("settingsPage/tabListWidth").toInt(), dragged);
    m_window->resize(1024, 700);
    // Widening the window must give the new space to the page and leave the tab list at its
    // dragged width.
    QTRY_COMPARE(splitter->sizes().first(), dragged);
    // The stored width would otherwise shape the windows of the tests that follow.
    QSettings().clear();
}

void TestSettingsPageWiring::settingsBlockFillsTheEditors()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    QVERIFY(!page->applyAction()->isEnabled()); // the device's password is not known yet
    feed(settingsLine(Reported));
    QVERIFY(page->settingsReady());
    // The password arrives as setting 5 of the report. Knowing it is what enables Apply.
    QCOMPARE(m_window->currentDevice()->devicePassword(), QStringLiteral("470913"));
    QVERIFY(m_window->currentDevice()->hasSettings());
    QVERIFY(page->applyAction()->isEnabled());
    QCOMPARE(edit("206_1_1")->text(), QStringLiteral("трекер.example"));
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30"));
    // For a setting of flags the last part of the alias is the bit. 0x80000005 has bits 0, 2 and
    // 31 set, so the editors of bits 0, 1 and 2 show 1, 0 and 1.
    QCOMPARE(editor("206_16_0")->value().toString(), QStringLiteral("1"));
    QCOMPARE(editor("206_16_1")->value().toString(), QStringLiteral("0"));
    QCOMPARE(editor("206_16_2")->value().toString(), QStringLiteral("1"));
    // A setting the device did not report is marked; a reported one is not.
    const auto labelColor = [this](const QString &alias) {
        return static_cast<SettingEditor *>(editor(alias))
            ->captionLabel()
            ->palette()
            .color(QPalette::WindowText);
    };
    // Setting 20 is not in Reported. The expected colour goes through the same adjustment to the
    // panel as on the page, since plain red would not match in every theme.
    QCOMPARE(labelColor("206_20_1"), Theme::legible(Qt::red, Theme::current().panel));
    QCOMPARE(labelColor("206_13_1"), Theme::legible(QColor(ElementGreen), Theme::current().panel));

    // A record shorter than its kind reaches nobody, and nothing past the data is read.
    QByteArray image = compose({number(13, KindUInt16, 31)});
    // The length byte and the data are shortened together: the two bytes 00 1F become one, 00. The
    // record still ends where the image ends, so what is tested is a record too short for its
    // kind.
    image[6] = 1; // length 1 for a 16-bit setting
    image.chop(1);
    feed(">SF=\"" + image.toBase64() + "\"\r\n");
    // The earlier value stays. Neither 31 nor the single byte left of it may reach the editor.
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30"));
}

// Apply writes back every reported setting, changed or not, in one image. Values that no editor
// can show have to survive that, because the device takes the image as a whole.
void TestSettingsPageWiring::applyWritesTheImage()
{
    start(QStringLiteral("206"));
    feed(settingsLine(Reported));
    edit("206_13_1")->setText(QStringLiteral("45"));
    edit("206_20_1")->setText(QStringLiteral("15")); // typed, but the device never reported it
    static_cast<FlagEditor *>(editor("206_16_1"))->checkBox()->setChecked(true);
    const ApplyResult result = settingsPage()->applySettings();
    QVERIFY(result.sent);
    // One image goes out, so one answer is to be awaited.
    QCOMPARE(result.answers, 1);
    const QByteArray line = m_pty->receiveLine();
    QVERIFY(line.startsWith("470913*CONF*"));
    QVERIFY(line.endsWith("\r\n"));
    const QMap<int, QByteArray> records = writtenRecords(line);
    // Setting 20 was typed but never reported, so it is not among the records.
    QCOMPARE(records.keys(), (QList<int>{1, 2, 5, 13, 16}));
    // The text goes back as the bytes it came as; bit 31 has no editor and keeps its value.
    QCOMPARE(records[1], toAnsi(QStringLiteral("трекер.example")));
    // 45 is 0x2D, written in two bytes with the high one first.
    QCOMPARE(records[13], QByteArray::fromHex("002D"));
    // Ticking bit 1 turns 0x80000005 into 0x80000007. Bit 31 comes from the reported value, so
    // building the number from the three editors alone would lose it.
    QCOMPARE(records[16], QByteArray::fromHex("80000007"));
}

void TestSettingsPageWiring::applyRefusals()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    // Nothing reported yet: no editor holds a value.
    m_window->currentDevice()->setDevicePassword(QStringLiteral("470913"));
    // The password is known by now, so the empty list is the only reason left to refuse.
    ApplyResult result = page->applySettings();
    QVERIFY(!result.sent);
    QCOMPARE(result.hint, QStringLiteral("The list of settings for the application is empty."));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), result.hint);

    part<QLineEdit>(page, "PasswordEdit")->clear();
    // The editors still hold nothing, yet the hint is now about the password: the password is
    // checked before the list of settings.
    result = page->applySettings();
    QVERIFY(!result.sent);
    QCOMPARE(result.hint, QStringLiteral("Enter a non-empty password"));
    // The refusal also puts the cursor where the user has to type. This needs the window to be
    // active.
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(page, "PasswordEdit"));
    QCOMPARE(m_pty->drain(), QByteArray());
}

void TestSettingsPageWiring::generationChangeLeavesEditorsUnset()
{
    start(QStringLiteral("206"));
    feed(settingsLine(Reported));
    // The generation is the same as before, but setting it again still clears the values, as a new
    // connection would.
    m_window->pipeline()->setVersion(Generation1); // clears every value on the window
    QCOMPARE(edit("206_13_1")->text(), QString());
    // An empty text is not enough: the editor must also know that it has no value, because Apply
    // goes by that when it collects the settings.
    QVERIFY(!static_cast<SettingEditor *>(editor("206_13_1"))->hasValue());
    // Nothing is left to write: no zeros go out for the cleared editors.
    const ApplyResult result = settingsPage()->applySettings();
    QVERIFY(!result.sent);
    QCOMPARE(m_pty->drain(), QByteArray());
}

// Two separate things hold Apply back: errors in editors and a password that does not match the
// device's. Removing one must not release what the other still holds, so the test sets, mixes and
// clears them in turn.
void TestSettingsPageWiring::errorsAndLocksDecideApply()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    // Setting 20 is added to the report so that its editor holds a value and its upper limit can
    // be tested along with the lower limit of setting 13.
    feed(settingsLine(Reported + QList<Record>{number(20, KindUInt16, 60)}));
    QVERIFY(page->applyAction()->isEnabled());

    edit("206_20_1")->setText(QStringLiteral("181")); // above the view's 180
    edit("206_13_1")->setText(QStringLiteral("4"));   // below the view's 5
    QVERIFY(!page->applyAction()->isEnabled());
    // With two errors on the page the hint shows the one made last.
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Minimum value parameter \"%1\": 5")
                 .arg(static_cast<SettingEditor *>(editor("206_13_1"))->caption()));
    // The password in another settings block must not enable Apply over the errors.
    feed(settingsLine({text(5, QStringLiteral("470913"))}));
    QVERIFY(!page->applyAction()->isEnabled());

    // The limit itself is allowed. With this error gone the hint falls back to the older one,
    // which is still there.
    edit("206_13_1")->setText(QStringLiteral("5"));
    QVERIFY(m_window->statusStrip()->hintPanel()->text().endsWith(
        u": 180")); // the one of setting 20 remains
    edit("206_20_1")->setText(QStringLiteral("180"));
    QVERIFY(page->applyAction()->isEnabled());

    // A password that is not the device's locks the page; clearing errors does not unlock it.
    part<QLineEdit>(page, "PasswordEdit")->setText(QStringLiteral("111111"));
    QVERIFY(!page->applyAction()->isEnabled());
    QVERIFY(!page->openAction()->isEnabled());
    // Saving to a file writes nothing to the device, so it stays possible on a locked page.
    QVERIFY(page->saveAction()->isEnabled());
    QVERIFY(part(page, "SettingsPasswordPanel")->isVisibleTo(page));
    QVERIFY(!part(page, "PanelT1")->isEnabled());
    // An error is made and mended while the page is locked. Its removal must not enable Apply,
    // because the password is still wrong.
    edit("206_13_1")->setText(QStringLiteral("4"));
    edit("206_13_1")->setText(QStringLiteral("5"));
    QVERIFY(!page->applyAction()->isEnabled());
    part<QLineEdit>(page, "PasswordEdit")->setText(QStringLiteral("470913"));
    QVERIFY(page->applyAction()->isEnabled());
    QVERIFY(!part(page, "SettingsPasswordPanel")->isVisibleTo(page));
}

// A console that is locked for reading gives its settings only after a password. The page sends it
// by itself as soon as six characters stand in the box, without a button.
void TestSettingsPageWiring::readLockedConsoleTakesSixCharacters()
{
    start(QString(), ConsoleId);
    Device *console = m_window->currentDevice();
    console->setName(QStringLiteral("10512345")); // the console's page loads now
    QVERIFY(settingsPage()->canShow());
    QVERIFY(console->isReadLocked());
    QVERIFY(part(settingsPage(), "LockedPanel")->isVisibleTo(settingsPage()));
    // The box's password goes out at once, and not again for the settings request.
    QCOMPARE(m_pty->drain(), QByteArray("470913\r\n"));
    QLineEdit *box = part<QLineEdit>(settingsPage(), "PasswordEdit");
    box->setText(QStringLiteral("12345"));
    // Five characters are not a whole password, so nothing is sent yet.
    QCOMPARE(m_pty->drain(), QByteArray());
    box->setText(QStringLiteral("123456"));
    QCOMPARE(m_pty->receive(8), QByteArray("123456\r\n"));

    feed("DEVICE PASSWORD OK\r\n");
    // Accepting the password lifts the lock on the device object, and that is what sets off the
    // request for the settings.
    QVERIFY(!console->isReadLocked());
    // Unlocked, the console is asked for its settings.
    QCOMPARE(m_pty->receive(14), QByteArray("settings get\r\n"));
}

void TestSettingsPageWiring::hubPage()
{
    start(QStringLiteral("250"));
    SettingsPage *page = settingsPage();
    QCOMPARE(page->tabs().size(), 4);
    QCOMPARE(page->tabs()[0]->caption(), QStringLiteral("Master device"));
    auto *results = qobject_cast<Section *>(
        m_window->services()->findElement(part(page, "PanelT1"), "SensorResult"));
    QVERIFY(results);
    QVERIFY(results->isVisible());
    QStringList firstBlock;
    // The search lists the editors in the order they were built, so the first three names also
    // check their order on the tab.
    for (QObject *child : page->tabs()[0]->column()->findChildren<SettingEditor *>())
        firstBlock.append(static_cast<SettingEditor *>(child)->ident());
    QCOMPARE(firstBlock.mid(0, 3), (QStringList{"master_1", "master_2", "master_4"}));
    QVERIFY(firstBlock.contains("FindSensors250"));

    // The search button runs the command of its name: it waits for the settings request's reply.
    Device *hub = m_window->currentDevice();
    auto *search = page->tabs()[0]->column()->findChild<CommandButton *>();
    QCOMPARE(search->ident(), QStringLiteral("FindSensors250"));
    QTest::mouseClick(static_cast<QToolButton *>(search->editorWidget()), Qt::LeftButton);
    // The command is placed in the hub's queue and not written at once. Its last byte is the check
    // computed over the three before it.
    QVERIFY(hub->queue().contains(appendCrc8(QByteArray::fromHex("3110B8"))));

    // Each search result replaces the list before it.
    const auto searchReply = [](const QByteArray &sensors) {
        // The byte after the command is the number of sensors. Each sensor takes eight bytes, so
        // 24 bytes of sensors give a count of 3, and an empty list gives 0.
        const QByteArray frame = QByteArray::fromHex("3E10B8") + char(sensors.size() / 8) + sensors;
        return appendCrc8(frame);
    };
    const QByteArray lls = QByteArray::fromHex("01A1A2A3A4A5A6BD");
    // A sensor is a type byte, six address bytes and a signal level. B0 read as a signed byte is
    // 176 - 256 = -80, and the address 01 02 03 04 05 06 is shown from its last byte to its first,
    // as the text compared below has it.
    const QByteArray thermo = QByteArray::fromHex("04010203040506B0");
    const auto listed = [results] {
        QStringList idents;
        for (TextEditor *sensor : results->body()->findChildren<TextEditor *>())
            idents.append(sensor->ident() + u' ' + sensor->caption() + u' ' +
                          sensor->lineEdit()->text());
        return idents;
    };
    feed(searchReply(lls + thermo + lls));
    // The first and third sensors are identical and both are listed: results are not merged by
    // address.
    QCOMPARE(listed().size(), 3);
    feed(searchReply(thermo));
    QCOMPARE(listed(), QStringList{"FindResultSensors0 Thermo / -80 dB 06 05 04 03 02 01"});
    feed(searchReply(QByteArray()));
    // An answer with no sensors also counts as a result. It clears the list and says so, where
    // leaving the old list would show sensors that were not found this time.
    QVERIFY(listed().isEmpty());
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), QStringLiteral("No sensors found"));
}

// Each slot of the hub is written by a command of its own, so an edit in one slot must not rewrite
// the others. The values reported first serve as the base that the page compares with.
void TestSettingsPageWiring::hubApplyWritesOnlyChangedSlots()
{
    start(QStringLiteral("250"));
    Device *hub = m_window->currentDevice();
    // Opening the page has already queued a request for the settings, which would get in the way
    // of the comparisons below.
    hub->clearQueue();
    // What the hub reports of its three slots, routed as its decoder routes it.
    const auto report = [this](const QString &ident, const Variant &value) {
        m_window->services()->routeValue(ident, value, QString(), ElementGreen);
    };
    // The values of fields 4 to 8, the same in each slot; field - 4 is the index into this list.
    const qint32 calibration[] = {8, 4095, 100, 3905, 118};
    for (int slot = 1; slot <= 3; ++slot) {
        const QString n = QString::number(slot);
        report("master_" + n + "_1", QString("06 05 04 03 02 0" + n));
        report("master_" + n + "_2", Variant(qint32(slot)));
        report("master_" + n + "_3", Variant(qint32(1)));
        for (int field = 4; field <= 8; ++field)
            report("sensor_" + n + '_' + QString::number(field), Variant(calibration[field - 4]));
    }
    SettingsPage *page = settingsPage();
    // The editors hold what was reported, so there is nothing to write. This differs from the hint
    // for a page whose editors are all unset.
    QCOMPARE(page->applySettings().hint,
             QStringLiteral("No setting has changed, there is nothing to write."));

    edit("sensor_2_6")->setText(QStringLiteral("200"));
    ApplyResult result = page->applySettings();
    QCOMPARE(result.answers, 1);
    // Slot 2 counted from zero is 01. Then follow the five values, low byte first: 08 is 8, FF 0F
    // is 4095, C8 00 is the new 200, 41 0F 00 00 is 3905 and 76 00 00 00 is 118. With 19 zero
    // bytes the command is 36 bytes long before its check byte.
    const QByteArray expected =
        QByteArray::fromHex("3110B50108FF0FC800410F000076000000") + QByteArray(19, '\0');
    QCOMPARE(hub->queue(), (QByteArrayList{appendCrc8(expected)}));

    // An address that is not hexadecimal is marked as it is typed and stops the whole write;
    // the slot's sensor tab shows what was typed.
    hub->clearQueue();
    edit("master_3_1")->setText(QStringLiteral("06 05 04 03 02 XX"));
    QVERIFY(static_cast<SettingEditor *>(editor("master_3_1"))->showsError());
    QVERIFY(!page->applyAction()->isEnabled());
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("The BLE address of sensor 3 must be hexadecimal digits "
                            "(pairs may be separated by spaces)."));
    QCOMPARE(edit("sensor_3_1")->text(), QStringLiteral("06 05 04 03 02 XX"));
    result = page->applySettings();
    QVERIFY(!result.sent);
    // No slot is written while one is wrong, so the hub never gets half of a set of changes.
    QVERIFY(hub->queue().isEmpty());
    QCOMPARE(result.hint, QStringLiteral("The BLE address of sensor 3 must be hexadecimal digits "
                                         "(pairs may be separated by spaces)."));
    // This is the address the slot was reported with. Typing it again must clear the mark and free
    // Apply.
    edit("master_3_1")->setText(QStringLiteral("06 05 04 03 02 03"));
    QVERIFY(!static_cast<SettingEditor *>(editor("master_3_1"))->showsError());
    QVERIFY(page->applyAction()->isEnabled());
}

void TestSettingsPageWiring::configurationFile()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    feed(settingsLine(Reported));
    const QString path = m_dir.filePath("tracker.cfg");
    QVERIFY(page->saveFile(path));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("File saved successfully."));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    // The file holds the Base64 text and nothing after it, not even a line break.
    QVERIFY(!content.endsWith('\n'));
    QCOMPARE(content, page->model().configText().toLatin1());

    // Both settings are changed after saving, so the values found after opening can only come from
    // the file.
    edit("206_13_1")->setText(QStringLiteral("99"));
    edit("206_1_1")->setText(QStringLiteral("other"));
    QVERIFY(page->openFile(path));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("File successfully opened, settings read."));
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30"));
    QCOMPARE(edit("206_1_1")->text(), QStringLiteral("трекер.example"));
    QCOMPARE(page->model().filePassword(), QByteArray("470913"));
    // Opening a file and composing it again must give the same bytes, or saving would alter a
    // configuration nobody edited.
    QCOMPARE(page->model().configText().toLatin1(), content);

    // A folder that does not exist cannot take the file; the system says why.
    QVERIFY(!page->saveFile(m_dir.filePath("missing/tracker.cfg")));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Error saving file. No such file or directory"));
    QVERIFY(!page->openFile(m_dir.filePath("missing.cfg")));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Error opening file. No such file or directory"));
}

void TestSettingsPageWiring::damagedConfigurationChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // The image carries 77 for setting 13. If any damaged form got through, the editor would show
    // 77 and not the reported 30.
    const QByteArray image = compose({number(13, KindUInt16, 77)});
    QByteArray badCheck = image;
    // One bit of the check differs while length and records stay as they were, so only the check
    // can give the damage away.
    badCheck[3] = char(badCheck[3] ^ 1);
    QByteArray badLength = image;
    // The length claims one byte more than there is.
    badLength[1] = char(badLength[1] + 1);
    QTest::newRow("check") << badCheck.toBase64();
    QTest::newRow("length") << badLength.toBase64();
    QTest::newRow("not Base64") << QByteArray("AAD//w==*");
    // The usual Qt decoding skips characters that do not belong to Base64 and would read this as
    // the whole image. The file has to be refused all the same.
    QTest::newRow("Base64 with a gap") << image.toBase64().insert(4, ' ');
    // This is proper Base64, but it decodes to two bytes only.
    QTest::newRow("shorter than a header") << QByteArray("AAA=");
    QTest::newRow("empty") << QByteArray();
}

void TestSettingsPageWiring::damagedConfigurationChangesNothing()
{
    QFETCH(QByteArray, content);
    start(QStringLiteral("206"));
    feed(settingsLine(Reported));
    const QString path = m_dir.filePath("damaged.cfg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(!settingsPage()->openFile(path));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("File has an incorrect structure."));
    // The hint alone does not prove a refusal; the reported value must still be in the editor.
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30"));
}

void TestSettingsPageWiring::languageSwitchRecaptions()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    auto *protocol = static_cast<ListEditor *>(editor("206_3_1"));
    // The value is routed directly because Reported does not contain setting 3. The list needs a
    // chosen line for its text to be compared between the languages.
    m_window->services()->routeValue("206_3_1", Variant(qint32(2)), {}, ElementGreen);
    const QString englishTab = page->tabs().first()->caption();
    const QString englishCaption = protocol->caption();
    const QString englishLine = protocol->comboBox()->currentText();
    m_window->chooseLanguage(0);
    QVERIFY(page->tabs().first()->caption() != englishTab);
    QVERIFY(protocol->caption() != englishCaption);
    QVERIFY(protocol->comboBox()->currentText() != englishLine);
    // A list keeps the value, not the line of text. Filling it again with translated lines must
    // not move the choice.
    QCOMPARE(protocol->value().toString(), QStringLiteral("2"));
    m_window->chooseLanguage(1);
    // Going back must bring the same captions as at the start, which shows that they are taken
    // from the description each time and not translated from one another.
    QCOMPARE(page->tabs().first()->caption(), englishTab);
    QCOMPARE(protocol->comboBox()->currentText(), englishLine);
}

void TestSettingsPageWiring::changesAreMarkedAndConfirmed()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    feed(settingsLine(Reported));
    auto *period = static_cast<SettingEditor *>(editor("206_13_1"));
    SectionTab *periodTab = nullptr;
    // The tab is found through the editor, so the test does not depend on where the description
    // places the setting.
    for (SectionTab *tab : page->tabs()) {
        if (tab->column()->isAncestorOf(period))
            periodTab = tab;
    }
    QVERIFY(periodTab);
    QVERIFY(!period->showsChange());

    edit("206_13_1")->setText(QStringLiteral("45"));
    // The mark appears only once events have been processed, so the check is repeated for a while.
    QTRY_VERIFY(period->showsChange());
    QCOMPARE(periodTab->changeCount(), 1);
    QVERIFY(period->captionLabel()->toolTip().endsWith(QStringLiteral("Was: 30 s</p>")));
    int changed = 0;
    // The sum over the tabs shows that no other tab counts the change as well.
    for (SectionTab *tab : page->tabs())
        changed += tab->changeCount();
    QCOMPARE(changed, 1);

    // Apply lists the change first; Back writes nothing.
    page->applyAction()->trigger();
    ChangesDialog *dialog = openDialog(m_window);
    QVERIFY(dialog);
    // Each line has the setting, the place where it is found, the old value and the new one, the
    // last two with their units.
    QCOMPARE(dialogLines(dialog),
             (QList<QStringList>{{"Sending period in motion", "Data to transfer › Sending periods",
                                  "30 s", "45 s"}}));
    press(dialog, "Back");
    // The dialog goes away a little after the press. The next Apply opens a new one, and
    // openDialog() must not find this one.
    QTRY_VERIFY(!m_window->findChild<ChangesDialog *>());
    QVERIFY(m_pty->drain().isEmpty());
    // Write goes on with the Apply as before: every reported setting. A refusal leaves the
    // marks; once the device took the write, what was written is what it holds.
    page->applyAction()->trigger();
    press(openDialog(m_window), "Write");
    QVERIFY(m_pty->receiveLine().startsWith("470913*CONF*"));
    feed(">SR=0\r\n");
    // A short wait lets any late update run, so that a mark wrongly removed after the refusal
    // would be noticed.
    QTest::qWait(20);
    QVERIFY(period->showsChange());
    QCOMPARE(periodTab->changeCount(), 1);
    page->applyAction()->trigger();
    press(openDialog(m_window), "Write");
    QVERIFY(m_pty->receiveLine().startsWith("470913*CONF*"));
    feed(">SR=1\r\n");
    // The device has accepted 45, so 45 is now the value that later edits are compared with.
    QTRY_VERIFY(!period->showsChange());
    QCOMPARE(periodTab->changeCount(), 0);

    // The device reports what was written: no mark, no count, and Apply says there is no change.
    feed(settingsLine(
        {Reported[0], Reported[1], Reported[2], number(13, KindUInt16, 45), Reported[4]}));
    QTRY_VERIFY(!period->showsChange());
    QCOMPARE(periodTab->changeCount(), 0);
    page->applyAction()->trigger();
    dialog = openDialog(m_window);
    QVERIFY(dialogLines(dialog).isEmpty());
    QVERIFY(dialog->findChild<QLabel *>()->text().startsWith("No setting differs"));
    press(dialog, "Back");
}

void TestSettingsPageWiring::findJumpsToTheEditor()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    feed(settingsLine(Reported));
    QVERIFY(page->tabs().first()->isChecked());
    m_window->pages()->press(PageSwitcher::Key::Find);
    QLineEdit *box = page->finder()->box();
    QTRY_VERIFY(box->hasFocus());

    // The word stands in a line of the protocol's list and not in its caption, so the search has
    // to look into the choices as well.
    QTest::keyClicks(box, "egts");
    QListWidget *matches = page->finder()->matches();
    QVERIFY(matches->isVisible());
    QVERIFY(matches->count() >= 1); // the first server's protocol comes first
    QVERIFY(matches->item(0)->text().startsWith("Protocol"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!matches->isVisible());
    // The device never reported the protocol: it is shown, but says so rather than take input.
    auto *protocol = static_cast<ListEditor *>(editor("206_3_1"));
    QTRY_VERIFY(protocol->isVisible());
    // Choosing a match must open the tab that holds the editor and uncheck the one shown before.
    for (SectionTab *tab : page->tabs())
        QCOMPARE(tab->isChecked(), tab->column()->isAncestorOf(protocol));

    // By number, from another tab; a query nothing matches says so.
    page->tabs().last()->setChecked(true);
    box->setText("13");
    QVERIFY(matches->count() >= 1);
    // The text of a match is the caption, a dash and the place; the part before the dash is enough
    // to recognise it.
    QCOMPARE(matches->item(0)->text().section("  —  ", 0, 0),
             QStringLiteral("Sending period in motion"));
    QTest::keyClick(box, Qt::Key_Return);
    // A reported setting can be edited, so here the cursor moves into its editor.
    QTRY_VERIFY(edit("206_13_1")->hasFocus());
    box->setText("no such setting");
    QCOMPARE(matches->count(), 1);
    QCOMPARE(matches->item(0)->text(), QStringLiteral("Nothing found"));
    // The line is a message and not a match, so it can be neither selected nor opened.
    QCOMPARE(matches->item(0)->flags(), Qt::NoItemFlags);

    // The list shows only while the box is used: not while the focus is elsewhere, nor after
    // Escape, another tab, another language or another page.
    QVERIFY(!matches->isVisible());
    // The query stays in the box between the steps, so returning the focus is enough to show the
    // list again. Each step below starts from a visible list; otherwise finding it hidden would
    // prove nothing.
    const auto findAgain = [&] {
        m_window->pages()->press(PageSwitcher::Key::Find);
        QTRY_VERIFY(box->hasFocus());
        QTRY_VERIFY(matches->isVisible());
    };
    findAgain();
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!matches->isVisible());
    findAgain();
    page->tabs().first()->setChecked(true);
    QVERIFY(!matches->isVisible());
    findAgain();
    m_window->pages()->show(PageSwitcher::Page::Welcome);
    // The language changes while another page is shown. Rebuilding the texts must not bring the
    // list up, either now or on the way back.
    m_window->setLanguage(0);
    m_window->pages()->show(PageSwitcher::Page::Settings);
    QVERIFY(!matches->isVisible());
    m_window->setLanguage(1);
    findAgain();
    box->clear();
    QVERIFY(!matches->isVisible());
}

void TestSettingsPageWiring::comparisonWithAFile()
{
    start(QStringLiteral("206"));
    SettingsPage *page = settingsPage();
    feed(settingsLine(Reported));
    const QString path = m_dir.filePath("compared.cfg");
    QVERIFY(page->saveFile(path));
    // From here the page holds 45 and the file 30. The comparisons below tell the two sides apart
    // by these numbers.
    edit("206_13_1")->setText(QStringLiteral("45"));

    const std::optional<QList<SettingDifference>> differences = page->compareWithFile(path);
    QVERIFY(differences);
    QCOMPARE(differences->size(), 1);
    // A file that cannot be read gives no list at all, which is kept apart from a list of
    // differences.
    QVERIFY(!page->compareWithFile(m_dir.filePath("missing.cfg")));
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(),
             QStringLiteral("Error opening file. No such file or directory"));

    page->showComparison(path);
    ChangesDialog *dialog = openDialog(m_window);
    QVERIFY(dialog);
    QCOMPARE(dialog->list()->headerItem()->text(2), QStringLiteral("On the page"));
    // The first two columns name the setting and its place, and the last two hold the values being
    // compared.
    QCOMPARE(dialogLines(dialog).first().mid(2), (QStringList{"45 s", "30 s"}));
    press(dialog, "Swap sides");
    QCOMPARE(dialog->list()->headerItem()->text(2), QStringLiteral("In the file"));
    // Headings and values must change places together, or each value would stand under the wrong
    // side.
    QCOMPARE(dialogLines(dialog).first().mid(2), (QStringList{"30 s", "45 s"}));
    // The page keeps its value until the file is opened from the dialog: Enter only closes it.
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("45"));
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!m_window->findChild<ChangesDialog *>());
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("45"));
    page->showComparison(path);
    dialog = openDialog(m_window);
    press(dialog, "Open the file");
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30"));
}

// Captions keep colours of their own, chosen to be readable on the panel. When the theme changes
// the panel, they have to be worked out again and not left as they were.
void TestSettingsPageWiring::themeSwitchRepaintsThePage()
{
    start(QStringLiteral("206"));
    feed(settingsLine(Reported));
    const auto labelColor = [this](const QString &alias) {
        return static_cast<SettingEditor *>(editor(alias))
            ->captionLabel()
            ->palette()
            .color(QPalette::WindowText);
    };
    SectionTab *tab = settingsPage()->tabs().last();
    // Two rounds go to the other theme and back, so both directions are covered whatever theme the
    // test starts with.
    for (int round = 0; round < 2; ++round) {
        m_window->toggleTheme();
        // The panel's colour is read after the switch, since the expected colours depend on the
        // new one.
        const QColor panel = Theme::current().panel;
        QCOMPARE(labelColor("206_13_1"), Theme::legible(QColor(ElementGreen), panel));
        QCOMPARE(labelColor("206_20_1"), Theme::legible(Qt::red, panel)); // never reported
        QCOMPARE(tab->palette().color(QPalette::Window), panel);
    }
}

void TestSettingsPageWiring::unwrittenEditsComeBackWithTheTerminal_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("restored") << true;
    QTest::newRow("discarded") << false;
}

// A terminal is unlocked, a setting typed, the cable pulled: once it is back and read again, what
// was typed is offered back, password and all.
void TestSettingsPageWiring::unwrittenEditsComeBackWithTheTerminal()
{
    start(QStringLiteral("206"));
    // The IMEI identifies the terminal. Without it the edits could not be matched to the same one
    // when it is back.
    m_window->currentDevice()->setImei(QStringLiteral("861536030196437"));
    feed(settingsLine(Reported));
    part<QLineEdit>(settingsPage(), "PasswordEdit")->setText(QStringLiteral("470913"));
    edit("206_2_1")->setText(QStringLiteral("20965"));

    m_device->unplug();
    QVERIFY(!settingsPage()->canShow());
    m_device->plugIn();
    m_window->pipeline()->setVersion(Generation1);
    // Plugging in brings a device whose type and IMEI are not known yet. It is fetched again here,
    // because a pointer taken before the cable was pulled would not be this one.
    Device *device = m_window->currentDevice();
    device->setType(QStringLiteral("206"));
    feed(settingsLine(Reported)); // read before the terminal told its IMEI: nothing offered yet
    QWidget *bar = part(settingsPage(), "RestoreBar");
    QVERIFY(!bar->isVisibleTo(settingsPage()));
    QCOMPARE(edit("206_2_1")->text(), QStringLiteral("20332"));
    device->setImei(QStringLiteral("861536030196437"));
    QVERIFY(bar->isVisibleTo(settingsPage()));
    // The text goes on with a time that differs on each run, so only its start is compared.
    QVERIFY(part<QLabel>(bar, "RestoreText")->text().startsWith(u"1 changes not written, from "));

    QFETCH(bool, restore);
    part<QToolButton>(bar, restore ? "btnRestore" : "btnDiscard")->click();
    QVERIFY(!bar->isVisibleTo(settingsPage()));
    QCOMPARE(edit("206_2_1")->text(), restore ? QStringLiteral("20965") : QStringLiteral("20332"));
    // Edits that were put back count as changes again and wait to be written; after discarding,
    // the page matches the report and nothing is marked.
    QTRY_COMPARE(static_cast<SettingEditor *>(editor("206_2_1"))->showsChange(), restore);
    QCOMPARE(settingsPage()->unwrittenCount(), restore ? 1 : 0);
}

void TestSettingsPageWiring::closingAsksAboutUnwrittenEdits()
{
    // The window is built here and not by start(), which has no way to pass the option. With the
    // question switched on, close() may be refused.
    Options options;
    options.asksBeforeClosing = true;
    m_device = std::make_unique<DeviceWindow>(FakePorts::TerminalId, options);
    m_window = m_device->get();
    m_window->show();
    m_window->pipeline()->setVersion(Generation1);
    m_window->currentDevice()->setType(QStringLiteral("206"));
    m_window->currentDevice()->setName(QStringLiteral("204571"));
    feed(settingsLine(Reported));
    QVERIFY(m_window->mayClose()); // nothing typed: no question
    edit("206_2_1")->setText(QStringLiteral("20965"));
    QString question;
    // The answer is arranged before close() is called, because the question appears inside that
    // call and would otherwise wait for a person.
    answerNextQuestion(QStringLiteral("Cancel"), &question);
    QVERIFY(!m_window->close());
    QCOMPARE(question, QStringLiteral("1 changes to the settings of terminal 204571 (QV Trek) are "
                                      "not written to it. Close the program?"));
    // Cancel must leave the window open with its edits, so that the second attempt meets the same
    // question.
    QVERIFY(m_window->isVisible());
    answerNextQuestion(QStringLiteral("Discard"));
    QVERIFY(m_window->close());
}

// Texts from a description, its translations and the device are shown as they are: markup in
// them is neither rendered nor followed (a picture of /dev/zero would never finish loading).
void TestSettingsPageWiring::hostileTextsShowAsTheyAre()
{
    const QString picture = QStringLiteral("<img src=\"/dev/zero\">");
    const QJsonObject description{
        {"sectionList",
         QJsonArray{QJsonObject{
             {"name", "<b>Section</b>"},
             {"subSectionList",
              QJsonArray{QJsonObject{{"id", "block"},
                                     {"name", picture},
                                     {"settingViewAliasList", QJsonArray{"77_1_1", "77_2_1"}}}}}}}},
        {"settingViewList",
         QJsonArray{QJsonObject{{"alias", "77_1_1"},
                                {"type", "string"},
                                {"textBefore", picture},
                                {"textAfter", "<i>units</i>"},
                                {"setting",
                                 QJsonObject{{"number", 1}, {"type", "string"}, {"length", "20"}}}},
                    QJsonObject{{"alias", "77_2_1"},
                                {"type", "int"},
                                {"textBefore", "<b>Port</b>"},
                                {"setting",
                                 QJsonObject{{"number", 2}, {"type", "int"}, {"length", "2"}}}}}},
        {"settingDictionaryList", QJsonArray{}},
        {"translations",
         QJsonArray{QJsonObject{
             {"key", "mes_filesave"},
             {"translationList", QJsonArray{QJsonObject{{"lang", "en"}, {"text", picture}}}}}}}};
    // The page's description is looked up by type in the data folder, so this file makes 77 a
    // known type. It has to be there before start() sets the type.
    QFile file(Process::dataFolder() + "77.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"data", description}}).toJson());
    file.close();

    start(QStringLiteral("77"));
    QVERIFY(settingsPage()->canShow());
    feed(settingsLine({text(1, picture), number(2, KindUInt16, 80)}));
    edit("77_2_1")->setText(QStringLiteral("81"));                    // its old value on hover
    QVERIFY(settingsPage()->saveFile(m_dir.filePath("hostile.cfg"))); // a translated hint
    // The description's own translation of this message replaces the built-in text, so a text from
    // the file reaches the hint panel.
    QCOMPARE(m_window->statusStrip()->hintPanel()->text(), picture);
    QCOMPARE(edit("77_1_1")->text(), picture);

    int markedUp = 0;
    for (const QLabel *label : m_window->findChildren<QLabel *>()) {
        if (!label->text().contains(u'<'))
            continue;
        ++markedUp;
        // A label left to guess the format would take such a text for markup. Plain format is
        // required of every label that shows a less-than sign.
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    }
    QVERIFY(markedUp >= 3); // the block's caption, the setting's caption and units, the hint
    // A tooltip may be rich text, so the caption has to be escaped in it. The raw tag in any
    // tooltip means that it was not.
    for (const QWidget *widget : m_window->findChildren<QWidget *>())
        QVERIFY2(!widget->toolTip().contains(u"<b>Port"), qPrintable(widget->toolTip()));
    QFile::remove(file.fileName());
    // The translations are shared by the whole program. Left in place, they would change the text
    // of the saving hint in later tests.
    moduleTranslations.setRows({});
}

// A text setting with a line break in a .cfg is shown and marked, and the page cannot be written
// until it is mended: the terminal never gets it.
void TestSettingsPageWiring::controlCharactersInAFileAreNotWritten()
{
    start(QStringLiteral("206"));
    feed(settingsLine(Reported));
    QFile file(m_dir.filePath("control.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The image itself is in order, with a correct length and check, so the file opens. The fault
    // is in the text of setting 1 alone and has to be found by its editor.
    file.write(compose({text(1, QStringLiteral("host.example\r\nevil"))}).toBase64());
    file.close();
    QVERIFY(settingsPage()->openFile(file.fileName()));
    QVERIFY(!settingsPage()->applyAction()->isEnabled());
    QVERIFY(static_cast<SettingEditor *>(editor("206_1_1"))->showsError());
    QVERIFY(m_window->statusStrip()->hintPanel()->text().startsWith(
        u"The text cannot hold line breaks or control characters:"));
    edit("206_1_1")->setText(QStringLiteral("host.example"));
    QVERIFY(settingsPage()->applyAction()->isEnabled());
}

// A description far larger than any real one is built a step at a time, the window answering
// between the steps; it is complete in the end.
void TestSettingsPageWiring::largestAllowedDescriptionIsBuiltInSteps()
{
    QJsonArray views;
    QJsonArray aliases;
    // The aliases are all different, which gives one editor each, while the setting numbers run
    // from 1 to 250 and start again: the view at 250 has number 1 like the view at 0.
    for (int i = 0; i < SettingsDescription::MostSettingViews; ++i) {
        const QString alias = QStringLiteral("79_%1").arg(i);
        aliases.append(alias);
        views.append(QJsonObject{
            {"alias", alias},
            {"type", "int"},
            {"textBefore", QStringLiteral("Setting %1").arg(i)},
            {"setting", QJsonObject{{"number", i % 250 + 1}, {"type", "int"}, {"length", "2"}}}});
    }
    const QJsonObject description{
        {"sectionList",
         QJsonArray{QJsonObject{
             {"name", "All"},
             {"subSectionList",
              QJsonArray{QJsonObject{{"id", "block"}, {"settingViewAliasList", aliases}}}}}}},
        {"settingViewList", views},
        {"settingDictionaryList", QJsonArray{}}};
    QFile file(Process::dataFolder() + "79.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"data", description}}).toJson());
    file.close();

    // The type is left empty here so that the spy can be attached before the build begins. Setting
    // the type below is what starts it.
    start(QString());
    QSignalSpy built(settingsPage(), &SettingsPage::built);
    m_window->currentDevice()->setType(QStringLiteral("79"));
    // The page must not claim to be ready while it is still being built, and setting the type must
    // return before that.
    QVERIFY(!settingsPage()->canShow()); // not at once
    QVERIFY(built.wait(10000));
    QVERIFY(settingsPage()->canShow());
    // The signal tells that the build is over, and the count tells that no step was skipped on the
    // way.
    QCOMPARE(settingsPage()->findChildren<IntegerEditor *>().size(),
             SettingsDescription::MostSettingViews);
    // The data folder serves every test of the run, so the large description is taken out again.
    QFile::remove(file.fileName());
}

QTEST_MAIN(TestSettingsPageWiring)
#include "tst_settingspagewiring.moc"
