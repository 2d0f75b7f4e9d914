/*
 * Drives a ConsoleTerminal with text lines and compares the messages it sends back, from the
 * announcement and the password check to settings transfer and restart. Each test builds its own
 * Fixture, so it starts with the built-in settings and a locked console. say() feeds a line and
 * returns what was sent during that call; tests that need to get past the password call unlock()
 * first. The functions ending in _data fill a table, and the test of the same name runs once for
 * each of its rows.
 */
#include "profiles/ConsoleTerminal.h"
#include "settings/SettingsImage.h"
#include "store/DefaultSettings.h"
#include "TerminalProbe.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct Fixture
{
    Fixture()
        : terminal(settings, faults)
        , probe(terminal)
    {
    }

    // Feeds the line in pieces of four bytes, so the terminal has to gather a line over several
    // receive() calls: a six-digit password with its line end arrives as two pieces. Only messages
    // sent before the last piece returns are in the result.
    QList<QByteArray> say(const QByteArray &line)
    {
        // Drops what earlier steps left in the probe, so the result belongs to this line alone.
        probe.take();
        feedInPieces(terminal, line + "\r\n", 4);
        return probe.take();
    }

    // Sends the password of the built-in settings, so it works only while the store still holds
    // that password. The answer is not checked here; password() does that.
    void unlock() { say("470913"); }

    // The terminal is constructed from settings and faults, and the probe from the terminal.
    // Members are built in the order of declaration, so these four must keep it.
    SettingsStore settings{DefaultSettings::builtIn()};
    Faults faults;
    ConsoleTerminal terminal;
    TerminalProbe probe;
};

// Follows the answer of an executed command as a message of its own, after failed and unknown
// commands too. Answers to a password line come without it.
const QByteArray RepeatHint = "[Press ENTER to execute the previous command again]\r\n";

// The banner, then the identity as generation-1 records.
void verifyAnnouncement(const QList<QByteArray> &lines)
{
    // Comes first because the checks below index up to lines[2]. A failed check leaves only this
    // helper, not the test that called it.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("Quorvel console"));
    const QRegularExpression deviceNumber(u"^>DN=\\d{4,}\r\n$"_qs);
    const QRegularExpression imei(u"^>MN=\\d{15}\r\n$"_qs);
    QVERIFY2(deviceNumber.match(QString::fromLatin1(lines[1])).hasMatch(), lines[1].constData());
    QVERIFY2(imei.match(QString::fromLatin1(lines[2])).hasMatch(), lines[2].constData());
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void announcesIdentity();
    void password_data();
    void password();
    void settingsWrite_data();
    void settingsWrite();
    void settingsRead();
    void serviceCommands_data();
    void serviceCommands();
    void enterRepeatsPreviousCommand();
    void restartLocksAgain();
};

void TestConsole::announcesIdentity()
{
    // No line is fed here: start() alone has to produce the three messages.
    Fixture fixture;
    fixture.terminal.start();
    verifyAnnouncement(fixture.probe.take());
}

// The last row puts four bytes without a line end before the password, so both belong to one line.
// say() then delivers the four bytes as the first piece and the password with its line end as the
// next two.
void TestConsole::password_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("command before password")
        << QByteArray("settings get") << QByteArray("DEVICE PASSWORD ERROR\r\n") << false;
    QTest::newRow("wrong password")
        << QByteArray("470914") << QByteArray("DEVICE PASSWORD ERROR\r\n") << false;
    QTest::newRow("right password")
        << QByteArray("470913") << QByteArray("DEVICE PASSWORD OK\r\n") << true;
    // The configurator's binary probe for a silent port may arrive just before the password.
    QTest::newRow("after the hub probe") << QByteArray::fromHex("3110B0AB") + "470913"
                                         << QByteArray("DEVICE PASSWORD OK\r\n") << true;
}

void TestConsole::password()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, answer);
    QFETCH(bool, unlocked);
    Fixture fixture;
    // Comparing the whole list also proves that exactly one message comes back.
    QCOMPARE(fixture.say(line), QList<QByteArray>{answer});
    QCOMPARE(fixture.terminal.isUnlocked(), unlocked);
}

void TestConsole::settingsWrite_data()
{
    // Record 5 holds the password and 40 is not among the built-in settings, so both show whether
    // a write took effect.
    const QByteArray image =
        SettingsImage::compose({{5, "123456"}, {40, QByteArray::fromHex("0102")}});
    const QByteArray ok = "Settings write OK EXTFLASH\r\n";
    const QByteArray error = "Settings write Error EXTFLASH\r\n";
    QTest::addColumn<QByteArray>("base64");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("valid image") << image.toBase64() << false << ok;
    QTest::newRow("strict, known settings") << image.toBase64() << true << ok;
    // Records 5 and 40 are the same as in the valid image; setting 200 alone makes the store
    // refuse it.
    QTest::newRow("strict, unknown setting")
        << SettingsImage::compose({{5, "123456"}, {40, QByteArray::fromHex("0102")}, {200, "x"}})
               .toBase64()
        << true << error;
    QTest::newRow("broken check")
        << SettingsImage::compose({{40, "x"}}).replace(2, 1, "\0").toBase64() << false << error;
    QTest::newRow("not Base64") << QByteArray("%%%") << false << error;
}

void TestConsole::settingsWrite()
{
    QFETCH(QByteArray, base64);
    QFETCH(bool, strict);
    QFETCH(QByteArray, answer);
    Fixture fixture;
    if (strict)
        fixture.settings.acceptOnly(DefaultSettings::layoutForType(1));
    // The spy must exist before the write, or it would miss the signal.
    QSignalSpy stored(&fixture.terminal, &Terminal::settingsStored);
    fixture.unlock();
    QCOMPARE(fixture.say("settings set " + base64), (QList<QByteArray>{answer, RepeatHint}));
    const bool written = answer.contains("OK");
    // Both sides are compared as bools, so a refused image must leave setting 40 unset. With the
    // password check below, this shows that a write is all or nothing: one bad record keeps the
    // good ones out too.
    QCOMPARE(fixture.settings.value(40) == QByteArray::fromHex("0102"), written);
    QCOMPARE(fixture.settings.password(), written ? QByteArray("123456") : QByteArray("470913"));
    QCOMPARE(stored.size(), written ? 1 : 0);
    if (written)
        QCOMPARE(stored[0][0].toByteArray(), fixture.settings.image());
}

void TestConsole::settingsRead()
{
    Fixture fixture;
    fixture.unlock();
    // Adds one setting to the built-in ones, hence the "+ 1" in the record count below.
    fixture.say("settings set " + SettingsImage::compose({{40, "abc"}}).toBase64());
    const QList<QByteArray> answer = fixture.say("settings get");
    QCOMPARE(answer.size(), 2);
    QCOMPARE(answer[1], RepeatHint);
    // The generation-1 SF record: Base64 between the quotes.
    QVERIFY2(answer[0].startsWith(">SF=\"") && answer[0].endsWith("\"\r\n"), answer[0].constData());
    // Five characters go at the front, >SF=", and three at the end, the closing quote with CR and
    // LF.
    const QByteArray image = QByteArray::fromBase64(answer[0].mid(5).chopped(3));
    QVERIFY(SettingsImage::headerIsValid(image));
    const QList<SettingsImage::Record> records = SettingsImage::parse(image);
    QCOMPARE(records.size(), DefaultSettings::builtIn().size() + 1);
    for (const SettingsImage::Record &record : records)
        QCOMPARE(record.data, fixture.settings.value(record.number));
    QCOMPARE(fixture.settings.value(40), QByteArray("abc"));
}

void TestConsole::serviceCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    for (const char *command : {"upgrade extflash", "webconf getfw", "webconf getconf",
                                "storage clear", "sendpacket", "no such command"})
        QTest::newRow(command) << QByteArray(command);
}

void TestConsole::serviceCommands()
{
    QFETCH(QByteArray, command);
    Fixture fixture;
    fixture.unlock();
    const QList<QByteArray> answer = fixture.say(command);
    QCOMPARE(answer.size(), 2);
    // The wording is left open: there must be some text before the line end, and just one line
    // end.
    QVERIFY(answer[0].size() > 2 && answer[0].endsWith("\r\n") && answer[0].count("\r\n") == 1);
    QCOMPARE(answer[1], RepeatHint);
}

// An empty line runs the last command again, so its answer and the hint must both come back
// unchanged.
void TestConsole::enterRepeatsPreviousCommand()
{
    Fixture fixture;
    fixture.unlock();
    const QList<QByteArray> first = fixture.say("storage clear");
    QCOMPARE(fixture.say(""), first);
}

void TestConsole::restartLocksAgain()
{
    Fixture fixture;
    fixture.unlock();
    QCOMPARE(fixture.say("restart").size(), 1);
    // While the terminal restarts, even the right password gets no answer. It must not be kept for
    // later either, as the last check finds the console locked.
    QVERIFY(fixture.say("470913").isEmpty());
    fixture.terminal.tick();
    fixture.terminal.tick();
    verifyAnnouncement(fixture.probe.take()); // the new start, still locked
    QCOMPARE(fixture.say("settings get"), QList<QByteArray>{"DEVICE PASSWORD ERROR\r\n"});
}

// TestConsole has Q_OBJECT and is declared in a .cpp, so the moc output must be included below for
// its meta object to be built.
QTEST_GUILESS_MAIN(TestConsole)
#include "tst_devsim_console.moc"
