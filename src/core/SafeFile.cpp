#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SafeFile {

std::unique_ptr<QFile> openRegular(const QString &path, qint64 cap, QString *error)
{
    auto file = std::make_unique<QFile>(path);
    // The program's own resources are files of its memory.
    const bool resource = path.startsWith(u':');
#ifdef Q_OS_UNIX
    if (resource)
        return file->open(QIODevice::ReadOnly) ? std::move(file) : nullptr;
    // Opened without waiting, so that a pipe with no writer does not hold the window, and then
    // asked what it is.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return nullptr;
    }
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const qint64 size = regular ? qint64(status.st_size) : 0;
    if (!regular || size > cap || !file->open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        *error = !regular     ? QStringLiteral("not a regular file")
                 : size > cap ? QStringLiteral("larger than %1 MB").arg(cap >> 20)
                              : file->errorString();
        return nullptr;
    }
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > cap || !file->open(QIODevice::ReadOnly)) {
        *error = !info.isFile()      ? QStringLiteral("not a regular file")
                 : info.size() > cap ? QStringLiteral("larger than %1 MB").arg(cap >> 20)
                                     : file->errorString();
        return nullptr;
    }
#endif
    return file;
}

std::optional<QByteArray> readRegular(const QString &path, qint64 cap, QString *error)
{
    const std::unique_ptr<QFile> file = openRegular(path, cap, error);
    if (!file)
        return std::nullopt;
    // At most the cap, should the file grow while it is read.
    QByteArray contents = file->read(cap + 1);
    if (file->error() != QFileDevice::NoError || contents.size() > cap) {
        *error = contents.size() > cap ? QStringLiteral("larger than %1 MB").arg(cap >> 20)
                                       : file->errorString();
        return std::nullopt;
    }
    return contents;
}

bool write(const QString &path, const std::function<bool(QIODevice &file)> &fill, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&file, error] {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // What is written waits in a buffer: a full disk shows only when it is flushed, and a commit
    // after a failed flush would still put the short file in the old one's place.
    if (!fill(file) || !file.flush())
        return fail();
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool write(const QString &path, QByteArrayView contents, QString *error)
{
    return write(
        path,
        [contents](QIODevice &file) {
            return file.write(contents.data(), contents.size()) == contents.size();
        },
        error);
}

} // namespace SafeFile
