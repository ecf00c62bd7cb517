/*
 * Builds a fake mount table, block-device tree and by-label folder inside a sandbox and passes
 * their paths to LinuxDriveScanner, so the scan never reads the real system. The scanner must
 * report mounts whose device is removable and whose mount folder exists, in mount-table order and
 * without repeats, with labels decoded from by-label link names, and then the extra folders that
 * exist. Further tests check the two escape decoders and FolderDriveScanner's folder list read
 * from the environment.
 */
#include "platform/FolderDriveScanner.h"
#include "platform/LinuxDriveScanner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace platform {
// Lets gtest print drives in failure messages as {root, label}. It sits in namespace platform so
// that argument-dependent lookup finds it for RemovableDrive.
void PrintTo(const RemovableDrive& drive, std::ostream* os) {
    *os << '{' << drive.root.toStdString() << ", " << drive.label.toStdString() << '}';
}
} // namespace platform

using platform::FolderDriveScanner;
using platform::LinuxDriveScanner;
using platform::RemovableDrive;

namespace {

// A made-up /proc, /sys and /dev/disk/by-label describing a fixed disk sda, a USB stick
// sdb with one partition, a whole-disk camera card sdc and a stick sdd mounted where
// nothing can be read.
class FakeSystem {
public:
    FakeSystem() {
        Disk("sda", "0", "sda1", "8:1");
        Disk("sdb", "1", "sdb1", "8:17");
        Disk("sdc", "1", QString(), "8:32");
        Disk("sdd", "1", QString(), "8:48");
        QDir(m_dir.Path()).mkpath("by-label");
        // The link name writes its space as \x20, the escape by-label names use, and it points at
        // a device named sdc; the expected result shows the label decoded to "CAMERA X".
        QFile::link("../../dev/sdc", m_dir.File("by-label/CAMERA\\x20X"));
        // "mnt/gone" is not among these folders, so sdd's mount point never exists.
        for (const char* folder : {"mnt/fixed", "mnt/usb one", "mnt/camera", "extra"})
            QDir(m_dir.Path()).mkpath(folder);
    }

    void MountTable(const QStringList& lines) {
        WriteFileBytes(m_dir.File("mountinfo"), lines.join('\n').toUtf8() + '\n');
    }
    // Builds one mountinfo line: mount id, parent id, major:minor, root, mount point with spaces
    // written as \040, options, separator and filesystem type. For example, Mount("31", "8:17",
    // "mnt/usb one") gives "31 1 8:17 / <sandbox>/mnt/usb\040one rw,relatime shared:1 - vfat
    // /dev/x rw".
    QString Mount(const QString& id, const QString& device, const QString& folder) const {
        QString escaped = m_dir.File(folder);
        escaped.replace(' ', "\\040");
        return QString("%1 1 %2 / %3 rw,relatime shared:1 - vfat /dev/x rw")
            .arg(id, device, escaped);
    }
    LinuxDriveScanner Scanner(QList<RemovableDrive> extra = {}) const {
        return LinuxDriveScanner(
            {m_dir.File("mountinfo"), m_dir.File("sys/dev/block"), m_dir.File("by-label")},
            std::move(extra));
    }
    QString Path(const QString& name) const { return m_dir.File(name); }

private:
    // Creates sys/devices/<disk> with its removable flag and, when a partition name is given, a
    // child folder marked by a partition file. The sys/dev/block/<major:minor> link then points at
    // the partition, or at the disk itself for whole-disk media, so both shapes are covered.
    void Disk(const QString& disk, const QString& removable, const QString& partition,
              const QString& majorMinor) {
        const QString diskPath = m_dir.File("sys/devices/" + disk);
        QString device = diskPath;
        QDir().mkpath(diskPath);
        WriteFileBytes(diskPath + "/removable", removable.toUtf8() + '\n');
        if (!partition.isEmpty()) {
            device = diskPath + '/' + partition;
            QDir().mkpath(device);
            WriteFileBytes(device + "/partition", "1\n");
        }
        QDir().mkpath(m_dir.File("sys/dev/block"));
        QFile::link(device, m_dir.File("sys/dev/block/" + majorMinor));
    }

    SandboxDir m_dir;
};

// Each line that is left out has its own reason. 0:21 has no block link, sda is not removable,
// sdd's folder is missing, the second 8:17 mount at the same folder repeats an earlier one, and
// "garbled" cannot be parsed. The missing extra folder is dropped, while the existing one comes
// last.
TEST(LinuxDriveScannerTest, ListsReadableRemovableMountsWithLabelsThenExtraFolders) {
    FakeSystem sys;
    sys.MountTable({
        "22 28 0:21 / /proc rw,relatime - proc proc rw",
        sys.Mount("30", "8:1", "mnt/fixed"),
        sys.Mount("31", "8:17", "mnt/usb one"),
        sys.Mount("32", "8:32", "mnt/camera"),
        sys.Mount("33", "8:48", "mnt/gone"),
        sys.Mount("34", "8:17", "mnt/usb one"),
        "garbled",
    });
    const auto drives =
        sys.Scanner({{sys.Path("extra"), QString()}, {sys.Path("missing"), QString()}})
            .RemovableDrives();
    const QList<RemovableDrive> expected{{sys.Path("mnt/usb one"), QString()},
                                         {sys.Path("mnt/camera"), "CAMERA X"},
                                         {sys.Path("extra"), QString()}};
    EXPECT_EQ(drives, expected);
}

// MountTable is never called, so the mountinfo file does not exist; the scan gives an empty list
// rather than failing.
TEST(LinuxDriveScannerTest, MissingSystemFilesGiveNoDrives) {
    FakeSystem sys;
    EXPECT_TRUE(sys.Scanner().RemovableDrives().isEmpty());
}

TEST(LinuxDriveScannerTest, DecodesEscapedNames) {
    // \040 and \134 are octal escapes for a space and a backslash. The truncated \04 is kept
    // literally.
    EXPECT_EQ(LinuxDriveScanner::DecodeMountField("/media/a\\040b\\134c"), "/media/a b\\c");
    EXPECT_EQ(LinuxDriveScanner::DecodeMountField("/media/odd\\04"), "/media/odd\\04");
    // Label names use \xHH escapes; the incomplete \x2 stays as written.
    EXPECT_EQ(LinuxDriveScanner::DecodeLabelName("MY\\x20DISK\\x2"), "MY DISK\\x2");
}

TEST(FolderDriveScannerTest, ExtraDrivesComeFromTheEnvironment) {
    SandboxDir dir;
    // The folders are separated by ':'. The empty piece between the two colons is dropped, but the
    // missing folder stays in the list (size 2) and is only filtered out when RemovableDrives
    // checks what exists.
    qputenv("ORVAN_EXTRA_DRIVES", (dir.Path() + "::" + dir.File("nothing")).toUtf8());
    const auto extra = FolderDriveScanner::ExtraDrivesFromEnvironment();
    qunsetenv("ORVAN_EXTRA_DRIVES");
    ASSERT_EQ(extra.size(), 2);
    EXPECT_EQ(FolderDriveScanner(extra).RemovableDrives(),
              (QList<RemovableDrive>{{dir.Path(), QString()}}));
}

} // namespace
