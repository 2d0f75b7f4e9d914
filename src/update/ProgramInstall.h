#pragma once

#include <QByteArray>
#include <QString>

// What becomes of a downloaded program, decided alike on every platform: it is checked against
// the SHA-256 the update server published. One that differs is refused; one the server vouched
// for is started as the installer where the platform runs one, else kept in the update folder;
// one without a published hash is kept, said to be unverified, and never started.
namespace ProgramInstall {

enum class Check
{
    Matches,
    Differs,
    Unpublished, // the server published no hash
};

// Compares the file's SHA-256 with `publishedHex` (hexadecimal, either case).
Check checkSha256(const QString &path, const QByteArray &publishedHex);
// Where a download goes: "update_" and the program's file name, in the update folder.
QString downloadPath();
// Starts the installer at `path`, detached; false where the platform runs none (every platform
// but Windows) or when it does not start.
bool startInstaller(const QString &path);

} // namespace ProgramInstall
