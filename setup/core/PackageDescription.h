#pragma once

#include <QString>
#include <optional>

// setup.cfg's first two lines: what is installed, and under which installation key.
struct PackageDescription {
    static constexpr const char* kFileName = "setup.cfg";

    QString productName;
    int version = 0;
    int betaVersion = 0;
    QString installTag;

    // Names the installation in the installer store: the product name and the tag, joined.
    QString InstallationKey() const { return productName + installTag; }
};

// Reads setup.cfg in the package folder; nothing when it cannot be read (`error` then names
// it when it is too large).
std::optional<PackageDescription> ReadPackageDescription(const QString& packageFolder,
                                                         QString* error = nullptr);

// The progress units of a file entry: 0 for setreg.chg, 2 for readme.txt (the file and its
// menu shortcut), 3 for programs and ".htm" pages (the file and two shortcuts), else 1.
int EntryUnits(const QString& name);

// The folder that holds a program file; its working directory when the path has no folder.
QString ProgramFolder(const QString& programPath);

// The installation folder: the chosen base folder and the product name, joined with '/'.
// The root "/" gives "/ProductName".
QString InstallationFolder(const QString& base, const QString& productName);
