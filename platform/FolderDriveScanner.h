#pragma once

#include "platform/DriveScanner.h"

namespace platform {

// Folders handed in as drives. A folder that is gone or cannot be listed is left out,
// as an unreadable medium would be.
class FolderDriveScanner : public DriveScanner {
public:
    explicit FolderDriveScanner(QList<RemovableDrive> drives = {});

    void SetDrives(QList<RemovableDrive> drives) { m_drives = std::move(drives); }
    QList<RemovableDrive> RemovableDrives() const override;

    // A readable folder: what every adapter requires of a drive's root.
    static bool IsReadableFolder(const QString& path);
    // The colon-separated folders of ORVAN_EXTRA_DRIVES, without labels.
    static QList<RemovableDrive> ExtraDrivesFromEnvironment();

private:
    QList<RemovableDrive> m_drives;
};

} // namespace platform
