/*
 * Lists removable drives from the mount table. Each line's major:minor is resolved through sysfs
 * to a kernel device name, which is kept only when its disk is removable, and labelled from the
 * by-label links. Its mount point becomes the drive root. The extra folders follow after the same
 * readability test. Roots are deduplicated across both sources, and the first occurrence wins, so
 * the mount table order is kept.
 */
#include "platform/LinuxDriveScanner.h"

#include "platform/FolderDriveScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace platform {

namespace {

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Sysfs values such as "1\n" fit in 64 bytes; trimming drops the newline.
    return file.read(64).trimmed();
}

} // namespace

LinuxDriveScanner::LinuxDriveScanner()
    : LinuxDriveScanner(Paths{}, FolderDriveScanner::ExtraDrivesFromEnvironment()) {}

LinuxDriveScanner::LinuxDriveScanner(Paths paths, QList<RemovableDrive> extraDrives)
    : m_paths(std::move(paths)), m_extraDrives(std::move(extraDrives)) {}

QList<RemovableDrive> LinuxDriveScanner::RemovableDrives() const {
    QList<RemovableDrive> drives;
    QSet<QString> roots;
    QFile table(m_paths.mountInfo);
    if (table.open(QIODevice::ReadOnly)) {
        const QHash<QString, QString> labels = LabelsByDeviceName();
        // "id parent major:minor root mountpoint options [optional...] - fstype source ..."
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // Field 2 is major:minor and field 4 is the mount point. Shorter lines, such as the
            // empty one after the final newline, are skipped.
            if (fields.size() < 5)
                continue;
            const QString device = RemovableDeviceName(QString::fromLatin1(fields[2]));
            const QString root = DecodeMountField(fields[4]);
            // A root that is already listed, such as a second mount stacked on the same point, is
            // skipped.
            if (device.isEmpty() || roots.contains(root) ||
                !FolderDriveScanner::IsReadableFolder(root))
                continue;
            roots.insert(root);
            drives.append({root, labels.value(device)});
        }
    }
    for (const RemovableDrive& extra : FolderDriveScanner(m_extraDrives).RemovableDrives()) {
        if (!roots.contains(extra.root)) {
            roots.insert(extra.root);
            drives.append(extra);
        }
    }
    return drives;
}

QString LinuxDriveScanner::RemovableDeviceName(const QString& majorMinor) const {
    // A slash would let the lookup reach outside sysDevBlock.
    if (majorMinor.isEmpty() || majorMinor.contains(QLatin1Char('/')))
        return {};
    // The sysfs entry is a symbolic link; its canonical path is the device's own folder, for
    // example .../block/sdb/sdb1.
    const QString device = QFileInfo(m_paths.sysDevBlock + '/' + majorMinor).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const bool isPartition = QFileInfo::exists(device + QStringLiteral("/partition"));
    // A partition folder lies inside its disk's folder, and the removable flag is read from the
    // disk.
    const QString disk = isPartition ? QFileInfo(device).path() : device;
    if (ReadSmallFile(disk + QStringLiteral("/removable")) != "1")
        return {};
    return QFileInfo(device).fileName();
}

QHash<QString, QString> LinuxDriveScanner::LabelsByDeviceName() const {
    QHash<QString, QString> labels;
    const QFileInfoList links =
        QDir(m_paths.byLabel).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        // Each link points at the device node, for example ../../sdb1, so its file name matches
        // the kernel name used as key.
        if (link.isSymLink())
            labels.insert(QFileInfo(link.symLinkTarget()).fileName(),
                          DecodeLabelName(link.fileName()));
    }
    return labels;
}

QString LinuxDriveScanner::DecodeMountField(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QByteArray digits = field.mid(i + 1, 3);
        bool ok = false;
        const int code = digits.toInt(&ok, 8);
        // Only a backslash followed by three octal digits is decoded: "a\040b" gives "a b", and i
        // skips the digits. Any other backslash is copied as is.
        if (field[i] == '\\' && digits.size() == 3 && ok) {
            out.append(char(code));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QString::fromUtf8(out);
}

QString LinuxDriveScanner::DecodeLabelName(const QString& name) {
    QByteArray out;
    const QByteArray raw = name.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        const int code = raw.mid(i + 2, 2).toInt(&ok, 16);
        // For example "My\x20Disk" gives "My Disk". Bytes are collected before the UTF-8 decode,
        // so \xc3\xa9 becomes one character.
        if (raw.mid(i, 2) == "\\x" && raw.mid(i + 2, 2).size() == 2 && ok) {
            out.append(char(code));
            i += 3;
        } else {
            out.append(raw[i]);
        }
    }
    return QString::fromUtf8(out);
}

} // namespace platform
