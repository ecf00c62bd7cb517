/*
 * Reports those handed-in folders that can be read now, keeping their order and labels.
 * LinuxDriveScanner applies the same readability test to mount points.
 */
#include "platform/FolderDriveScanner.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

FolderDriveScanner::FolderDriveScanner(QList<RemovableDrive> drives)
    : m_drives(std::move(drives)) {}

QList<RemovableDrive> FolderDriveScanner::RemovableDrives() const {
    QList<RemovableDrive> found;
    for (const RemovableDrive& drive : m_drives) {
        if (IsReadableFolder(drive.root))
            found.append(drive);
    }
    return found;
}

bool FolderDriveScanner::IsReadableFolder(const QString& path) {
    const QFileInfo info(path);
    // Needs both read permission, to list the folder, and execute permission, to enter it.
    return !path.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

QList<RemovableDrive> FolderDriveScanner::ExtraDrivesFromEnvironment() {
    QList<RemovableDrive> drives;
    const QString value = qEnvironmentVariable("ORVAN_EXTRA_DRIVES");
    // Empty parts such as "a::b" are skipped, and cleaning makes "/x/" and "/x" the same root.
    for (const QString& folder : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        drives.append({QDir::cleanPath(folder), QString()});
    return drives;
}

} // namespace platform
