#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

// A disk of 64 KB, mounted for the test (which needs root, as CI runs), holding a file and
// full to the last byte: what a save does when the disk is full.
class FullDisk
{
public:
    FullDisk()
    {
        m_mounted = ::mount("tmpfs", qPrintable(m_dir.path()), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount(qPrintable(m_dir.path()));
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes `contents` as the file `name`, then fills what is left of the disk.
    QString holding(const QString &name, const QByteArray &contents)
    {
        QFile old(path(name));
        if (old.open(QIODevice::WriteOnly))
            old.write(contents);
        old.close();
        QFile filler(path(QStringLiteral("filler")));
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QByteArray block(4096, 'f');
            while (filler.write(block) > 0) {
            }
            for (char byte = 'f'; filler.write(&byte, 1) == 1;) {
            }
        }
        return path(name);
    }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Skips the test where this process may not mount a disk of its own.
#define REQUIRE_FULL_DISK(disk)                                                                    \
    if (!(disk).mounted())                                                                         \
    QSKIP("mounting a small disk needs root: the full-disk case is not tried here")
