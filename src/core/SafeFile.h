#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class QIODevice;

// The one way the program writes a file: into a new file beside it, flushed and checked, which
// only then takes the old one's place. A full disk, a write error or a refused rename leave the
// old file as it was, and the system's reason is told.
//
// And the one way it reads a file it is given: only a regular file, no larger than what its
// kind can be, is read. A pipe or a device (which would block the window, or never end) and a
// folder are refused before a byte is read.
namespace SafeFile {

// The caps of the kinds of file the program reads.
inline constexpr qint64 ConfigurationCap = 1 << 20;   // a .cfg: one line of Base64
inline constexpr qint64 DescriptionCap = 8 << 20;     // a device type's description
inline constexpr qint64 FirmwareCap = 16 << 20;       // the largest image a terminal takes
inline constexpr qint64 CaptureCap = qint64(2) << 30; // a trace or a saved log to replay

// `path` opened for reading when it is a regular file of at most `cap` bytes; else nullptr and
// `error` says why.
std::unique_ptr<QFile> openRegular(const QString &path, qint64 cap, QString *error);
// The whole of such a file.
std::optional<QByteArray> readRegular(const QString &path, qint64 cap, QString *error);

// `fill` writes the contents and says whether every write went through.
bool write(const QString &path, const std::function<bool(QIODevice &file)> &fill, QString *error);
bool write(const QString &path, QByteArrayView contents, QString *error);

} // namespace SafeFile
