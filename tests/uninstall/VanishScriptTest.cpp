// vanish.bat run by /bin/sh as the uninstaller leaves it behind: Uninstall.exe goes, the
// installation folder goes only when empty, the script deletes itself, whatever the folder
// is called.
#include "uninstall/core/VanishScript.h"

#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/SandboxDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// Each row runs the script in a fresh sandbox. The names cover a leading "-", quotes, "$",
// backticks and non-ASCII, once with a user's file left in the folder.
TEST(VanishScript, RemovesTheProgramTheEmptyFolderAndItself) {
    const QString odd = "My 'App' $HOME `x` \"Ü\"";
    const struct {
        QString name;
        bool userFile;
    } rows[] = {{"App", false}, {"-n", false}, {odd, false}, {odd, true}};
    for (const auto& [name, userFile] : rows) {
        SCOPED_TRACE(name.toStdString() + (userFile ? " with a user's file" : ""));
        SandboxDir machine;
        const QString folder = machine.File(name);
        const QString script = machine.File("tmp/" + QString(vanish::kFileName));
        QDir().mkpath(machine.File("tmp"));
        QDir().mkpath(folder);
        WriteFileBytes(folder + "/Uninstall.exe", "the uninstaller");
        // A neighbouring App.exe outside the folder must survive the script.
        WriteFileBytes(machine.File("App.exe"), "a neighbour");
        if (userFile)
            WriteFileBytes(folder + "/mine.txt", "the user's own");
        ASSERT_TRUE(vanish::WriteScript(script, vanish::ScriptText(folder, script)));
        // Everything in the sandbox apart from the folder and tmp is recorded, so any other change
        // made by the script shows up in the comparison.
        const QStringList around = Without(FolderSnapshot(machine.Path()), {name, "tmp"});

        QProcess shell;
        // The shell runs inside the very folder the script has to remove.
        shell.setWorkingDirectory(folder);
        shell.start("/bin/sh", {script});
        ASSERT_TRUE(shell.waitForFinished(20000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

        EXPECT_FALSE(QFileInfo::exists(folder + "/Uninstall.exe"));
        // The folder remains exactly when the user's file keeps it from being empty.
        EXPECT_EQ(QFileInfo::exists(folder), userFile);
        if (userFile) {
            EXPECT_EQ(ReadFileBytes(folder + "/mine.txt"), "the user's own");
        }
        EXPECT_FALSE(QFileInfo::exists(script));
        EXPECT_EQ(Without(FolderSnapshot(machine.Path()), {name, "tmp"}), around);
    }
}

TEST(VanishScript, EveryPathIsQuotedAndEveryLoopBounded) {
    const QByteArray text = vanish::ScriptText("/opt/My App", "/tmp/vanish.bat");
    // Both paths are assigned once in single quotes. Every later use quotes the variable and ends
    // the options with "--".
    EXPECT_TRUE(text.contains("f='/opt/My App'\n"));
    EXPECT_TRUE(text.contains("s='/tmp/vanish.bat'\n"));
    EXPECT_TRUE(text.contains("rm -f -- \"$f/Uninstall.exe\"\n"));
    EXPECT_TRUE(text.contains("rmdir -- \"$f\" 2>/dev/null\n"));
    // Each of the three retry loops compares its counter with a limit, so none can spin forever.
    EXPECT_EQ(text.count("while :; do"), 3);
    EXPECT_EQ(text.count("[ \"$n\" -lt "), 3) << "each loop gives up after its tries";
    EXPECT_TRUE(text.endsWith("rm -f -- \"$s\"\n"));
}

} // namespace
