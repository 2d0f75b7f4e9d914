#include "core/SafeFile.h"

#include <QSaveFile>

namespace SafeFile {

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
