// The package files as plain logic: setup.cfg's description, the unit rule, the line scanner,
// the folder rules and the shortcut name rule.
#include "setup/core/PackageDescription.h"
#include "setup/core/PackageEntries.h"
#include "setup/core/Shortcuts.h"
#include "setup/core/TextLines.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/SandboxDir.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// One setup.cfg text with the product, version, beta version and tag expected from it.
struct DescriptionCase {
    QByteArray text;
    QString product;
    int version;
    int beta;
    QString tag;
};

// The first line gives the product name, then the version and beta numbers; the second line gives
// the tag, and CRLF ends are stripped. In "App  -3x 9" the version is -3 and the beta 0, because
// scanning stops at x. An empty file still reads, with empty fields.
TEST(PackageDescription, ReadsTheFirstTwoLines) {
    const DescriptionCase cases[] = {{"OrvanImager 4 0\nV4\n7 1\n", "OrvanImager", 4, 0, "V4"},
                                     {"OrvanImager\n\n", "OrvanImager", 0, 0, ""},
                                     {"App 5 2\r\nRelease two\r\n", "App", 5, 2, "Release two"},
                                     {"App  -3x 9\nT", "App", -3, 0, "T"},
                                     {"Rivuzé 1\nÉdition\n", "Rivuzé", 1, 0, "Édition"},
                                     {"", "", 0, 0, ""}};
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.text.constData());
        SandboxDir package;
        WriteFileBytes(package.File("setup.cfg"), c.text);
        const auto description = ReadPackageDescription(package.Path());
        ASSERT_TRUE(description);
        EXPECT_EQ(description->productName, c.product);
        EXPECT_EQ(description->version, c.version);
        EXPECT_EQ(description->betaVersion, c.beta);
        EXPECT_EQ(description->installTag, c.tag);
        EXPECT_EQ(description->InstallationKey(), c.product + c.tag);
    }
}

// Without setup.cfg nothing is returned.
TEST(PackageDescription, MissingFileReadsNothing) {
    SandboxDir package;
    EXPECT_FALSE(ReadPackageDescription(package.Path()));
}

TEST(PackageDescription, ProductNameMustNameOneFolderAndOneKey) {
    // Each bad name is paired with how the message shows it, with control characters as \x
    // escapes.
    const std::pair<const char*, const char*> bad[] = {{"", ""},
                                                       {".", "."},
                                                       {"..", ".."},
                                                       {"a/b", "a/b"},
                                                       {"Foo\\Bar", "Foo\\Bar"},
                                                       {"Tab\tbed", "Tab\\x09bed"},
                                                       {"Bell\x7f", "Bell\\x7f"}};
    for (const auto& [name, shown] : bad) {
        QString error;
        EXPECT_FALSE(CheckProductName(QString::fromUtf8(name), &error)) << name;
        EXPECT_EQ(error, QString("The product name \"%1\" cannot name an installation: it must be "
                                 "one folder name without '\\' or control characters.")
                             .arg(shown));
    }
    QString error;
    EXPECT_TRUE(CheckProductName("OrvanImager", &error));
    // Names of 250 characters, names with spaces and names with accented letters are accepted.
    EXPECT_TRUE(CheckProductName(QString(250, 'L'), &error));
    EXPECT_TRUE(CheckProductName("Rivuzé Pro", &error));
}

TEST(PackageDescription, AFileAboveTheBoundIsNotRead) {
    SandboxDir package;
    // The text is 8 bytes plus 1 MiB, just over the bound.
    WriteFileBytes(package.File("setup.cfg"), "App 1\nT\n" + QByteArray(1024 * 1024, 'x'));
    QString error;
    EXPECT_FALSE(ReadPackageDescription(package.Path(), &error));
    EXPECT_EQ(error, "The file " + package.File("setup.cfg") + " is larger than 1 MiB.");

    // "App 1\n" is 6 bytes, so with 1 MiB minus 6 filler bytes the file is exactly 1 MiB.
    WriteFileBytes(package.File("setup.cfg"), "App 1\n" + QByteArray(1024 * 1024 - 6, 'x'));
    error.clear();
    const auto description = ReadPackageDescription(package.Path(), &error);
    ASSERT_TRUE(description) << "exactly 1 MiB is read";
    EXPECT_EQ(description->productName, "App");
    EXPECT_EQ(error, "");
}

TEST(EntryUnits, FollowTheNameRules) {
    // setreg.chg counts 0 and .txt names 2, in any case, and .exe names 3 in any case. index.htm
    // counts 3 only in lower case. A name with a folder part, names such as Skins and the empty
    // name count 1.
    const std::pair<const char*, int> cases[] = {
        {"setreg.chg", 0}, {"SETREG.CHG", 0},      {"readme.txt", 2}, {"ReadMe.TXT", 2},
        {"App.exe", 3},    {"App.EXE", 3},         {"index.htm", 3},  {"INDEX.HTM", 1},
        {"skin.dl_", 1},   {"docs/readme.txt", 1}, {"Skins", 1},      {"", 1}};
    for (const auto& [name, units] : cases)
        EXPECT_EQ(EntryUnits(name), units) << name;
}

TEST(LineScanner, TakesFieldsAsTheScanningConversions) {
    // Leading spaces are skipped and 7 is read; the x then fails the next number, and the scanner
    // stays failed.
    LineScanner line("  7x 1");
    EXPECT_EQ(line.Number(), 7);
    EXPECT_EQ(line.Number(), std::nullopt) << "a conversion stops at the first non-digit";
    EXPECT_EQ(line.Number(), std::nullopt) << "and every later one fails";

    LineScanner fields("1 2 Software\\X Count 17");
    EXPECT_EQ(fields.Number(), 1);
    EXPECT_EQ(fields.Number(), 2);
    EXPECT_EQ(fields.Token(), "Software\\X");
    EXPECT_EQ(fields.Token(), "Count");
    EXPECT_EQ(fields.Number(), 17);
    EXPECT_EQ(fields.Token(), std::nullopt);

    // Number holds values to the 32-bit range and WideNumber to the 64-bit range; values that are
    // too large give the limits rather than failing.
    EXPECT_EQ(LineScanner("99999999999").Number(), 2147483647);
    EXPECT_EQ(LineScanner("-99999999999").Number(), -2147483647 - 1);
    EXPECT_EQ(LineScanner("+5").Number(), 5);
    EXPECT_EQ(LineScanner("-").Number(), std::nullopt);
    EXPECT_EQ(LineScanner("4294967295").WideNumber(), 4294967295);
    EXPECT_EQ(LineScanner("-4294967296").WideNumber(), -4294967296);
    EXPECT_EQ(LineScanner("99999999999999999999999").WideNumber(),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(LineScanner("-99999999999999999999999").WideNumber(),
              std::numeric_limits<qint64>::min());
}

TEST(TextLines, StripLineEndsAndReadEmptyPastTheEnd) {
    // A CRLF or LF ends each line, the last line needs no end, and past the end an empty line is
    // read.
    TextLines lines("one\r\ntwo\n\nlast");
    EXPECT_EQ(lines.Next(), "one");
    EXPECT_EQ(lines.Peek(), "two");
    EXPECT_EQ(lines.Next(), "two");
    EXPECT_EQ(lines.Next(), "");
    EXPECT_EQ(lines.Next(), "last");
    EXPECT_TRUE(lines.AtEnd());
    EXPECT_EQ(lines.Next(), "");
}

TEST(Folders, InstallationAndProgramFolders) {
    EXPECT_EQ(InstallationFolder("/opt", "App"), "/opt/App");
    EXPECT_EQ(InstallationFolder("/opt/", "App"), "/opt/App");
    EXPECT_EQ(InstallationFolder("/", "App"), "/App");
    // Paths are normalised, so /a/./b/../c becomes /a/c before App is joined.
    EXPECT_EQ(InstallationFolder("/a/./b/../c", "App"), "/a/c/App");
    // ProgramFolder is the folder that holds the given path; a relative path is taken from the
    // current folder.
    EXPECT_EQ(ProgramFolder("/media/cd/setup"), "/media/cd");
    EXPECT_EQ(ProgramFolder("/setup"), "/");
    EXPECT_EQ(ProgramFolder("setup"), QDir::currentPath());
}

TEST(Shortcuts, LinkNameReplacesTheLastFourCharacters) {
    // Every occurrence of the name's last four characters becomes .desktop, and any folder part is
    // dropped. So a.exe.exe gives a.desktop.desktop, and READ, which is wholly its own last four,
    // gives .desktop.
    const std::pair<const char*, const char*> cases[] = {
        {"Orvan-Rivuze.exe", "Orvan-Rivuze.desktop"},
        {"readme.txt", "readme.desktop"},
        {"Uninstall.exe", "Uninstall.desktop"},
        {"a.exe.exe", "a.desktop.desktop"},
        {"READ", ".desktop"},
        {"bin/tool.exe", "tool.desktop"}};
    for (const auto& [name, link] : cases)
        EXPECT_EQ(Shortcuts::LinkName(name), link) << name;
}

} // namespace
