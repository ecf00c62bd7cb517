// The shell's "open" with real processes: batch files through /bin/sh, programs themselves.
#include "platform/ProcessShell.h"

#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"

#include <QFileInfo>

namespace {

// The .bat file runs through /bin/sh with the given folder as its working directory. The argument
// string is split like a command line, so the quoted "one two" arrives as a single $1. Open
// returns only after the script has ended, which is why the output files can be read straight
// away.
TEST(ProcessShell, RunsABatchFileInItsFolderAndWaitsForItsEnd) {
    SandboxDir folder;
    WriteFileBytes(folder.File("setup.bat"), "pwd > where.txt\necho \"$1\" > args.txt\n");
    platform::ProcessShell shell;
    ASSERT_TRUE(shell.Open(folder.File("setup.bat"), "\"one two\"", folder.Path(), 3000));
    EXPECT_EQ(ReadFileBytes(folder.File("where.txt")), folder.Path().toUtf8() + "\n");
    EXPECT_EQ(ReadFileBytes(folder.File("args.txt")), "one two\n");
}

TEST(ProcessShell, StartsProgramsButNoOtherFile) {
    SandboxDir folder;
    const QString program = folder.File("Uninstall.exe");
    WriteFileBytes(program, "#!/bin/sh\necho \"$1\" > started.txt\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    platform::ProcessShell shell;
    // The target has the owner execute bit, so it is started directly and receives AUTO as its
    // first argument.
    ASSERT_TRUE(shell.Open(program, "AUTO", folder.Path(), 3000));
    EXPECT_EQ(ReadFileBytes(folder.File("started.txt")), "AUTO\n");

    WriteFileBytes(folder.File("notes.txt"), "text");
    // A plain text file is refused instead of being opened with some other application, and a
    // missing program fails.
    EXPECT_FALSE(shell.Open(folder.File("notes.txt"), QString(), folder.Path(), 0));
    EXPECT_FALSE(shell.Open(folder.File("missing.exe"), QString(), folder.Path(), 0));
}

} // namespace
