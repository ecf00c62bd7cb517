#pragma once

#include "platform/DriveScanner.h"

#include <QHash>

namespace platform {

// Mounted file systems whose block device is removable (sysfs "removable" = 1; for a
// partition, that of its disk), labelled from /dev/disk/by-label, followed by the
// folders of ORVAN_EXTRA_DRIVES. The system paths can be replaced for tests.
class LinuxDriveScanner : public DriveScanner {
public:
    struct Paths {
        QString mountInfo = QStringLiteral("/proc/self/mountinfo");
        QString sysDevBlock = QStringLiteral("/sys/dev/block");
        QString byLabel = QStringLiteral("/dev/disk/by-label");
    };

    LinuxDriveScanner();
    LinuxDriveScanner(Paths paths, QList<RemovableDrive> extraDrives);

    QList<RemovableDrive> RemovableDrives() const override;

    // Undoes the octal escapes of /proc mount tables ("\040" for a blank).
    static QString DecodeMountField(const QByteArray& field);
    // Undoes the "\x20" escapes of udev's by-label link names.
    static QString DecodeLabelName(const QString& name);

private:
    // The kernel name of a removable block device ("sdb1"), or empty when the device
    // "major:minor" is not a removable block device.
    QString RemovableDeviceName(const QString& majorMinor) const;
    QHash<QString, QString> LabelsByDeviceName() const;

    Paths m_paths;
    QList<RemovableDrive> m_extraDrives;
};

} // namespace platform
