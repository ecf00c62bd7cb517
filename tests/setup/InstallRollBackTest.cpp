// Installations that cannot finish: a confirmed Abort, bad packages, places that cannot be
// written. Each leaves the machine as it was and the installation not marked installed.
#include "tests/setup/InstallEngineFixture.h"

#include <QFileInfo>

namespace {

using platform::MsgAnswer;
using Outcome = InstallEngine::Outcome;

// Fixture for installations that must fail and be undone. Folder is the installation folder for
// the product Prod under the program files folder.
class InstallRollBackTest : public InstallEngineFixture {
protected:
    // What a user had before: an older installation folder with their own readme.txt and
    // log, a desktop entry of the same name, and a file of theirs in the system folder.
    void MakeUsersFiles() {
        QDir().mkpath(Folder());
        QDir().mkpath(m_folders.desktop);
        QDir().mkpath(m_folders.system);
        // readme.txt and uninstall.log carry names that the installation also writes into the
        // folder. Machine() therefore comes back equal only if a rollback restores these files
        // rather than deleting them.
        WriteFileBytes(Folder() + "/readme.txt", "my own notes");
        WriteFileBytes(Folder() + "/uninstall.log", "an older log");
        WriteFileBytes(m_folders.desktop + "/App.desktop", "my own launcher");
        WriteFileBytes(m_folders.system + "/lib.dll", "my own library");
    }
    QString Folder() const { return m_folders.programFiles + "/Prod"; }
};

TEST_F(InstallRollBackTest, ConfirmedAbortPutsTheMachineBack) {
    MakePackage("Prod 1\nT\n7\nApp.exe\nreadme.txt\nlib.dll\nx.tab\n",
                {"App.exe", "readme.txt", "lib.dll", "x.tab"});
    MakeUsersFiles();
    ASSERT_TRUE(Engine().StartUp(false));
    // The snapshot is taken after StartUp, so only what Install does and undoes is compared.
    const auto before = Machine();
    // The fake progress window asks to abort at its fourth pump, and the queued Yes confirms
    // leaving. The installation therefore stops partway and must be undone.
    m_progress.abortAtPump = 4;
    m_boxes.Answer(MsgAnswer::Yes);

    EXPECT_EQ(Engine().Install(), Outcome::Failed);
    EXPECT_EQ(Machine(), before);
    ASSERT_GE(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Do you want to exit the installation ?");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Prod Installation");
    // Each logged file is named as it goes.
    EXPECT_EQ(
        BoxTexts().mid(1),
        QStringList({m_folders.desktop + "/App.desktop",
                     m_folders.programsMenu + "/Prod/App.desktop", Folder() + "/App.exe",
                     m_folders.programsMenu + "/Prod/readme.desktop", Folder() + "/readme.txt"}));
    // An empty status means no installation mark was left in the installer store under ProdT, the
    // product followed by the tag.
    EXPECT_EQ(Status("ProdT"), "");
    EXPECT_TRUE(m_shell.Starts().isEmpty()) << "nothing registered or run";
    EXPECT_FALSE(m_progress.open);
}

// Answering No to the abort question clears the request once, and the installation runs to its
// end.
TEST_F(InstallRollBackTest, AbortAnsweredNoGoesOn) {
    MakePackage("Prod 1\nT\n2\na.txt\nb.txt\n", {"a.txt", "b.txt"});
    m_progress.abortAtPump = 1;
    m_boxes.Answer(MsgAnswer::No);
    EXPECT_EQ(StartAndInstall(), Outcome::Installed);
    EXPECT_EQ(m_progress.cleared, 1);
    EXPECT_EQ(ReadFileBytes(Folder() + "/b.txt"), "content of b.txt");
    EXPECT_EQ(Status("ProdT"), "Installed");
}

// One refused package: a trace name, the setup.cfg text, the files put into the package, and the
// expected first message, where %1 stands for the installation folder.
struct BadPackageCase {
    const char* name;
    QByteArray description;
    QStringList files;
    QString message;
};

TEST_F(InstallRollBackTest, BadPackagesAreRefusedAndRolledBack) {
    // In the count-beyond case, the third entry is read past the end of the text, where an empty
    // line is read; that is why its message names an empty file.
    const BadPackageCase cases[] = {
        {"file not in the package",
         "Prod 1\nT\n2\na.txt\ngone.txt\n",
         {"a.txt"},
         "The package file gone.txt is missing."},
        {"count beyond the entries",
         "Prod 1\nT\n3\na.txt\nb.txt\n",
         {"a.txt", "b.txt"},
         "The package file  is missing."},
        {"count short of the entries",
         "Prod 1\nT\n1 1\na.txt\nb.txt\n",
         {"a.txt", "b.txt"},
         "The package file b.txt is missing."},
        {"no uninstaller",
         "Prod 1\nT\n1\na.txt\n",
         {"a.txt"},
         "The package file setup.un is missing."},
        {"a folder where a file goes",
         "Prod 1\nT\n2\na.txt\nblock.txt\n",
         {"a.txt", "block.txt"},
         "Failed to install %1/block.txt"},
    };
    // Each case starts from a fresh setup and an emptied package folder, so no file from an
    // earlier case stays in the package.
    for (const BadPackageCase& c : cases) {
        SCOPED_TRACE(c.name);
        RestartSetup();
        QDir(m_folders.package).removeRecursively();
        QDir().mkpath(m_folders.package);
        MakePackage(c.description, c.files);
        // MakePackage places a setup.un, so it is removed only for the case that expects it to be
        // missing.
        if (c.message.startsWith("The package file setup.un"))
            QFile::remove(Package("setup.un"));
        MakeUsersFiles();
        // A folder already standing where block.txt must be written makes that write fail, and the
        // installation must still be rolled back.
        if (c.message.contains("block.txt"))
            QDir().mkpath(Folder() + "/block.txt");
        const auto before = Machine();
        EXPECT_EQ(StartAndInstall(), Outcome::Failed);
        EXPECT_EQ(Machine(), before);
        EXPECT_EQ(BoxTexts().value(0), QString(c.message).replace("%1", Folder()));
        EXPECT_EQ(m_boxes.Shown().value(0).caption, "Install Error !!!");
        EXPECT_EQ(Status("ProdT"), "");
        // The folder is removed so that the next case's MakeUsersFiles starts from the user's
        // files alone.
        QDir(Folder()).removeRecursively();
    }
}

// Names the uninstaller would refuse are refused before anything is written: no folder, no
// file, and no earlier installation removed.
TEST_F(InstallRollBackTest, NamesTheUninstallerWouldRefuseAreRefusedFirst) {
    // Each case must end as Abandoned, not Failed: nothing is written, so nothing is rolled back
    // and the old uninstaller is never started. Control characters appear in the messages as \x
    // escapes, a tab as \x09.
    const BadPackageCase cases[] = {
        {"entry above the folder",
         "Prod 1\nT\n2\na.txt\n../../x.txt\n",
         {"a.txt"},
         "The package file ../../x.txt lies outside the installation folder."},
        {"absolute entry",
         "Prod 1\nT\n1\n/etc/hostname\n",
         {},
         "The package file /etc/hostname lies outside the installation folder."},
        {"folder above the installation",
         "Prod 1\nT\n1 1\na.txt\n..\n",
         {"a.txt"},
         "The package file .. lies outside the installation folder."},
        {"empty part",
         "Prod 1\nT\n1\nsub//a.txt\n",
         {"sub/a.txt"},
         "The package name sub//a.txt holds an empty or \".\" part."},
        {"dot folder",
         "Prod 1\nT\n0 1\n.\n",
         {},
         "The package name . holds an empty or \".\" part."},
        {"the log",
         "Prod 1\nT\n1\nUninstall.LOG\n",
         {"Uninstall.LOG"},
         "The package name Uninstall.LOG would replace the installer's own uninstall.log."},
        {"the packed uninstaller",
         "Prod 1\nT\n1\nuninstall.ex_\n",
         {"uninstall.ex_"},
         "The package name uninstall.ex_ would replace the installer's own Uninstall.exe."},
        {"the kept files",
         "Prod 1\nT\n1\n.setup-kept/0\n",
         {".setup-kept/0"},
         "The package name .setup-kept/0 would replace the installer's own .setup-kept."},
        {"a folder named as the uninstaller",
         "Prod 1\nT\n0 1\nUninstall.exe\n",
         {"Uninstall.exe/x"},
         "The package name Uninstall.exe would replace the installer's own Uninstall.exe."},
        {"a control character",
         "Prod 1\nT\n1\na\tb.txt\n",
         {"a\tb.txt"},
         "The package name a\\x09b.txt holds a control character."},
        {"a line feed in a folder's file",
         "Prod 1\nT\n0 1\nSkins\n",
         {"Skins/a\nb.bmp"},
         "The package file Skins/a\\x0ab.bmp holds a control character."},
    };
    // An earlier installation whose uninstaller would be started by an upgrade.
    QDir().mkpath(m_machine.File("old"));
    // An earlier installation with an uninstaller and a log; the store writes below mark it
    // installed under ProdT, with this folder as its uninstall path.
    WriteFileBytes(m_machine.File("old/Uninstall.exe"), "old uninstaller");
    WriteFileBytes(m_machine.File("old/uninstall.log"), "old log");
    for (const BadPackageCase& c : cases) {
        SCOPED_TRACE(c.name);
        RestartSetup();
        QDir(m_folders.package).removeRecursively();
        QDir().mkpath(m_folders.package);
        MakePackage(c.description, c.files);
        InstallerStore store(m_registry);
        store.WriteText("Installations", "ProdT", "Installed");
        store.WriteText("UninstallPath", "ProdUninstallPath", m_machine.File("old"));
        const auto before = Machine();
        ASSERT_TRUE(Engine().StartUp(false));
        EXPECT_EQ(Engine().Install(), Outcome::Abandoned);
        // The first box is not checked; the refusal must be the only box after it.
        EXPECT_EQ(BoxTexts().mid(1), QStringList{c.message});
        EXPECT_EQ(Machine(), before);
        EXPECT_TRUE(m_shell.Starts().isEmpty());
    }
}

// A symbolic link planted below the installation folder is never written through: the
// installation is refused, naming it, and rolled back.
TEST_F(InstallRollBackTest, LinksBelowTheInstallationFolderAreNotWrittenThrough) {
    // link is the path, relative to the installation folder, where a symbolic link to the
    // elsewhere folder is planted.
    struct LinkCase {
        const char* name;
        QByteArray description;
        QStringList files;
        QString link;
    };
    // In the kept-files case, the package's readme.txt meets the user's readme.txt from
    // MakeUsersFiles, and .setup-kept is the link.
    const LinkCase cases[] = {
        {"a folder entry", "Prod 1\nT\n1 1\na.txt\nSkins\n", {"a.txt", "Skins/s.bmp"}, "Skins"},
        {"a folder on a file's way", "Prod 1\nT\n1\ndocs/a.txt\n", {"docs/a.txt"}, "docs"},
        {"the kept files", "Prod 1\nT\n2\nreadme.txt\n", {"readme.txt"}, ".setup-kept"},
    };
    const QString elsewhere = m_machine.File("elsewhere");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        RestartSetup();
        QDir(m_folders.package).removeRecursively();
        QDir().mkpath(m_folders.package);
        MakePackage(c.description, c.files);
        MakeUsersFiles();
        QDir().mkpath(elsewhere);
        // The link is planted after MakeUsersFiles has made the folder. Without the link the case
        // would test nothing, so failing to make it stops the test.
        ASSERT_TRUE(QFile::link(elsewhere, Folder() + "/" + c.link));
        const auto before = Machine();
        EXPECT_EQ(StartAndInstall(), Outcome::Failed);
        EXPECT_EQ(BoxTexts().value(0),
                  "Setup does not write through the symbolic link " + Folder() + "/" + c.link);
        EXPECT_EQ(Machine(), before);
        // The link's target must stay empty: no file was written through the link.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_EQ(Status("ProdT"), "");
        QDir(Folder()).removeRecursively();
    }
}

// Two places fail. First, the base folder handed to the host is a regular file, so no installation
// folder can be made and the engine gives up as Abandoned with nothing changed. Then the desktop
// folder is a file, so making the shortcut fails and the installation ends as Failed and is
// undone.
TEST_F(InstallRollBackTest, PlacesThatCannotBeMadeGiveTheirMessages) {
    MakePackage("Prod 1\nT\n4\nApp.exe\nreadme.txt\n", {"App.exe", "readme.txt"});
    // A file where the base folder or the desktop folder should be.
    WriteFileBytes(m_machine.File("not-a-folder"), "x");
    m_host = UnattendedHost(m_machine.File("not-a-folder"));
    const auto before = Machine();
    EXPECT_EQ(StartAndInstall(), Outcome::Abandoned);
    EXPECT_EQ(BoxTexts(), QStringList{"Failed to create directory"});
    EXPECT_EQ(Machine(), before);

    // A fresh setup and a host with its usual folders, so that only the desktop is broken in the
    // second part.
    RestartSetup();
    m_host = UnattendedHost();
    WriteFileBytes(m_folders.desktop, "not a folder");
    const auto before2 = Machine();
    EXPECT_EQ(StartAndInstall(), Outcome::Failed);
    EXPECT_EQ(BoxTexts().value(0), "Unable to create the shortcut.\nThe Installer package is "
                                   "corrupt.\nContact your system administrator.\n");
    EXPECT_EQ(Machine(), before2);
    EXPECT_EQ(Status("ProdT"), "");
}

} // namespace
