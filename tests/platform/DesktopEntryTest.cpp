// Shortcuts as desktop entries: their text, their permissions, and the validator's verdict.
#include "platform/DesktopEntry.h"

#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/SandboxDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// desktop-file-validate's complaints about `path`; empty when it accepts the entry.
QString ValidatorComplaints(const QString& path) {
    // The validator is looked up on PATH. When it is absent, the helper returns a hint instead of
    // an empty string, so every check against "" fails with that hint rather than passing.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        return "desktop-file-validate is missing (scripts/ensure-deps.sh installs it)";
    QProcess process;
    process.start(validator, {path});
    process.waitForFinished();
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // Only standard output counts. The entry is accepted when the tool exits with 0 and prints
    // nothing; otherwise its output is returned and shows up in the failure message.
    return process.exitCode() == 0 && output.isEmpty() ? QString() : output;
}

// The program's name holds a dollar sign, double quotes and a percent sign, which the Exec key
// must escape. Name and Comment keep these characters as they are.
TEST(DesktopEntry, ProgramEntryQuotesItsTarget) {
    SandboxDir folder;
    const QString program = folder.File("My $App \"1\" 100%.exe");
    WriteFileBytes(program, "#!/bin/sh\n");
    // The owner execute bit is what makes the target count as a program, written as Exec with its
    // own quoted path; a file without the bit goes through xdg-open, as the later tests show.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const QString link = folder.File("My App.desktop");
    ASSERT_TRUE(platform::WriteDesktopEntry(
        link, {"My App", "Shortcut to My $App \"1\" 100%.exe", program, folder.Path(), false}));
    const QString exec = "Exec=\"" + folder.Path() + "/My \\\\$App \\\\\"1\\\\\" 100%%.exe\"\n";
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(link)),
              "[Desktop Entry]\nType=Application\nName=My App\n"
              "Comment=Shortcut to My $App \"1\" 100%.exe\n" +
                  exec + "Path=" + folder.Path() + "\n");
    // The entry file itself must end up executable, for Application and Link entries alike.
    EXPECT_TRUE(QFileInfo(link).isExecutable());
    EXPECT_EQ(ValidatorComplaints(link), "");
}

TEST(DesktopEntry, OtherFilesOpenWithTheirApplicationAndFoldersAreLinks) {
    SandboxDir folder;
    WriteFileBytes(folder.File("readme.txt"), "text");
    const QString readme = folder.File("readme.desktop");
    ASSERT_TRUE(
        platform::WriteDesktopEntry(readme, {"readme", "Shortcut to readme.txt",
                                             folder.File("readme.txt"), folder.Path(), false}));
    EXPECT_TRUE(ReadFileBytes(readme).contains("Exec=xdg-open \"" +
                                               folder.File("readme.txt").toUtf8() + "\"\n"));
    EXPECT_EQ(ValidatorComplaints(readme), "");

    QDir().mkpath(folder.File("Skins and more"));
    const QString skins = folder.File("Skins.desktop");
    ASSERT_TRUE(platform::WriteDesktopEntry(
        skins, {"Skins", "Shortcut to Skins", folder.File("Skins and more"), QString(), true}));
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(skins)),
              "[Desktop Entry]\nType=Link\nName=Skins\nComment=Shortcut to Skins\nURL=file://" +
                  folder.Path() + "/Skins%20and%20more\n");
    EXPECT_TRUE(QFileInfo(skins).isExecutable());
    EXPECT_EQ(ValidatorComplaints(skins), "");
}

// The uninstaller reads back what an entry opens: every entry written here gives its target.
TEST(DesktopEntry, TheTargetIsReadBackFromTheText) {
    SandboxDir folder;
    // The odd name holds a leading space, a backtick, a backslash, a percent sign, a hash and an
    // embedded newline, all of which must survive escaping and reading back.
    const QString odd = " My $App \"1\" `x` \\ 100% #\n.exe";
    WriteFileBytes(folder.File(odd), "#!/bin/sh\n");
    QFile::setPermissions(folder.File(odd), QFile::permissions(folder.File(odd)) | QFile::ExeOwner);
    // DesktopEntryTarget must return exactly the path DesktopEntryText wrote, whether Exec or URL
    // holds it. The third row writes the executable as a folder link, so the same odd name also
    // goes through URL encoding.
    const struct {
        QString target;
        bool folder;
    } rows[] = {{folder.File(odd), false},
                {folder.File("read me %.txt"), false},
                {folder.File(odd), true},
                {folder.File("Skins and more"), true}};
    for (const auto& row : rows) {
        const QByteArray text =
            platform::DesktopEntryText({"App", "Shortcut", row.target, folder.Path(), row.folder});
        EXPECT_EQ(platform::DesktopEntryTarget(text), row.target) << text.data();
    }
    // These two checks confirm which form each round trip used: the executable quoted directly in
    // Exec, and the readme behind xdg-open.
    EXPECT_TRUE(
        platform::DesktopEntryText({"", "", folder.File(odd), "", false}).contains("Exec=\""));
    EXPECT_TRUE(platform::DesktopEntryText({"", "", folder.File("read me %.txt"), "", false})
                    .contains("Exec=xdg-open"));

    // Each text must give nullopt rather than a guess. In order they hold: a field code after the
    // program, an unclosed quote, two Exec keys, a second section with its own Exec, no Type, no
    // group header, xdg-open with two paths, a URL that is not a file URL, a file URL with a host,
    // and one with a query.
    for (const QByteArray text : {
             "[Desktop Entry]\nType=Application\nExec=/opt/App/App.exe %f\n",
             "[Desktop Entry]\nType=Application\nExec=\"/opt/App/App.exe\n",
             "[Desktop Entry]\nType=Application\nExec=/opt/App/a\nExec=/bin/rm\n",
             "[Desktop Entry]\nType=Application\nExec=/opt/App/a\n[Desktop Action x]\nExec=/b\n",
             "[Desktop Entry]\nExec=/opt/App/a\n",
             "Type=Application\nExec=/opt/App/a\n",
             "[Desktop Entry]\nType=Application\nExec=xdg-open /opt/App/a /opt/App/b\n",
             "[Desktop Entry]\nType=Link\nURL=https://example.org/opt/App\n",
             "[Desktop Entry]\nType=Link\nURL=file://host/opt/App\n",
             "[Desktop Entry]\nType=Link\nURL=file:///opt/App?x\n",
         })
        EXPECT_EQ(platform::DesktopEntryTarget(text), std::nullopt) << text.data();
    // Comment lines, CRLF endings and spaces around '=' are accepted. Arguments after an unquoted
    // program are dropped, so only the program path comes back.
    EXPECT_EQ(platform::DesktopEntryTarget("# by hand\r\n[Desktop Entry]\r\nType = Application\r\n"
                                           "Exec = /opt/App/App.exe --full\r\n"),
              "/opt/App/App.exe");
}

// The missing parent folder is not created, so the write fails and WriteDesktopEntry returns
// false.
TEST(DesktopEntry, AnUnwritablePlaceFails) {
    SandboxDir folder;
    EXPECT_FALSE(platform::WriteDesktopEntry(folder.File("missing/App.desktop"),
                                             {"App", "Shortcut to App", "/bin/true", "/", false}));
}

} // namespace
