/*
 * Reads the entry list of setup.cfg and checks every name that setup will write and the
 * uninstaller must later take back. ReadPackageEntries skips the two description lines and reads
 * the counts line. It then reads file entries until their progress units reach the count, an
 * optional settings-file entry, and the folder entries. CheckProductName and CheckPackageEntries
 * test those names, stop at the first failure and leave its message in `error`. ListFolderEntry
 * gives the plain files of a folder entry, and the check tests those same names.
 */
#include "setup/core/PackageEntries.h"

#include "setup/core/PackageDescription.h"
#include "setup/core/RegistryRecords.h"
#include "setup/core/TextLines.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Tests each UTF-16 unit for the Unicode control category (U+0000 to U+001F and U+007F to U+009F),
// so a tab or a newline counts.
bool HoldsControl(const QString& name) {
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// The name as a message can show it: control characters as \xNN.
QString Shown(const QString& name) {
    // Each control character fits in two hex digits, so a tab shows as \x09 and U+009B as \x9b.
    QString shown;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Stores the message and returns false, so a check can end with `return Refuse(...)`; `error` must
// not be null, as it is written without a test.
bool Refuse(QString* error, const QString& text) {
    *error = text;
    return false;
}

// What the installation folder holds of the installer's own: the log, the uninstaller (also
// under its packed name) and the journal's folder of kept files. Lower case, as shown.
const std::pair<const char*, const char*> kOwnFiles[] = {{"uninstall.log", "uninstall.log"},
                                                         {"uninstall.exe", "Uninstall.exe"},
                                                         {"uninstall.ex_", "Uninstall.exe"},
                                                         {".setup-kept", ".setup-kept"}};

// An entry as the uninstaller takes its logged path back: relative, each part a plain name.
bool CheckEntry(const QString& name, QString* error) {
    // An empty name is a line past the end: the installation reports the missing file.
    if (name.isEmpty())
        return true;
    if (HoldsControl(name))
        return Refuse(
            error,
            QStringLiteral("The package name %1 holds a control character.").arg(Shown(name)));
    // Splitting on '/' gives an empty part for a leading, trailing or doubled slash: "a//b" gives
    // "a", "" and "b".
    const QStringList parts = name.split(QLatin1Char('/'));
    // A leading '/' is tested here, before the empty-part test, so "/x" gets the outside message
    // rather than the empty-part one.
    if (name.startsWith(QLatin1Char('/')) || parts.contains(QStringLiteral("..")))
        return Refuse(
            error,
            QStringLiteral("The package file %1 lies outside the installation folder.").arg(name));
    if (parts.contains(QString()) || parts.contains(QStringLiteral(".")))
        return Refuse(
            error, QStringLiteral("The package name %1 holds an empty or \".\" part.").arg(name));
    // Only the first part is compared, in any letter case: "Uninstall.EXE" and "uninstall.log/x"
    // are refused, "docs/uninstall.log" is not.
    for (const auto& [lower, own] : kOwnFiles) {
        if (parts.first().toLower() == QLatin1String(lower))
            return Refuse(error, QStringLiteral("The package name %1 would replace the installer's "
                                                "own %2.")
                                     .arg(name, QLatin1String(own)));
    }
    return true;
}

} // namespace

std::optional<PackageEntries> ReadPackageEntries(const QString& packageFolder, QString* error) {
    auto lines =
        TextLines::Read(packageFolder + QLatin1Char('/') + PackageDescription::kFileName, error);
    if (!lines)
        return std::nullopt;
    // The first two lines hold the description that ReadPackageDescription reads.
    lines->Next();
    lines->Next();
    PackageEntries entries;
    // A number missing from the counts line becomes 0; without the folder count no folder entry is
    // read, even when units are listed.
    LineScanner counts(lines->Next());
    const auto units = counts.Number();
    const auto folders = counts.Number();
    entries.unitCount = units.value_or(0);
    entries.folderCount = folders.value_or(0);
    entries.folderEntriesPresent = units && folders;
    qint64 listedUnits = 0;
    // The summed units decide how many lines are file entries: a count of 5 with "app.exe" (3)
    // then "readme.txt" (2) stops after two lines. A zero-unit setreg.chg adds nothing, and a
    // count of 0 or less reads no entry.
    while (listedUnits < entries.unitCount) {
        // AtEnd is tested before Next, so the line read past the end is kept as an empty name,
        // which CheckEntry lets through, and the loop ends.
        const bool pastEnd = lines->AtEnd();
        const QString name = lines->Next();
        entries.files.append(name);
        if (pastEnd)
            break;
        listedUnits += EntryUnits(name);
    }
    // A setreg.chg right after the file entries, in any letter case, becomes one more file entry
    // outside the unit count.
    if (lines->Peek().compare(QLatin1String(RegistryRecords::kSettingsFile), Qt::CaseInsensitive) ==
        0)
        entries.files.append(lines->Next());
    // The folderCount folder entries come next, with the same past-end handling.
    for (int i = 0; entries.folderEntriesPresent && i < entries.folderCount; ++i) {
        const bool pastEnd = lines->AtEnd();
        entries.folders.append(lines->Next());
        if (pastEnd)
            break;
    }
    return entries;
}

// Hidden and system entries are listed too, in name order; a missing folder lists nothing.
FolderEntryFiles ListFolderEntry(const QString& packageFolder, const QString& folderEntry) {
    FolderEntryFiles listed;
    const QFileInfoList found =
        QDir(packageFolder + QLatin1Char('/') + folderEntry)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    for (const QFileInfo& info : found) {
        const QString name = folderEntry + QLatin1Char('/') + info.fileName();
        // The link test comes first, since a link to a folder or file would otherwise pass the
        // later tests. Plain files keep their bare name, while skipped ones carry the folder entry
        // in front.
        if (info.isSymLink())
            listed.skipped.append(name + QStringLiteral(" (a symbolic link)"));
        else if (info.isDir())
            listed.skipped.append(name + QStringLiteral(" (a folder)"));
        else if (!info.isFile())
            listed.skipped.append(name + QStringLiteral(" (not a plain file)"));
        else
            listed.files.append(info.fileName());
    }
    return listed;
}

bool CheckProductName(const QString& name, QString* error) {
    // A backslash is refused because the name becomes part of the installation key; "." and ".."
    // name no folder of their own.
    const bool usable = !name.isEmpty() && name != QLatin1String(".") &&
                        name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
                        !name.contains(QLatin1Char('\\')) && !HoldsControl(name);
    if (usable)
        return true;
    return Refuse(error, QStringLiteral("The product name \"%1\" cannot name an installation: it "
                                        "must be one folder name without '\\' or control "
                                        "characters.")
                             .arg(Shown(name)));
}

bool CheckPackageEntries(const QString& packageFolder, const PackageEntries& entries,
                         QString* error) {
    // Every file and folder entry goes through CheckEntry, and the first refused one ends the
    // check with its message.
    for (const QString& name : entries.files + entries.folders)
        if (!CheckEntry(name, error))
            return false;
    // Names inside a folder entry are single names from the folder listing, so only control
    // characters are tested there. Skipped items are not tested, and empty folder entries are not
    // listed.
    for (const QString& folder : entries.folders) {
        if (folder.isEmpty())
            continue;
        for (const QString& file : ListFolderEntry(packageFolder, folder).files)
            if (HoldsControl(file))
                return Refuse(error,
                              QStringLiteral("The package file %1 holds a control character.")
                                  .arg(Shown(folder + QLatin1Char('/') + file)));
    }
    return true;
}
