// The journal in the running window, on a pseudo-terminal: Apply keeps the settings as read
// first and asks when it cannot, and the settings page's History… lists, compares, restores and
// exports what the journal holds of the terminal.
#include "core/Common.h"
#include "core/Process.h"
#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "settings/HistoryView.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsPage.h"
#include "shell/JournalHistory.h"
#include "shell/JournalKeeper.h"
#include "shell/MainWindow.h"
#include "shell/StatusStrip.h"
#include "support/ChangesDialogs.h"
#include "support/DeviceWindow.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace SettingsImage;

namespace {

// What a type-206 terminal reports in these tests: its name, port, password and sending period.
QByteArray settingsLine(quint16 period)
{
    const QList<Record> records = {{1, toAnsi(QStringLiteral("tracker.example"))},
                                   {2, *encodeValue(KindUInt16, Variant(qint64(20332)))},
                                   {5, toAnsi(QStringLiteral("470913"))},
                                   {13, *encodeValue(KindUInt16, Variant(qint64(period)))}};
    return ">SF=\"" + compose(records).toBase64() + "\"\r\n";
}

// Chooses `path` in the next file dialog the program opens.
void chooseNextFile(const QString &path)
{
    QTimer::singleShot(0, [path] {
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()), 2000);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // the dialog's own accept takes the name
    });
}

} // namespace

class TestJournalWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void applyKeepsTheSettingsFirst_data();
    void applyKeepsTheSettingsFirst();
    void historyComparesRestoresAndExports();

private:
    // The window on a type-206 terminal that reported a sending period of 30 s, with the
    // journal at `journal` (empty: none kept).
    void start(const QString &journal);
    QLineEdit *periodEdit() const;
    SettingsPage *page() const { return m_window->settingsPage(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DeviceWindow> m_device;
    MainWindow *m_window = nullptr;
};

void TestJournalWiring::initTestCase()
{
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestJournalWiring::cleanup()
{
    m_device.reset();
}

void TestJournalWiring::start(const QString &journal)
{
    m_device = std::make_unique<DeviceWindow>();
    m_window = m_device->get();
    auto *keeper = new JournalKeeper(*m_window, journal, !journal.isEmpty());
    new JournalHistory(*m_window, *keeper);
    m_window->resize(1024, 700);
    m_window->show();
    m_window->pipeline()->setVersion(Generation1);
    Device *device = m_window->currentDevice();
    device->setType(QStringLiteral("206"));
    device->setName(QStringLiteral("204571"));
    device->setImei(QStringLiteral("861536030196437"));
    m_window->pages()->show(PageSwitcher::Page::Settings);
    m_device->feed(settingsLine(30));
    m_device->pty.drain();
}

QLineEdit *TestJournalWiring::periodEdit() const
{
    return static_cast<LineEditor *>(page()->editor(QStringLiteral("206_13_1")))->lineEdit();
}

void TestJournalWiring::applyKeepsTheSettingsFirst_data()
{
    QTest::addColumn<QString>("journal"); // a name in the test's folder; empty: none kept
    QTest::addColumn<bool>("kept");

    QTest::newRow("journal") << "kept.sqlite" << true;
    QTest::newRow("no journal") << QString() << true;
    QTest::newRow("a folder for a journal") << "folder" << false;
}

// The question before a write says when the settings as read could not be kept, and writing is
// then the user's choice; a script's Apply writes nothing in that case.
void TestJournalWiring::applyKeepsTheSettingsFirst()
{
    QFETCH(QString, journal);
    QFETCH(bool, kept);
    QVERIFY(QDir().mkpath(m_dir.filePath("folder")));
    start(journal.isEmpty() ? QString() : m_dir.filePath(journal));
    QCOMPARE(page()->historyAction()->isVisible(), !journal.isEmpty());
    periodEdit()->setText(QStringLiteral("45"));

    page()->applyAction()->trigger();
    ChangesDialog *dialog = openDialog(m_window);
    QVERIFY(dialog);
    const QString summary = dialog->findChild<QLabel *>()->text();
    QCOMPARE(summary.endsWith(u"Write without that backup?"), !kept);
    press(dialog, kept ? QStringLiteral("Write") : QStringLiteral("Write anyway"));
    QVERIFY(m_device->pty.receiveLine().startsWith("470913*CONF*"));
    m_device->feed(">SR=1\r\n");

    periodEdit()->setText(QStringLiteral("60"));
    const ApplyResult scripted = page()->applySettings();
    QCOMPARE(scripted.sent, kept);
    if (!kept) {
        QCOMPARE(scripted.hint,
                 QStringLiteral("The journal %1 cannot be opened: the settings as read are not "
                                "kept, so nothing was written.")
                     .arg(m_dir.filePath(journal)));
        QVERIFY(m_device->pty.drain().isEmpty());
    }
}

void TestJournalWiring::historyComparesRestoresAndExports()
{
    start(m_dir.filePath("history.sqlite"));
    periodEdit()->setText(QStringLiteral("45"));
    QVERIFY(page()->applySettings().sent);
    QVERIFY(m_device->pty.receiveLine().startsWith("470913*CONF*"));
    m_device->feed(">SR=1\r\n");

    page()->historyAction()->trigger();
    auto *view = m_window->findChild<HistoryView *>();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->windowTitle(),
             QStringLiteral("History of terminal 204571 (IMEI 861536030196437, QV Trek)"));
    QTreeWidget *list = view->list();
    QCOMPARE(list->topLevelItemCount(), 2);
    // The answer is kept once the chunk that brought it is through; the open view follows.
    QTRY_VERIFY(
        list->topLevelItem(0)->text(3).startsWith(u"settings changed: 1; the terminal took them"));
    QTreeWidgetItem *write = list->topLevelItem(0);
    QCOMPARE(write->text(1), QStringLiteral("Settings written"));
    QCOMPARE(write->childCount(), 1);
    QCOMPARE(write->child(0)->text(0), QStringLiteral("Sending period in motion: 30 s → 45 s"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Settings read"));

    // What is kept from now on joins the open view.
    QVERIFY(page()->saveFile(m_dir.filePath("now.cfg")));
    QCOMPARE(list->topLevelItemCount(), 3);
    QTreeWidgetItem *saved = list->topLevelItem(0);
    QCOMPARE(saved->text(1), QStringLiteral("File saved"));
    list->setCurrentItem(saved);
    auto *compare = part<QPushButton>(view, "btnHistoryCompare");
    auto *restore = part<QPushButton>(view, "btnHistoryRestore");
    QVERIFY(!compare->isEnabled() && !restore->isEnabled()); // a file keeps no settings

    // A change of a write stands for the write, whose settings before it are compared.
    list->setCurrentItem(list->topLevelItem(1)->child(0));
    QVERIFY(compare->isEnabled());
    compare->click();
    ChangesDialog *dialog = openDialog(m_window);
    QVERIFY(dialog);
    QCOMPARE(dialogLines(dialog),
             (QList<QStringList>{{"Sending period in motion", "Data to transfer › Sending periods",
                                  "45 s", "30 s"}}));
    press(dialog, QStringLiteral("Close"));
    QTRY_VERIFY(!m_window->findChild<ChangesDialog *>());

    // Restored settings are changes on the page, written by nothing but Apply.
    restore->click();
    QCOMPARE(periodEdit()->text(), QStringLiteral("30"));
    QCOMPARE(m_window->statusStrip()->lastHint(),
             QStringLiteral("Changes taken from the journal: 1; only Apply writes them"));
    QTRY_VERIFY(
        static_cast<SettingEditor *>(page()->editor(QStringLiteral("206_13_1")))->showsChange());
    QCOMPARE(page()->unwrittenCount(), 1);
    QVERIFY(m_device->pty.drain().isEmpty());

    // The chosen settings export as a .cfg the page opens.
    const QString exported = m_dir.filePath("before.cfg");
    chooseNextFile(exported);
    part<QPushButton>(view, "btnHistoryExport")->click();
    QTRY_VERIFY(QFile::exists(exported));
    SettingsModel::FileError error = SettingsModel::FileError::None;
    const std::optional<QByteArray> image = SettingsModel::readConfig(exported, &error);
    QVERIFY(image);
    const SettingsModel &model = page()->model();
    QCOMPARE(model.imageValues(*image).value(model.rowOf(QStringLiteral("206_13_1"))).toString(),
             QStringLiteral("30"));

    // The view speaks the window's language, and filled anew it keeps the entry chosen.
    const qint64 chosen = view->chosenState();
    QVERIFY(chosen > 0);
    m_window->chooseLanguage(0);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Время"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Сохранён файл"));
    QCOMPARE(view->chosenState(), chosen);
}

QTEST_MAIN(TestJournalWiring)
#include "tst_journalwiring.moc"
