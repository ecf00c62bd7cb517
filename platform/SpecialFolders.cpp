/*
 * Maps the shell's special folders onto freedesktop locations through Qt's standard paths, putting
 * program files under /opt for root and under the home folder otherwise.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

namespace platform {

namespace {

// Qt's generic data location: $XDG_DATA_HOME, by default ~/.local/share.
QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ProgramsMenuFolder() {
    return DataHome() + QStringLiteral("/applications");
}

QString ProgramFilesFolder() {
    if (geteuid() == 0)
        return QStringLiteral("/opt");
    return QDir::homePath() + QStringLiteral("/.local/opt");
}

QString SystemFolder() {
    return DataHome() + QStringLiteral("/orvan/system");
}

QString UserDataFolder() {
    return DataHome() + QStringLiteral("/orvan");
}

QString TempFolder() {
    return QDir::tempPath();
}

} // namespace platform
