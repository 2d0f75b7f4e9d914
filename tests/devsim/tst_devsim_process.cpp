/*
 * Runs the simulator as a real child process and talks to it over a terminal device, as a client
 * program would. Devsim starts the process, reads the path from its first output line and stops it
 * again; Client opens that path, writes requests and collects the answers in a buffer. The helpers
 * below them take lines, settings images and frames apart. Tests consume the buffer as they go, so
 * the order of reads matters: taking a line also drops all that came before it. Many tests run
 * twice, once with whole writes and once with both directions split into small pieces.
 */
#include "core/Common.h"
#include "settings/SettingsImage.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The simulator as a separate process; the first line it prints is the path to connect to.
class Devsim
{
public:
    // A failed check returns from the test at once, and this still ends the process.
    ~Devsim() { stop(); }

    bool start(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(DEVSIM_PATH));
        m_process.setArguments(arguments);
        // Error output goes straight to the test's own, which leaves standard output for the path
        // line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(5000);
        // Data may arrive before the line is complete, so the wait repeats. It also ends when the
        // process exits, which lets a refused start return early instead of using up the five
        // seconds.
        while (!m_process.canReadLine() && !deadline.hasExpired() &&
               m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        clientPath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !clientPath.isEmpty();
    }

    // Closing stdin is how a parent tells the simulator to stop.
    bool stop()
    {
        // A process that has already ended counts as stopped, so the destructor may call this
        // again after a test did.
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(5000))
            return true;
        // Reached when closing stdin did not end the process in time. The result false tells the
        // caller that it had to be killed.
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }

    QProcess &process() { return m_process; }
    QString clientPath;

private:
    QProcess m_process;
};

// A plain client on the serial line: open, raw mode, read and write, as any program would.
class Client
{
public:
    ~Client()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    bool open(const QString &path)
    {
        // O_NOCTTY keeps the device from becoming the controlling terminal of the test, and
        // O_NONBLOCK keeps a read from hanging when no data is there.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios settings{};
        if (m_fd < 0 || tcgetattr(m_fd, &settings) != 0)
            return false;
        // Without raw mode the terminal driver could echo received bytes back to the simulator and
        // translate CR and LF, which would damage binary frames.
        cfmakeraw(&settings);
        cfsetspeed(&settings, B115200);
        return tcsetattr(m_fd, TCSANOW, &settings) == 0;
    }

    // Writes in pieces of pieceSize bytes with short pauses, like a line that splits.
    void write(const QByteArray &bytes, int pieceSize = 0)
    {
        // With no piece size, one step covers everything. Empty input gives a step of 0, but then
        // the loop does not run at all.
        const qsizetype step = pieceSize > 0 ? pieceSize : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            const QByteArray piece = bytes.mid(at, step);
            // On failure this records the error and leaves this function only; the calling test
            // goes on to its next check.
            QCOMPARE(::write(m_fd, piece.constData(), piece.size()), piece.size());
            if (pieceSize > 0)
                QTest::qSleep(2);
        }
    }

    // Reads until done(buffer) holds or the time is up; chunks keeps the size of each read.
    bool readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        // The condition is tried before any read, so data already in the buffer can satisfy it
        // without waiting.
        while (!done(buffer)) {
            if (deadline.hasExpired())
                return false;
            pollfd ready{m_fd, POLLIN, 0};
            // The wait is at least 1 ms even when the deadline has just passed. A timeout or an
            // interrupted call leads back to the checks at the top of the loop.
            if (poll(&ready, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            char bytes[4096];
            const ssize_t count = read(m_fd, bytes, sizeof bytes);
            // A read that brings nothing is ignored, and the deadline decides when to give up.
            if (count > 0) {
                buffer.append(bytes, count);
                chunks.append(int(count));
            }
        }
        return true;
    }

    // The first complete line of the buffer that starts with prefix; it and all before it
    // are taken out of the buffer.
    QByteArray takeLine(const QByteArray &prefix, int timeoutMs = 5000)
    {
        qsizetype start = 0;
        qsizetype end = -1;
        const auto found = [&](const QByteArray &bytes) {
            // Steps from line to line and leaves start and end on the match for the code below.
            // With ">DN=1\r\n>TW=5\r\n" and the prefix ">TW=", start becomes 7 and end 12.
            for (start = 0; (end = bytes.indexOf("\r\n", start)) >= 0; start = end + 2) {
                if (QByteArrayView(bytes).sliced(start).startsWith(prefix))
                    return true;
            }
            return false;
        };
        if (!readUntil(found, timeoutMs))
            return QByteArray();
        // The line is returned with its CR LF. In that example it is 7 bytes long, and 14 bytes
        // leave the buffer.
        const QByteArray line = buffer.mid(start, end + 2 - start);
        buffer.remove(0, end + 2);
        return line;
    }

    QByteArray buffer;
    // Clearing the buffer does not clear this list, so tests look at its last entry.
    QList<int> chunks;

private:
    int m_fd = -1;
};

QList<QByteArray> completeLines(const QByteArray &bytes)
{
    // Splitting at LF leaves the CR on each line, which is why comparisons with these lines end in
    // \r. The last part is either an unfinished line or the empty rest after a final LF.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // not complete yet
    return lines;
}

QByteArray keyOf(const QByteArray &line)
{
    // For ">GS=9;0" the '=' is at 3, so two characters from position 1 give "GS".
    return line.mid(1, line.indexOf('=') - 1);
}

QByteArray valueOf(const QByteArray &line)
{
    // Expects a line as takeLine returns it: the two characters cut from the end are CR LF.
    // ">RW1=0;0;4096;16\r\n" gives "0;0;4096;16".
    return line.mid(line.indexOf('=') + 1).chopped(2);
}

// The settings image of an SF line, read the way the configurator reads it: the value
// without its first and last three characters (the last two being CR LF) is Base64.
QByteArray settingsImageOf(const QByteArray &sfLine)
{
    // The first '=' is the one after the key. Base64 padding can put more of them at the end.
    return QByteArray::fromBase64(sfLine.mid(sfLine.indexOf('=') + 1).mid(1).chopped(3));
}

// A missing setting and one with an empty value both give an empty array.
QByteArray settingValue(const QByteArray &image, quint8 number)
{
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        if (record.number == number)
            return record.data;
    }
    return QByteArray();
}

QByteArray firmwareFrame(const QByteArray &image, quint32 offset)
{
    // For a 2500-byte image, offset 2048 gives the last 452 bytes. Offset 2500 gives an empty
    // piece, and the frame is then just 4 bytes of header and 2 of check.
    const QByteArray piece = image.mid(offset, 1024);
    QByteArray frame(4, '\0');
    qToLittleEndian(quint16(piece.size()), frame.data());
    frame += piece;
    // The check covers header and data and is appended low byte first.
    const quint16 check = crc16(frame.constData(), frame.size());
    return frame + char(check & 0xFF) + char(check >> 8);
}

QByteArray hubRequest(const char *hex)
{
    return appendCrc8(QByteArray::fromHex(hex));
}

void addLineRows()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("whole") << QStringList{} << 0;
    // Here the simulator splits its output with a limit of 6, and the client writes 3 bytes at a
    // time, so neither side may count on whole messages.
    QTest::newRow("split") << QStringList{u"--split"_qs, u"6"_qs} << 3;
}

// The test waits until it has seen as many distinct keys as this list has entries, then looks up
// each by name. A repeated entry would raise that count without adding a key to find.
const QByteArrayList Generation1Keys{
    "DN",  "DI",  "MN",  "GK",  "GS",      "PB",   "ML",  "MO",  "MS",  "SID0", "SID1", "SMS",
    "APN", "DS",  "DS2", "DF",  "TW",      "SYS",  "TM",  "MD0", "MD1", "MD2",  "MD3",  "MD4",
    "RW",  "RW1", "RW2", "RW3", "RW4",     "FS1",  "FS2", "FS3", "FS4", "ID0",  "ID1",  "ID2",
    "ID3", "IA4", "IF5", "O10", "O11",     "O12",  "O13", "CA",  "CB",  "CC",   "CD",   "CE",
    "CF",  "CG",  "CH",  "CI",  "CJ",      "CK",   "CL",  "CM",  "CN",  "CO",   "CP",   "CQ",
    "CR",  "CS",  "CU",  "CV",  "CANINFO", "CAN",  "LLS", "MBR", "BTS", "BTSM", "OWT",  "OWK",
    "RLE", "UPC", "BMS", "BLE", "BTM",     "TEST", "WS",  "WSP", "EMS", "MSD"};

} // namespace

class TestDevsimProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generation1Exchange_data() { addLineRows(); }
    void generation1Exchange();
    void generation1Service_data() { addLineRows(); }
    void generation1Service();
    void preloadedSettings_data();
    void preloadedSettings();
    void firmwareUpload_data() { addLineRows(); }
    void firmwareUpload();
    void generation2Frames_data() { addLineRows(); }
    void generation2Frames();
    void hubExchange_data();
    void hubExchange();
    void consoleExchange_data() { addLineRows(); }
    void consoleExchange();
    void settingsOut_data();
    void settingsOut();
    void linkAndShutdown();
    void script();
    void existingDevice();
};

void TestDevsimProcess::generation1Exchange()
{
    QFETCH(QStringList, faults);
    QFETCH(int, pieceSize);
    Devsim devsim;
    QVERIFY(devsim.start(
        QStringList{u"--gen"_qs, u"1"_qs, u"--flood"_qs, u"--password"_qs, u"246810"_qs} + faults));
    Client client;
    QVERIFY(client.open(devsim.clientPath));

    // Monitoring: well-formed records covering every key the configurator decodes.
    QSet<QByteArray> keys;
    // The whole buffer is split again after each read. The set ignores keys it already has.
    QVERIFY(client.readUntil([&](const QByteArray &bytes) {
        for (const QByteArray &line : completeLines(bytes))
            keys.insert(keyOf(line));
        return keys.size() >= Generation1Keys.size();
    }));
    // The value may not contain '>', so two records that ran together do not pass as one.
    const QRegularExpression record(u"^>[A-Z][A-Z0-9]*=[^\r\n>]*\r$"_qs);
    for (const QByteArray &line : completeLines(client.buffer))
        QVERIFY2(record.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    for (const QByteArray &key : Generation1Keys)
        QVERIFY2(keys.contains(key), key.constData());

    // Type request: a DI line that does not follow a DN line (a round's DI always does).
    qsizetype seen = completeLines(client.buffer).size();
    client.write(">I 7\r\n", pieceSize);
    QVERIFY(client.readUntil([&](const QByteArray &bytes) {
        const QList<QByteArray> lines = completeLines(bytes);
        // Starts at 1 at the earliest, because the check looks at the line before.
        for (qsizetype i = qMax<qsizetype>(seen, 1); i < lines.size(); ++i) {
            if (lines[i] == ">DI=206;2;5;14\r" && !lines[i - 1].startsWith(">DN="))
                return true;
        }
        return false;
    }));
    // Identity request: DN, DI, MN not followed by GK (a round's are).
    seen = completeLines(client.buffer).size();
    client.write(">I 0\r\n", pieceSize);
    QVERIFY(client.readUntil([&](const QByteArray &bytes) {
        const QList<QByteArray> lines = completeLines(bytes);
        // The fourth line must have arrived before a match counts, since it is what tells the
        // answer from an ordinary round.
        for (qsizetype i = seen; i + 3 < lines.size(); ++i) {
            if (lines[i].startsWith(">DN=") && lines[i + 1].startsWith(">DI=") &&
                lines[i + 2].startsWith(">MN=") && !lines[i + 3].startsWith(">GK="))
                return true;
        }
        return false;
    }));
    // This may cut a line in half. The remainder does no harm, because takeLine passes over lines
    // without the wanted prefix.
    client.buffer.clear();

    // Settings read, with the password as setting 5.
    client.write(">D 15;0\r\n", pieceSize);
    const QByteArray sf = client.takeLine(">SF=");
    const QByteArray image = settingsImageOf(sf);
    QVERIFY2(SettingsImage::headerIsValid(image), sf.constData());
    QCOMPARE(settingValue(image, 5), QByteArray("246810"));

    // Settings write: refused with the wrong password, taken with the right one.
    const QByteArray changed = SettingsImage::compose({{2, QByteArray::fromHex("1F90")}});
    client.write("111111*CONF*" + changed.toBase64() + "\r\n", pieceSize);
    // The refusal is taken out of the buffer before the next write, so the two answers cannot be
    // confused.
    QCOMPARE(client.takeLine(">SR="), QByteArray(">SR=0\r\n"));
    client.write("246810*CONF*" + changed.toBase64() + "\r\n", pieceSize);
    QCOMPARE(client.takeLine(">SR="), QByteArray(">SR=1\r\n"));
    // Reading the settings again shows that the accepted write took effect, beyond the answer that
    // said so.
    client.write(">D 15;0\r\n", pieceSize);
    QCOMPARE(settingValue(settingsImageOf(client.takeLine(">SF=")), 2),
             QByteArray::fromHex("1F90"));

    // Memory block: the first block named by the storage record.
    const QList<QByteArray> storage = valueOf(client.takeLine(">RW1=")).split(';');
    // The fourth field is the number of the first block, and it is used in the request below.
    QCOMPARE(storage.size(), 4);
    const QByteArray firstBlock = storage[3];
    client.write(">D 18;" + firstBlock + "\r\n", pieceSize);
    const QByteArray fd = client.takeLine(">FD=");
    QVERIFY2(fd.startsWith(QByteArray(">FD=" + firstBlock + ',')), fd.constData());
    // The block is the Base64 text between the first pair of quotes.
    const QByteArray block = QByteArray::fromBase64(fd.split('"').value(1));
    // 256 bytes of data and 2 check bytes. The check is stored high byte first, the opposite of
    // the order in a firmware frame.
    QCOMPARE(block.size(), 258);
    const quint16 check = crc16(block.constData(), 256);
    QCOMPARE(quint8(block[256]), quint8(check >> 8));
    QCOMPARE(quint8(block[257]), quint8(check & 0xFF));
}

void TestDevsimProcess::generation1Service()
{
    QFETCH(QStringList, faults);
    QFETCH(int, pieceSize);
    Devsim devsim;
    QVERIFY(devsim.start(QStringList{u"--flood"_qs} + faults));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    // A first TW record shows that the terminal is running its rounds before the commands go out.
    QVERIFY(!client.takeLine(">TW=").isEmpty());

    // Clock set and memory cleared show in the following records.
    client.write(">UNIX=1000000000\r\n>D 8;0\r\n>D 2;0\r\n>D 0;0\r\n>D 4;1\r\n>D 9;1\r\n",
                 pieceSize);
    // The buffer must hold all three signs at once: a line starting with '+', the RW1 record with
    // its first two fields at zero, and the new clock. The TW prefix leaves out the last digit, so
    // up to nine seconds may pass after the clock is set.
    QVERIFY(client.readUntil([](const QByteArray &bytes) {
        const QList<QByteArray> lines = completeLines(bytes);
        const auto modemLog = std::find_if(lines.begin(), lines.end(), [](const QByteArray &line) {
            return line.startsWith('+');
        });
        return modemLog != lines.end() && lines.contains(">RW1=0;0;4096;16\r") &&
               std::any_of(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.startsWith(">TW=100000000"); });
    }));
    client.write(">D 9;0\r\n", pieceSize);

    // Reboot: no round after the request, then uptime counts from the start again. Records
    // already on their way when it arrived may still come.
    const auto uptimeOf = [](const QByteArray &tw) {
        return valueOf(tw).split(';').value(1).toInt();
    };
    const int uptime = uptimeOf(client.takeLine(">TW="));
    QVERIFY(uptime >= 2);
    client.write(">D 1\r\n", pieceSize);
    // Suppose uptime was 40 before the request. A late record with 41 is passed over, 42 fails the
    // test because the terminal kept counting, and a value up to 2 ends the loop.
    for (;;) {
        const QByteArray tw = client.takeLine(">TW=", 6000);
        QVERIFY(!tw.isEmpty());
        if (uptimeOf(tw) <= 2)
            break;
        QVERIFY2(uptimeOf(tw) <= uptime + 1, tw.constData());
    }
}

void TestDevsimProcess::preloadedSettings_data()
{
    // Two settings are enough: 5 is the password that the rows vary, and 40 shows that other
    // values of the file are used.
    const QByteArray image = SettingsImage::compose({{5, "111222"}, {40, "abc"}});
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("password of the file")
        << image.toBase64() << QStringList{} << QByteArray("111222");
    // The line end after the Base64 must not disturb the reading of the file. The option replaces
    // setting 5, while setting 40 still comes from the file.
    QTest::newRow("password option wins")
        << image.toBase64() + "\n"
        << QStringList{u"--password"_qs, u"333444"_qs} << QByteArray("333444");
    // One byte is cut before encoding, so the Base64 is well formed but the image in it is not
    // complete. The empty password marks the row that must fail to start.
    QTest::newRow("broken image") << image.chopped(1).toBase64() << QStringList{} << QByteArray();
}

void TestDevsimProcess::preloadedSettings()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, password);
    QTemporaryDir directory;
    QFile cfg(directory.filePath(u"device.cfg"_qs));
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write(file);
    cfg.close();
    Devsim devsim;
    const bool started =
        devsim.start(QStringList{u"--flood"_qs, u"--settings"_qs, cfg.fileName()} + arguments);
    QCOMPARE(started, !password.isEmpty());
    if (!started) {
        // waitForFinished returns false for a process that has already ended, so the state is
        // checked first.
        QVERIFY(devsim.process().state() == QProcess::NotRunning ||
                devsim.process().waitForFinished(5000));
        QCOMPARE(devsim.process().exitCode(), 1);
        return;
    }
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    client.write(">D 15;0\r\n");
    const QByteArray image = settingsImageOf(client.takeLine(">SF="));
    QCOMPARE(settingValue(image, 40), QByteArray("abc"));
    QCOMPARE(settingValue(image, 5), password);
    // Settings the file leaves out keep their factory values from the type's description.
    QCOMPARE(settingValue(image, 48), QByteArray("internet"));
}

void TestDevsimProcess::firmwareUpload()
{
    QFETCH(QStringList, faults);
    QFETCH(int, pieceSize);
    QTemporaryDir directory;
    const QString written = directory.filePath(u"firmware.bin"_qs);
    // 2500 bytes make two full pieces of 1024 and a last one of 452.
    QByteArray image(2500, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 31) ^ (i >> 5));
    Devsim devsim;
    QVERIFY(devsim.start(QStringList{u"--flood"_qs, u"--firmware-out"_qs, written} + faults));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    // Asked before the first round of records, so everything that comes back is requests.
    client.write(">D 3;0\r\n", pieceSize);
    QList<quint32> offsets;
    bool damagedOnce = false;
    for (;;) {
        // A request is 5 bytes long, the first four being the wanted offset, little-endian.
        QVERIFY(client.readUntil([](const QByteArray &bytes) { return bytes.size() >= 5; }));
        // Each request arrives as a chunk of its own, as the configurator expects.
        QCOMPARE(client.buffer.size(), 5);
        QCOMPARE(client.chunks.last(), 5);
        const quint32 offset = qFromLittleEndian<quint32>(client.buffer.constData());
        client.buffer.clear();
        offsets.append(offset);
        QByteArray frame = firmwareFrame(image, offset);
        // The second piece is damaged once, in its fourth data byte after the 4-byte header. The
        // check no longer fits, so offset 1024 must be requested again.
        if (offset == 1024 && !damagedOnce) {
            frame[7] = char(frame[7] ^ 0x01); // the terminal must ask for this piece again
            damagedOnce = true;
        }
        // Larger pieces than the row asks for keep the test short: a 1030-byte frame sent 3 bytes
        // at a time would need 344 pauses.
        client.write(frame, pieceSize > 0 ? 100 : 0);
        // The request for offset 2500 has just been answered with an empty frame, which ends the
        // upload.
        if (offset >= quint32(image.size()))
            break;
        // Stops a terminal that keeps asking for the same piece.
        QVERIFY(offsets.size() < 10);
    }
    // 1024 appears twice because of the damaged frame, and the last offset equals the image size.
    QCOMPARE(offsets, (QList<quint32>{0, 1024, 1024, 2048, 2500}));
    // The simulator writes the file in its own process after the last frame, so the size is polled
    // before the content is read.
    QTRY_COMPARE(QFileInfo(written).size(), image.size());
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), image);
}

void TestDevsimProcess::generation2Frames()
{
    // The piece size of the row is not fetched, because this test sends nothing to the terminal.
    QFETCH(QStringList, faults);
    Devsim devsim;
    QVERIFY(devsim.start(QStringList{u"--gen"_qs, u"2"_qs, u"--flood"_qs} + faults));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    QVERIFY(client.readUntil([](const QByteArray &bytes) { return bytes.size() >= 2 * 97; }));
    QSet<quint32> types;
    QByteArray stream = client.buffer;
    // 10 bytes is the size of a frame without data: 2 of start, 4 of type, 2 of length and 2 of
    // check.
    while (stream.size() >= 10) {
        QVERIFY(stream.startsWith(QByteArray::fromHex("55AA")));
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + 6);
        // The last frame may still be arriving and is left unchecked.
        if (stream.size() < length + 10)
            break;
        QCOMPARE(qFromLittleEndian<quint16>(stream.constData() + 8 + length),
                 crc16(stream.constData(), 8 + length));
        types.insert(qFromLittleEndian<quint32>(stream.constData() + 2));
        stream.remove(0, length + 10);
    }
    // Comparing whole sets also catches a type that should not be there.
    QCOMPARE(types, (QSet<quint32>{65552, 131073, 131074, 196609, 2097161}));
}

void TestDevsimProcess::hubExchange_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("sensorsFound");
    QTest::newRow("whole") << QStringList{} << 0 << 2;
    // With no sensors, the search reply shrinks to its count of zero and the frame around it.
    QTest::newRow("split, no sensors")
        << QStringList{u"--split"_qs, u"4"_qs, u"--sensors"_qs, u"none"_qs} << 2 << 0;
}

void TestDevsimProcess::hubExchange()
{
    QFETCH(QStringList, faults);
    QFETCH(int, pieceSize);
    QFETCH(int, sensorsFound);
    QTemporaryDir directory;
    const QString saved = directory.filePath(u"hub.cfg"_qs);
    Devsim devsim;
    QVERIFY(devsim.start(
        QStringList{u"--gen"_qs, u"3"_qs, u"--flood"_qs, u"--settings-out"_qs, saved} + faults));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    // Takes exactly the expected number of bytes. Surplus bytes stay in the buffer, where they
    // would spoil the frame check of the next exchange. A timeout or an unsound frame gives an
    // empty array.
    const auto exchange = [&](const QByteArray &request, int length) {
        client.write(request, pieceSize);
        if (!client.readUntil([&](const QByteArray &bytes) { return bytes.size() >= length; }))
            return QByteArray();
        const QByteArray reply = client.buffer.left(length);
        client.buffer.remove(0, length);
        const bool sound = reply.startsWith(QByteArray::fromHex("3E10")) &&
                           reply[2] == request[2] && crc8(reply.chopped(1)) == quint8(reply.back());
        return sound ? reply : QByteArray();
    };
    // Writes slot 1 with network 7 and type 1. The address goes out reversed, and setting 21 shows
    // it below as "11 22 33 44 55 66".
    QByteArray slotWrite = QByteArray::fromHex("3110B201") + QByteArray::fromHex("665544332211") +
                           char(7) + char(1) + QByteArray(8, '\0');
    QByteArray sensorWrite = QByteArray::fromHex("3110B502") + QByteArray(32, '\x11');

    QCOMPARE(exchange(QByteArray::fromHex("3110B0AB"), 36).mid(9, 4), QByteArray("2.14"));
    QCOMPARE(exchange(appendCrc8(slotWrite), 5)[3], '\0');
    QFile file(saved);
    // The file is opened as soon as the reply is in, without a retry, so the terminal has to write
    // it before it answers.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(settingValue(QByteArray::fromBase64(file.readAll()), 21),
             QByteArray("11 22 33 44 55 66"));
    // Slot 1 starts at 3 + 16 = 19.
    QCOMPARE(exchange(hubRequest("3110B1"), 52).mid(19, 8),
             QByteArray::fromHex("6655443322110701"));
    QCOMPARE(exchange(appendCrc8(sensorWrite), 5)[3], '\0');
    for (const char *slotRead : {"3110B400", "3110B401", "3110B402"})
        QCOMPARE(exchange(hubRequest(slotRead), 36).size(), 36);
    QCOMPARE(exchange(hubRequest("3110B402"), 36).mid(3, 5), QByteArray(5, '\x11'));
    QCOMPARE(exchange(hubRequest("3110B70001"), 6)[3], '\0');
    // The length is 8 bytes per sensor plus 5, so 21 for two sensors and 5 for none.
    QCOMPARE(exchange(hubRequest("3110B8"), 8 * sensorsFound + 5)[3], char(sensorsFound));

    // A request with a wrong check byte gets no reply; the next one is answered as usual.
    QByteArray damaged = hubRequest("3110B1");
    damaged.back() = char(damaged.back() ^ 0xFF);
    client.write(damaged, pieceSize);
    // A reply to the damaged request would come first and fail the frame check here.
    QCOMPARE(exchange(QByteArray::fromHex("3110B0AB"), 36).size(), 36);
    // Nothing may follow within 300 ms either, so a late reply would also be noticed.
    QVERIFY(!client.readUntil([](const QByteArray &bytes) { return !bytes.isEmpty(); }, 300));
}

void TestDevsimProcess::consoleExchange()
{
    QFETCH(QStringList, faults);
    QFETCH(int, pieceSize);
    Devsim devsim;
    QVERIFY(devsim.start(QStringList{u"--console"_qs, u"--flood"_qs} + faults));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    // Sends one line and returns the next line that begins with answer, with its CR LF. Lines in
    // between, such as records, are dropped.
    const auto say = [&](const QByteArray &line, const QByteArray &answer) {
        client.write(line + "\r\n", pieceSize);
        return client.takeLine(answer);
    };
    QVERIFY(!client.takeLine("Quorvel console").isEmpty());
    QVERIFY(client.takeLine(">DN=").startsWith(">DN=")); // takeLine leaves out anything between
    QVERIFY(client.takeLine(">MN=").startsWith(">MN="));
    // Until the login succeeds, a line is taken as a password attempt, so even a valid command
    // gets the password error.
    QCOMPARE(say("settings get", "DEVICE"), QByteArray("DEVICE PASSWORD ERROR\r\n"));
    QCOMPARE(say("123456", "DEVICE"), QByteArray("DEVICE PASSWORD ERROR\r\n"));
    QCOMPARE(say("470913", "DEVICE"), QByteArray("DEVICE PASSWORD OK\r\n"));

    const QByteArray settings = say("settings get", ">SF=");
    const QByteArray image = settingsImageOf(settings);
    QVERIFY2(SettingsImage::headerIsValid(image), settings.constData());
    QCOMPARE(settingValue(image, 5), QByteArray("470913"));

    // Setting 5 is the password, so this write also changes what the login after the restart must
    // accept.
    const QByteArray changed = SettingsImage::compose({{5, "135790"}, {40, "x"}});
    QCOMPARE(say("settings set " + changed.toBase64(), "Settings write"),
             QByteArray("Settings write OK EXTFLASH\r\n"));
    // The first 6 bytes of an image are not a complete one, so the write is refused.
    QCOMPARE(say("settings set " + changed.left(6).toBase64(), "Settings write"),
             QByteArray("Settings write Error EXTFLASH\r\n"));
    // The refused write must have left the values of the earlier one in place.
    QCOMPARE(settingValue(settingsImageOf(say("settings get", ">SF=")), 40), QByteArray("x"));
    for (const char *command :
         {"upgrade extflash", "webconf getfw", "webconf getconf", "storage clear", "sendpacket"})
        QVERIFY(!say(command, "[Press ENTER").isEmpty());
    // A restart shows the banner again and asks for a login. Records coming before that login are
    // expected here too.
    QVERIFY(!say("restart", "Restarting").isEmpty());
    QVERIFY(!client.takeLine("Quorvel console").isEmpty());
    QVERIFY(!client.takeLine(">MN=").isEmpty());
    QCOMPARE(say("135790", "DEVICE"), QByteArray("DEVICE PASSWORD OK\r\n"));
}

void TestDevsimProcess::settingsOut_data()
{
    QTest::addColumn<QStringList>("profile");
    QTest::addColumn<QByteArray>("unlock");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("answered");
    QTest::addColumn<QByteArray>("taken");
    QTest::addColumn<QByteArray>("refused");
    // This type needs no login: the password is part of the write itself, so unlock is empty. The
    // console row logs in first and then writes without a password.
    QTest::newRow("generation 1") << QStringList{} << QByteArray() << QByteArray("470913*CONF*")
                                  << QByteArray(">SR=") << QByteArray(">SR=1\r\n")
                                  << QByteArray(">SR=0\r\n");
    QTest::newRow("console") << QStringList{u"--console"_qs} << QByteArray("470913\r\n")
                             << QByteArray("settings set ") << QByteArray("Settings write")
                             << QByteArray("Settings write OK EXTFLASH\r\n")
                             << QByteArray("Settings write Error EXTFLASH\r\n");
}

void TestDevsimProcess::settingsOut()
{
    QFETCH(QStringList, profile);
    QFETCH(QByteArray, unlock);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, answered);
    QFETCH(QByteArray, taken);
    QFETCH(QByteArray, refused);
    QTemporaryDir directory;
    const QString saved = directory.filePath(u"device.cfg"_qs);
    Devsim devsim;
    QVERIFY(devsim.start(QStringList{u"--flood"_qs, u"--strict"_qs, u"--settings-out"_qs, saved} +
                         profile));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    client.write(unlock);

    // Setting 200 is unknown to both types: the strict terminal refuses the whole write.
    const QByteArray port = QByteArray::fromHex("1F90");
    client.write(write + SettingsImage::compose({{2, port}, {200, "x"}}).toBase64() + "\r\n");
    QCOMPARE(client.takeLine(answered), refused);
    // The file appears with the first accepted write, so a refused one must not create it.
    QVERIFY(!QFileInfo::exists(saved));

    // The same write without setting 200 is taken, which shows that the unknown number was the
    // reason for the refusal.
    client.write(write + SettingsImage::compose({{2, port}}).toBase64() + "\r\n");
    QCOMPARE(client.takeLine(answered), taken);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray base64 = file.readAll();
    const auto image =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY2(image && SettingsImage::headerIsValid(*image), base64.constData());
    QCOMPARE(settingValue(*image, 2), port);
    // All the terminal holds, not only what was written.
    QCOMPARE(settingValue(*image, 5), QByteArray("470913"));
}

void TestDevsimProcess::linkAndShutdown()
{
    QTemporaryDir directory;
    const QString link = directory.filePath(u"terminal"_qs);
    Devsim devsim;
    QVERIFY(devsim.start({u"--gen"_qs, u"1"_qs, u"--link"_qs, link}));
    QVERIFY(devsim.clientPath.startsWith(u"/dev/"_qs));
    // The printed path is the device itself, and the link is a second name for it.
    QCOMPARE(QFileInfo(link).symLinkTarget(), devsim.clientPath);
    Client client;
    QVERIFY(client.open(link));
    QVERIFY(!client.takeLine(">DN=").isEmpty());
    // SIGTERM ends it as cleanly as closing stdin does.
    ::kill(pid_t(devsim.process().processId()), SIGTERM);
    QVERIFY(devsim.process().waitForFinished(5000));
    // A process that did not handle the signal would be reported as CrashExit.
    QCOMPARE(devsim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(devsim.process().exitCode(), 0);
    // The link must be gone after the exit, so no name is left pointing to a closed device.
    QVERIFY(!QFileInfo::exists(link));

    Devsim second;
    // The second simulator ends through its closed stdin and must give the same exit code.
    QVERIFY(second.start({u"--gen"_qs, u"2"_qs}));
    QVERIFY(second.stop());
    QCOMPARE(second.process().exitCode(), 0);
}

void TestDevsimProcess::script()
{
    QTemporaryDir directory;
    QFile file(directory.filePath(u"session.txt"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A text line is sent with CR LF added, and a hex line as its bare bytes. The comment and the
    // delay send nothing.
    file.write("# recorded start\ntext: >DN=12345\ndelay: 100\nhex: 3E 10 B2 00 AA\ntext: >SR=1\n");
    file.close();
    Devsim devsim;
    QVERIFY(devsim.start({u"--script"_qs, file.fileName(), u"--flood"_qs}));
    Client client;
    QVERIFY(client.open(devsim.clientPath));
    const QByteArray expected =
        QByteArray(">DN=12345\r\n") + QByteArray::fromHex("3E10B200AA") + ">SR=1\r\n";
    QVERIFY(
        client.readUntil([&](const QByteArray &bytes) { return bytes.size() >= expected.size(); }));
    // The comparison covers the whole buffer, so extra bytes between the steps would fail as well.
    QCOMPARE(client.buffer, expected);
}

void TestDevsimProcess::existingDevice()
{
    const QString socat = QStandardPaths::findExecutable(u"socat"_qs);
    if (socat.isEmpty())
        QSKIP("socat is not installed");
    QTemporaryDir directory;
    const QString simulatorEnd = directory.filePath(u"a"_qs);
    const QString clientEnd = directory.filePath(u"b"_qs);
    QProcess pair;
    // socat joins two pseudo-terminals, each reachable through a link. What is written to one end
    // can be read at the other.
    pair.start(socat,
               {u"pty,raw,echo=0,link="_qs + simulatorEnd, u"pty,raw,echo=0,link="_qs + clientEnd});
    // The links appear some time after socat starts, and opening them sooner would fail.
    QTRY_VERIFY(QFileInfo::exists(simulatorEnd) && QFileInfo::exists(clientEnd));
    {
        // The inner block closes the client and stops the simulator before socat is ended, so both
        // still have their device while they shut down.
        Devsim devsim;
        QVERIFY(devsim.start({u"--gen"_qs, u"3"_qs, u"--device"_qs, simulatorEnd}));
        // With a given device, the printed path is that device. The client must therefore open the
        // other end of the pair.
        QCOMPARE(devsim.clientPath, simulatorEnd);
        Client client;
        QVERIFY(client.open(clientEnd));
        client.write(QByteArray::fromHex("3110B0AB"));
        QVERIFY(client.readUntil([](const QByteArray &bytes) { return bytes.size() >= 36; }));
        QVERIFY(client.buffer.startsWith(QByteArray::fromHex("3E10B0")));
    }
    pair.terminate();
    pair.waitForFinished();
}

// The macro supplies a main function with an event loop but no window system. The moc file is
// included below it because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDevsimProcess)
#include "tst_devsim_process.moc"
