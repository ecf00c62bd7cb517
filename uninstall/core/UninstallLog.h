#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TextLines;

// uninstall.log read and checked whole before anything is deleted. Line 1 is the product name,
// line 2 the installation tag, line 3 the entry count and, when folder groups follow, their
// count. Then come EntryCount − SystemFileCount item lines (the system files the entries count
// are never logged), then per folder group its folder, the number of its files, those files and
// its shortcut. The log holds together when each count is a plain decimal number, no count is
// negative or more than the lines can fulfil, every item, folder, file and shortcut line names
// something, and the counts take every line of the log: a log cut short, with an impossible
// count, with items missing or with lines its counts do not account for is damaged, and a
// damaged log removes nothing.
struct UninstallLog {
    struct FolderGroup {
        QString folder;
        QStringList files;
        QString shortcut;
    };

    QString productName;
    QString installTag;
    QStringList items;
    // Only when line 3 held both numbers.
    QList<FolderGroup> folderGroups;

    // The log, when it holds together; `systemFileCount` is the installer store's SysDlls.
    static std::optional<UninstallLog> Check(TextLines lines, qint64 systemFileCount);
};
