#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Every file, folder and link below `root`, one line each: the path relative to `root`, " = "
// and its content (a link: its target), sorted. Two snapshots are equal when nothing there
// has changed, and a difference reads as the lines that differ.
inline QStringList FolderSnapshot(const QString& root) {
    QStringList snapshot;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = path.mid(root.size() + 1) + " = ";
        if (info.isSymLink()) {
            snapshot.append(key + "link to " + info.symLinkTarget());
        } else if (info.isDir()) {
            snapshot.append(key + "folder");
        } else {
            QFile file(path);
            const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
            snapshot.append(key + QString::fromUtf8(content.toPercentEncoding(" /")) + " mode " +
                            QString::number(int(info.permissions()), 16));
        }
    }
    snapshot.sort();
    return snapshot;
}

// Leaves out the lines of `places` (paths relative to the snapshot's root) and all below them.
inline QStringList Without(QStringList snapshot, const QStringList& places) {
    snapshot.removeIf([&](const QString& line) {
        for (const QString& place : places)
            if (line.startsWith(place + " = ") || line.startsWith(place + "/"))
                return true;
        return false;
    });
    return snapshot;
}
