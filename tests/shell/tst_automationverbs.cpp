// The --do verbs: one table says what each takes and does; the help and the README come from
// it, and a step is checked against it before anything runs.
#include "shell/Automation.h"

#include <QFile>
#include <QtTest>

// Holds the verb table against its two readers: people, through the README and the usage list, and
// the parser that takes a step apart. No step is run here, so neither a window nor a device is
// needed.
class TestAutomationVerbs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readmeListsEveryVerb();
    void stepsAreChecked_data();
    void stepsAreChecked();
};

void TestAutomationVerbs::readmeListsEveryVerb()
{
    QFile readme(QStringLiteral(QUORVEL_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Has to match the README character for character, line ends included, because the generated
    // rows are expected right behind it.
    const QString header =
        QStringLiteral("| Action | What it does, and when it is done |\n|---|---|\n");
    const qsizetype table = text.indexOf(header);
    QVERIFY(table >= 0);
    const QString rows = Automation::markdownRows();
    if (text.mid(table + header.size(), rows.size()) != rows) {
        // The rows to paste, in the test's working folder.
        QFile expected(QStringLiteral("do-verbs.md"));
        // Opening for writing empties a file left by an earlier run. QFAIL then returns from the
        // test, which closes the file and so puts the rows on disk.
        QVERIFY(expected.open(QIODevice::WriteOnly) && expected.write(rows.toUtf8()) > 0);
        QFAIL("the README's table of --do actions differs from the verbs: see do-verbs.md");
    }
    for (const AutomationVerb &verb : Automation::verbs()) {
        // A verb in the table must have something to run, and its usage must appear in the usage
        // list.
        QVERIFY(verb.run);
        QVERIFY2(Automation::usageList().contains(verb.usage()), qPrintable(verb.name));
    }
}

void TestAutomationVerbs::stepsAreChecked_data()
{
    // The error column is the complete message, so rewording one in the parser means changing it
    // here as well.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("error"); // empty: taken
    QTest::newRow("a verb alone") << "apply"
                                  << "";
    QTest::newRow("a verb and its value") << "set:206_13_1=45"
                                          << "";
    // Taken without ':' and value, unlike open-cfg below: for this verb leaving the value out
    // means an empty password.
    QTest::newRow("an empty password") << "password"
                                       << "";
    QTest::newRow("a wait") << "sleep:0.5"
                            << "";
    QTest::newRow("unknown") << "reboot"
                             << "unknown --do action 'reboot'";
    QTest::newRow("value missing") << "open-cfg"
                                   << "--do open-cfg needs ':' and a value";
    QTest::newRow("value not taken") << "apply:now"
                                     << "--do apply takes no value";
    // The value is there but has no '=', so the verb's own check refuses it, not the check for a
    // missing value.
    QTest::newRow("no assignment") << "set:206_13_1"
                                   << "--do set: '206_13_1' is not a value it takes";
    QTest::newRow("a language") << "lang:de"
                                << "--do lang: 'de' is not a value it takes";
    QTest::newRow("a page") << "page:plot"
                            << "--do page: 'plot' is not a value it takes";
    QTest::newRow("a journal state") << "restore:0"
                                     << "--do restore: '0' is not a value it takes";
    QTest::newRow("an endless wait") << "sleep:inf"
                                     << "--do sleep: 'inf' is not a value it takes";
}

void TestAutomationVerbs::stepsAreChecked()
{
    QFETCH(QString, step);
    QFETCH(QString, error);
    QString said;
    const std::optional<AutomationStep> parsed = AutomationStep::parse(step, &said);
    // A step is either parsed or explained, never both: on success the message must still be
    // empty, on failure no step comes back.
    QCOMPARE(parsed.has_value(), error.isEmpty());
    QCOMPARE(said, error);
}

QTEST_GUILESS_MAIN(TestAutomationVerbs)
#include "tst_automationverbs.moc"
