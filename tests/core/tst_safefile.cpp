/*
 * Makes writes fail on a full disk and in a missing folder, and lets one succeed with room to
 * spare. Each time the return value is checked together with the error text or the contents left
 * on disk.
 */
#include "core/SafeFile.h"
#include "support/FullDisk.h"

#include <QtTest>

// A file is written whole or not at all, whatever happens on the way.
class TestSafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void writesWholeWhenThereIsRoom();
    void unwritableFolderIsTold();
};

void TestSafeFile::fullDiskLeavesTheOldFile_data()
{
    // Below and above the file's write buffer: the short one fails only at the flush.
    QTest::addColumn<int>("size");
    QTest::newRow("smaller than the write buffer") << 8000;
    QTest::newRow("larger than the write buffer") << 40000;
}

void TestSafeFile::fullDiskLeavesTheOldFile()
{
    FullDisk disk;
    REQUIRE_FULL_DISK(disk);
    const QByteArray old(1000, 'o');
    const QString path = disk.holding(QStringLiteral("settings.cfg"), old);
    QFETCH(int, size);
    QString error;
    QVERIFY(!SafeFile::write(path, QByteArray(size, 'n'), &error));
    QCOMPARE(error, QStringLiteral("No space left on device"));
    // The 1000 old bytes must survive, so the target can't be truncated before the new contents
    // are known to fit.
    QCOMPARE(FullDisk::contents(path), old);
}

void TestSafeFile::writesWholeWhenThereIsRoom()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QString error;
    QVERIFY(SafeFile::write(
        path,
        [](QIODevice &file) {
            // The callback reports success only if both writes took every byte: 6 + 100000 =
            // 100006.
            return file.write("first\n") == 6 && file.write(QByteArray(100000, 'x')) == 100000;
        },
        &error));
    QCOMPARE(FullDisk::contents(path).size(), 100006);
}

void TestSafeFile::unwritableFolderIsTold()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!SafeFile::write(dir.filePath(QStringLiteral("no/such/folder/x.cfg")), "x", &error));
    // The wording is left open; it only has to say something.
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
