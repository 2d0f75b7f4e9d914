// quorvel --compare-cfg A B --type N: the differences of two .cfg files as a table or JSON, and
// the exit status a script tests, with no display at all.
#include "settings/SettingsImage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace SettingsImage;

// Runs the real program as a child process. The input files are written once into a temporary
// folder, the rows name them relative to it, and each run is judged by its exit status and its two
// output streams.
class TestCompareCfg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void compare_data();
    void compare();
    void json();

private:
    // Returns the exit status, or -1 if the program did not end normally in time; `output` and
    // `error` are then left as they were.
    int run(const QStringList &arguments, QString *output, QString *error);
    QString write(const QString &name, const QByteArray &text);
    // Holds the input files and the program's data folder, and is removed together with the test
    // object.
    QTemporaryDir m_dir;
};

QString TestCompareCfg::write(const QString &name, const QByteArray &text)
{
    // The file closes when this object goes out of scope, so its bytes are on disk before the
    // program is started.
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return file.fileName();
}

void TestCompareCfg::initTestCase()
{
    // Builds an image with two settings, a text in 1 and a 16-bit number in 13, and encodes it as
    // Base64. Both values must fit their kinds, since the results of encodeValue are dereferenced
    // unchecked.
    const auto settings = [](qint64 period, const QString &host) {
        return compose({{1, *encodeValue(KindText, Variant(host))},
                        {13, *encodeValue(KindUInt16, Variant(period))}})
            .toBase64();
    };
    write("a.cfg", settings(30, "host.example"));
    // Differs from a.cfg only by the line end, so equality must be judged on the settings and not
    // on the bytes of the files.
    write("same.cfg", settings(30, "host.example") + "\r\n");
    write("b.cfg", settings(45, "host.example"));
    write("damaged.cfg", "this is no settings file");
    // A server address that would rewrite the terminal's line if printed as it is.
    write("evil.cfg", settings(30, QStringLiteral("evil.example\x1b[2K\r")));
    // Nothing ever writes to this pipe, so a plain blocking open for reading would wait for ever.
    mkfifo(qPrintable(m_dir.filePath("pipe.cfg")), 0600);
}

// The exit status is 0 for equal files, 1 for differences and 2 for a comparison that could not be
// made.
void TestCompareCfg::compare_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // a line the output holds
    QTest::addColumn<QString>("error");  // a text standard error holds

    QTest::newRow("equal") << QStringList{"a.cfg", "same.cfg", "--type", "206", "--lang", "en"} << 0
                           << "The files hold the same settings."
                           << "";
    // A table line holds the setting number, its caption and the two values with their unit.
    QTest::newRow("different, table")
        << QStringList{"a.cfg", "b.cfg", "--type", "206", "--lang", "en"} << 1
        << "13  Sending period in motion  30 s   45 s"
        << "";
    // Without --lang the captions and units come out in Russian.
    QTest::newRow("different, Russian") << QStringList{"a.cfg", "b.cfg", "--type", "206"} << 1
                                        << "13  Период отправки в движении  30 с   45 с"
                                        << "";
    QTest::newRow("damaged file") << QStringList{"a.cfg", "damaged.cfg", "--type", "206"} << 2 << ""
                                  << "damaged.cfg: holds no settings image";
    QTest::newRow("missing file") << QStringList{"missing.cfg", "a.cfg", "--type", "206"} << 2 << ""
                                  << "missing.cfg: cannot be read";
    QTest::newRow("unknown type") << QStringList{"a.cfg", "b.cfg", "--type", "4"} << 2 << ""
                                  << "no settings description for device type 4";
    QTest::newRow("no type") << QStringList{"a.cfg", "b.cfg"} << 2 << ""
                             << "--compare-cfg takes two files and --type";
    // The escape character must appear as the four visible characters \x1b and the carriage return
    // as \r, so the terminal never acts on them.
    QTest::newRow("control characters printed as escapes")
        << QStringList{"a.cfg", "evil.cfg", "--type", "206", "--lang", "en"} << 1
        << "1  Server address (IP or name)  host.example  evil.example\\x1b[2K\\r"
        << "";
    // Neither a pipe nor a device is read: the comparison ends at once.
    QTest::newRow("a pipe") << QStringList{"a.cfg", "pipe.cfg", "--type", "206"} << 2 << ""
                            << "pipe.cfg: cannot be read";
    // /dev/zero never reports an end, so reading it to the end would not finish.
    QTest::newRow("an endless device")
        << QStringList{"a.cfg", "/dev/zero", "--type", "206"} << 2 << ""
        << "/dev/zero: cannot be read";
}

// Runs quorvel with `arguments` in the test's folder, without a display; its exit status.
int TestCompareCfg::run(const QStringList &arguments, QString *output, QString *error)
{
    QProcess program;
    program.setWorkingDirectory(m_dir.path());
    // The child gets the test's environment minus the variables that point to a display or choose
    // a platform plugin, so it has to manage without them on a desktop machine too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(display));
    program.setProcessEnvironment(environment);
    // A data folder inside the temporary one keeps the run apart from the user's own data.
    program.start(QStringLiteral(QUORVEL_PATH),
                  QStringList{"--data-dir", m_dir.filePath("data"), "--compare-cfg"} + arguments);
    // A program that hangs is given ten seconds. The -1 matches none of the expected statuses, so
    // a hang or a crash fails the row.
    if (!program.waitForFinished(10000) || program.exitStatus() != QProcess::NormalExit)
        return -1;
    *output = QString::fromUtf8(program.readAllStandardOutput());
    *error = QString::fromUtf8(program.readAllStandardError());
    return program.exitCode();
}

void TestCompareCfg::compare()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QString printed;
    QString complaint;
    QCOMPARE(run(arguments, &printed, &complaint), status);
    // The expected text must be a whole line, so the column spacing is checked as well.
    if (!output.isEmpty())
        QVERIFY2(printed.split(u'\n').contains(output), qPrintable(printed));
    // Every text contains the empty one, so rows without an expected error leave standard error
    // unchecked.
    QVERIFY2(complaint.contains(error), qPrintable(complaint));
    // A failed comparison prints no table.
    if (status == 2)
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
}

void TestCompareCfg::json()
{
    QString printed;
    QString complaint;
    QCOMPARE(
        run({"a.cfg", "b.cfg", "--type", "206", "--lang", "en", "--json"}, &printed, &complaint),
        1);
    const QJsonObject document = QJsonDocument::fromJson(printed.toUtf8()).object();
    // The fallback is true, so a document without this member, or output that is no JSON at all,
    // fails here and does not pass as different.
    QCOMPARE(document.value("equal").toBool(true), false);
    const QJsonArray differences = document.value("differences").toArray();
    QCOMPARE(differences.size(), 1);
    const QJsonObject period = differences.first().toObject();
    QCOMPARE(period.value("number").toInt(), 13);
    QCOMPARE(period.value("alias").toString(), QStringLiteral("206_13_1"));
    QCOMPARE(period.value("caption").toString(), QStringLiteral("Sending period in motion"));
    QCOMPARE(period.value("first").toString(), QStringLiteral("30 s"));
    QCOMPARE(period.value("second").toString(), QStringLiteral("45 s"));
    // The plain number comes next to the formatted text, so a script need not take "45 s" apart.
    QCOMPARE(period.value("secondValue").toInt(), 45);
}

QTEST_GUILESS_MAIN(TestCompareCfg)
#include "tst_comparecfg.moc"
