#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// The one way the program writes a file: into a new file beside it, flushed and checked, which
// only then takes the old one's place. A full disk, a write error or a refused rename leave the
// old file as it was, and the system's reason is told.
namespace SafeFile {

// `fill` writes the contents and says whether every write went through.
bool write(const QString &path, const std::function<bool(QIODevice &file)> &fill, QString *error);
bool write(const QString &path, QByteArrayView contents, QString *error);

} // namespace SafeFile
