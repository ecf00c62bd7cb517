#pragma once

#include <QList>
#include <QString>

namespace platform {

// A mounted file system on a removable medium. Its mount point stands where a drive
// letter would: it names the drive in lists and is the root folder that is read.
struct RemovableDrive {
    QString root;
    QString label; // volume label; empty when the medium has none

    bool operator==(const RemovableDrive&) const = default;
};

// Finds the removable drives that can be read now, in a stable order.
// Adapters: LinuxDriveScanner (mounted removable media) and FolderDriveScanner (plain
// folders standing in for drives, for tests and demonstrations).
class DriveScanner {
public:
    virtual ~DriveScanner() = default;
    virtual QList<RemovableDrive> RemovableDrives() const = 0;
};

} // namespace platform
