// The udev rule the package installs, read the way udev reads it and held against the program's
// own recognition of devices. QUORVEL_UDEV_RULES names another rule file to check (an installed
// one) instead of the one the build made.
#include "link/PortDiscovery.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

Q_DECLARE_METATYPE(UsbIdentity)
Q_DECLARE_METATYPE(UsbTtyProperties)

namespace {

struct Key
{
    QString name;      // SUBSYSTEM, ATTRS{idVendor}, ...
    QString operation; // ==, +=, =, ...
    QString value;
};

struct Rule
{
    int line = 0;
    QList<Key> keys;

    // The value the rule requires of a key; empty when it does not look at that key.
    QString matched(const QString &name) const
    {
        const auto key = std::ranges::find_if(
            keys, [&name](const Key &key) { return key.name == name && key.operation == u"=="; });
        return key == keys.end() ? QString() : key->value;
    }
};

QString rulesPath()
{
    return qEnvironmentVariable("QUORVEL_UDEV_RULES", QStringLiteral(UDEV_RULES_PATH));
}

// udev's grammar of a rule: KEY or KEY{attribute}, an operator and a double-quoted value, the
// keys apart by commas. Comments and empty lines are no rules.
QList<Rule> readRules(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    static const QRegularExpression keyPattern(QStringLiteral(
        "\\G\\s*([A-Z_]+(?:\\{[^}]+\\})?)\\s*(==|!=|\\+=|-=|:=|=)\\s*\"([^\"]*)\"\\s*(?:,|$)"));
    QList<Rule> rules;
    int number = 0;
    for (const QString &text : QString::fromUtf8(file.readAll()).split(u'\n')) {
        ++number;
        if (text.trimmed().isEmpty() || text.trimmed().startsWith(u'#'))
            continue;
        Rule rule{number, {}};
        for (qsizetype position = 0; position < text.size();) {
            const QRegularExpressionMatch match = keyPattern.match(text, position);
            if (!match.hasMatch()) {
                *error = QStringLiteral("line %1 is no udev rule from column %2: %3")
                             .arg(number)
                             .arg(position + 1)
                             .arg(text);
                return {};
            }
            rule.keys.append({match.captured(1), match.captured(2), match.captured(3)});
            position = match.capturedEnd();
        }
        rules.append(rule);
    }
    return rules;
}

} // namespace

class TestUdevRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keysAsUdevTakesThem();
    void everyIdentityHasItsRule_data();
    void everyIdentityHasItsRule();
    void everyRuleMatchesOnlyRecognisedPorts_data();
    void everyRuleMatchesOnlyRecognisedPorts();

private:
    QList<Rule> m_rules;
};

void TestUdevRules::initTestCase()
{
    // uaccess works only when the tag is set before 73-seat-late.rules acts on it.
    QVERIFY2(QFileInfo(rulesPath()).fileName() < QStringLiteral("73-seat-late.rules"),
             qPrintable(rulesPath()));
    QString error;
    m_rules = readRules(rulesPath(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!m_rules.isEmpty());
}

void TestUdevRules::keysAsUdevTakesThem()
{
    // Matches on the tty and on what sysfs and usb_id report, hex in sysfs' lower case; then
    // the uaccess tag added (an "=" would drop the tags of other rules) and ModemManager told
    // to keep off (an "==" would only test for it).
    const QHash<QString, QString> matchFormats = {
        {QStringLiteral("SUBSYSTEM"), QStringLiteral("tty")},
        {QStringLiteral("ATTRS{idVendor}"), QStringLiteral("[0-9a-f]{4}")},
        {QStringLiteral("ATTRS{idProduct}"), QStringLiteral("[0-9a-f]{4}")},
        {QStringLiteral("ATTRS{bcdDevice}"), QStringLiteral("[0-9a-f]{4}")},
        {QStringLiteral("ENV{ID_USB_INTERFACE_NUM}"), QStringLiteral("[0-9a-f]{2}")}};
    const QStringList actions = {QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=1"),
                                 QStringLiteral("TAG+=uaccess")};
    for (const Rule &rule : std::as_const(m_rules)) {
        QStringList taken;
        for (const Key &key : rule.keys) {
            const QString text = key.name + key.operation + key.value;
            if (key.operation != u"==") {
                taken << text;
                continue;
            }
            QVERIFY2(matchFormats.contains(key.name),
                     qPrintable(QStringLiteral("line %1: %2").arg(rule.line).arg(text)));
            const QRegularExpression format(
                QRegularExpression::anchoredPattern(matchFormats[key.name]));
            QVERIFY2(format.match(key.value).hasMatch(),
                     qPrintable(QStringLiteral("line %1: %2").arg(rule.line).arg(text)));
        }
        for (const QString &required :
             {QStringLiteral("SUBSYSTEM"), QStringLiteral("ATTRS{idVendor}"),
              QStringLiteral("ATTRS{idProduct}")}) {
            QVERIFY2(!rule.matched(required).isEmpty(),
                     qPrintable(QStringLiteral("line %1 lacks %2").arg(rule.line).arg(required)));
        }
        taken.sort();
        QCOMPARE(taken, actions);
    }
}

void TestUdevRules::everyIdentityHasItsRule_data()
{
    QTest::addColumn<UsbIdentity>("identity");
    for (const UsbIdentity &identity : supportedUsbIdentities())
        QTest::newRow(qPrintable(identity.hardwareIdPart())) << identity;
}

void TestUdevRules::everyIdentityHasItsRule()
{
    // Exactly as narrow as the identity: no revision or interface the identity leaves open.
    QFETCH(UsbIdentity, identity);
    const bool found = std::ranges::any_of(m_rules, [&identity](const Rule &rule) {
        const auto narrowsTo = [&rule](const QString &key, const QString &value) {
            return rule.matched(key) == value.toLower();
        };
        return narrowsTo(QStringLiteral("ATTRS{idVendor}"), identity.vendorId) &&
               narrowsTo(QStringLiteral("ATTRS{idProduct}"), identity.productId) &&
               narrowsTo(QStringLiteral("ATTRS{bcdDevice}"), identity.revision) &&
               narrowsTo(QStringLiteral("ENV{ID_USB_INTERFACE_NUM}"), identity.interfaceNumber);
    });
    QVERIFY2(found, qPrintable(QStringLiteral("no rule for ") + identity.hardwareIdPart()));
}

void TestUdevRules::everyRuleMatchesOnlyRecognisedPorts_data()
{
    // The ports each rule gives the user, as udev describes them to the program: where the rule
    // names no revision or interface, any will do, on a plain or on a composite device.
    QTest::addColumn<UsbTtyProperties>("usb");
    using Interface = std::pair<QString, int>; // bInterfaceNumber, bNumInterfaces
    for (const Rule &rule : std::as_const(m_rules)) {
        const QString revision = rule.matched(QStringLiteral("ATTRS{bcdDevice}"));
        const QString interfaceNumber = rule.matched(QStringLiteral("ENV{ID_USB_INTERFACE_NUM}"));
        const QList<Interface> interfaces =
            interfaceNumber.isEmpty()
                ? QList<Interface>{{QStringLiteral("00"), 1}, {QStringLiteral("02"), 4}}
                : QList<Interface>{{interfaceNumber, 6}};
        for (const auto &[number, count] : interfaces) {
            QTest::addRow("line %d, interface %s of %d", rule.line, qPrintable(number), count)
                << UsbTtyProperties{QStringLiteral("/dev/ttyACM0"),
                                    rule.matched(QStringLiteral("ATTRS{idVendor}")),
                                    rule.matched(QStringLiteral("ATTRS{idProduct}")),
                                    revision.isEmpty() ? QStringLiteral("0a01") : revision,
                                    number,
                                    count,
                                    QString()};
        }
    }
}

void TestUdevRules::everyRuleMatchesOnlyRecognisedPorts()
{
    QFETCH(UsbTtyProperties, usb);
    const QString hardwareId = describeUsbTty(usb).hardwareId;
    QVERIFY2(isSupportedHardwareId(hardwareId), qPrintable(hardwareId));
}

QTEST_GUILESS_MAIN(TestUdevRules)
#include "tst_udevrules.moc"
