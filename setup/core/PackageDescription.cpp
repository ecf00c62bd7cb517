/*
 * Reads the package description file and derives names and folders from package and program paths.
 */
#include "setup/core/PackageDescription.h"

#include "setup/core/TextLines.h"

#include <QDir>

std::optional<PackageDescription> ReadPackageDescription(const QString& packageFolder,
                                                         QString* error) {
    auto lines =
        TextLines::Read(packageFolder + QLatin1Char('/') + PackageDescription::kFileName, error);
    if (!lines)
        return std::nullopt;
    PackageDescription description;
    // The first line carries the product name, then the version, then the beta version; any
    // missing one leaves an empty name or 0. The second line is the install tag.
    LineScanner first(lines->Next());
    description.productName = first.Token().value_or(QString());
    description.version = first.Number().value_or(0);
    description.betaVersion = first.Number().value_or(0);
    description.installTag = lines->Next();
    return description;
}

// Example: "Setup.EXE" gives 3 and "README.TXT" gives 2; any other name gives 1, except
// setreg.chg, which gives 0.
int EntryUnits(const QString& name) {
    const QString r = name.toLower();
    if (r == QLatin1String("setreg.chg"))
        return 0;
    if (r == QLatin1String("readme.txt"))
        return 2;
    // The page test looks at the name as listed: "INDEX.HTM" is a plain file.
    if (r.endsWith(QLatin1String(".exe")) || name.endsWith(QLatin1String(".htm")))
        return 3;
    return 1;
}

QString ProgramFolder(const QString& programPath) {
    const qsizetype cut = programPath.lastIndexOf(QLatin1Char('/'));
    // A bare name such as "setup" lies in the current folder, or "." when that cannot be read.
    if (cut < 0) {
        const QString current = QDir::currentPath();
        return current.isEmpty() ? QStringLiteral(".") : current;
    }
    // "/setup" gives "/" and "/a/b/setup" gives "/a/b".
    return cut == 0 ? QStringLiteral("/") : programPath.left(cut);
}

QString InstallationFolder(const QString& base, const QString& productName) {
    QString folder = QDir::cleanPath(base);
    // For the root, "/" becomes "" so that the result is "/Name" and not "//Name".
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + productName;
}
