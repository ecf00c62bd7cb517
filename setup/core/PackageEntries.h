#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// setup.cfg past its first two lines: the counts and the entries an installation goes through.
struct PackageEntries {
    int unitCount = 0;
    int folderCount = 0;
    // Folder entries are gone through only when the counts line holds both numbers.
    bool folderEntriesPresent = false;
    // File entries are read until their units reach the count (one at least when it is
    // positive), then a settings file listed right after them, which counts no unit. A line past
    // the end of the file reads as an empty name, and ends the list.
    QStringList files;
    QStringList folders;
};

// Nothing when setup.cfg cannot be read; `error` then names it when it is too large.
std::optional<PackageEntries> ReadPackageEntries(const QString& packageFolder, QString* error);

// What a folder entry copies: its plain files. Links and everything else are skipped, each
// named with why ("Skins/old (a folder)").
struct FolderEntryFiles {
    QStringList files;
    QStringList skipped;
};
FolderEntryFiles ListFolderEntry(const QString& packageFolder, const QString& folderEntry);

// The names setup writes that the uninstaller must take back. False, with a message naming
// the name, for a product name that is no single folder name or holds a key separator, and
// for an entry or a copied file name that leaves the installation folder, holds an empty, "."
// or ".." part or a control character, or would replace the installer's own files.
bool CheckProductName(const QString& name, QString* error);
bool CheckPackageEntries(const QString& packageFolder, const PackageEntries& entries,
                         QString* error);
