// The settings page on its own: a fake host stands in for the window, so the page is built,
// filled, checked and retranslated with no window, device line or pipeline behind it.
#include "core/Common.h"
#include "core/Process.h"
#include "link/Device.h"
#include "settings/SettingEditors.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsPage.h"
#include "support/FakePageHost.h"
#include "support/SettingRecords.h"
#include "ui/Theme.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace SettingsImage;
using namespace SettingRecords;

namespace {

// A type-206 terminal's settings block; setting 5 is its password.
const QList<Record> Reported = {text(1, QStringLiteral("трекер.example")),
                                number(2, KindUInt16, 20332), text(5, QStringLiteral("470913")),
                                number(13, KindUInt16, 30), number(20, KindUInt16, 60)};

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void blockFillsTheEditors();
    void typedErrorsReachTheErrorPanel_data();
    void typedErrorsReachTheErrorPanel();
    void languageSwitchRecaptions();

private:
    SettingEditor *editor(const QString &alias) const
    {
        return qobject_cast<SettingEditor *>(m_host->findElement(m_page, alias));
    }
    QLineEdit *edit(const QString &alias) const
    {
        return static_cast<LineEditor *>(editor(alias))->lineEdit();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_root;
    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<Device> m_device;
    SettingsPage *m_page = nullptr;
};

void TestSettingsPage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Process::initDataFolder(m_dir.filePath("data"));
}

void TestSettingsPage::init()
{
    m_root = std::make_unique<QWidget>();
    m_root->resize(1024, 700);
    m_host = std::make_unique<FakePageHost>(*m_root);
    m_device = std::make_unique<Device>(QStringLiteral("fake"));
    m_host->device = m_device.get();
    m_page = new SettingsPage(*m_host, *m_host, m_root.get());
    // As the window wires a device: its password, once read, goes into the page's password box.
    connect(m_device.get(), &Device::devicePasswordChanged, m_page, &SettingsPage::passwordEdited);
    m_page->resize(m_root->size());
    m_page->build(QStringLiteral("206"));
    m_page->applySettingsBlock(compose(Reported));
}

void TestSettingsPage::cleanup()
{
    m_page = nullptr;
    m_root.reset(); // the page and its editors go before their host
    m_host.reset();
    m_device.reset();
}

void TestSettingsPage::blockFillsTheEditors()
{
    QVERIFY(m_page->settingsReady());
    QCOMPARE(m_device->devicePassword(), QStringLiteral("470913"));
    QVERIFY(m_page->applyAction()->isEnabled());
    QCOMPARE(edit("206_1_1")->text(), QStringLiteral("трекер.example"));
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30"));
    // A setting the block did not hold is marked; a reported one is not.
    const auto labelColor = [this](const QString &alias) {
        return editor(alias)->captionLabel()->palette().color(QPalette::WindowText);
    };
    QCOMPARE(labelColor("206_16_0"), Theme::legible(Qt::red, Theme::current().panel));
    QCOMPARE(labelColor("206_13_1"), Theme::legible(QColor(ElementGreen), Theme::current().panel));
}

void TestSettingsPage::typedErrorsReachTheErrorPanel_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("panel"); // how the message ends; empty: no error
    QTest::newRow("below the minimum") << "206_13_1"
                                       << "4"
                                       << ": 5";
    QTest::newRow("above the maximum") << "206_20_1"
                                       << "181"
                                       << ": 180";
    QTest::newRow("within the range") << "206_13_1"
                                      << "5"
                                      << "";
}

void TestSettingsPage::typedErrorsReachTheErrorPanel()
{
    QFETCH(QString, alias);
    QFETCH(QString, typed);
    QFETCH(QString, panel);
    edit(alias)->setText(typed);
    QCOMPARE(m_page->applyAction()->isEnabled(), panel.isEmpty());
    QCOMPARE(editor(alias)->showsError(), !panel.isEmpty());
    if (panel.isEmpty()) {
        QVERIFY(m_host->errorPanel.isEmpty());
        return;
    }
    QVERIFY2(m_host->errorPanel.endsWith(panel), qPrintable(m_host->errorPanel));
    QVERIFY(m_host->errorPanel.contains(editor(alias)->caption()));
    // Mending the value clears the panel and gives Apply back.
    edit(alias)->setText(QStringLiteral("30"));
    QVERIFY(m_host->errorPanel.isEmpty());
    QVERIFY(m_page->applyAction()->isEnabled());
}

void TestSettingsPage::languageSwitchRecaptions()
{
    SettingEditor *port = editor("206_13_1");
    const QString english = port->caption();
    const QString englishTab = m_page->tabs().first()->caption();
    m_host->context().setLanguage(0);
    QVERIFY(port->caption() != english);
    QVERIFY(m_page->tabs().first()->caption() != englishTab);
    QCOMPARE(edit("206_13_1")->text(), QStringLiteral("30")); // the value stays
    m_host->context().setLanguage(1);
    QCOMPARE(port->caption(), english);
    QCOMPARE(m_page->tabs().first()->caption(), englishTab);
}

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
