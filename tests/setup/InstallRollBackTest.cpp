// Installations that cannot finish: a confirmed Abort, bad packages, places that cannot be
// written. Each leaves the machine as it was and the installation not marked installed.
#include "tests/setup/InstallEngineFixture.h"

#include <QFileInfo>

namespace {

using platform::MsgAnswer;
using Outcome = InstallEngine::Outcome;

class InstallRollBackTest : public InstallEngineFixture {
protected:
    // What a user had before: an older installation folder with their own readme.txt and
    // log, a desktop entry of the same name, and a file of theirs in the system folder.
    void MakeUsersFiles() {
        QDir().mkpath(Folder());
        QDir().mkpath(m_folders.desktop);
        QDir().mkpath(m_folders.system);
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
    const auto before = Machine();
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
    EXPECT_EQ(Status("ProdT"), "");
    EXPECT_TRUE(m_shell.Starts().isEmpty()) << "nothing registered or run";
    EXPECT_FALSE(m_progress.open);
}

TEST_F(InstallRollBackTest, AbortAnsweredNoGoesOn) {
    MakePackage("Prod 1\nT\n2\na.txt\nb.txt\n", {"a.txt", "b.txt"});
    m_progress.abortAtPump = 1;
    m_boxes.Answer(MsgAnswer::No);
    EXPECT_EQ(StartAndInstall(), Outcome::Installed);
    EXPECT_EQ(m_progress.cleared, 1);
    EXPECT_EQ(ReadFileBytes(Folder() + "/b.txt"), "content of b.txt");
    EXPECT_EQ(Status("ProdT"), "Installed");
}

struct BadPackageCase {
    const char* name;
    QByteArray description;
    QStringList files;
    QString message;
};

TEST_F(InstallRollBackTest, BadPackagesAreRefusedAndRolledBack) {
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
        {"no uninstaller",
         "Prod 1\nT\n1\na.txt\n",
         {"a.txt"},
         "The package file setup.un is missing."},
        {"a folder where a file goes",
         "Prod 1\nT\n2\na.txt\nblock.txt\n",
         {"a.txt", "block.txt"},
         "Failed to install %1/block.txt"},
    };
    for (const BadPackageCase& c : cases) {
        SCOPED_TRACE(c.name);
        RestartSetup();
        QDir(m_folders.package).removeRecursively();
        QDir().mkpath(m_folders.package);
        MakePackage(c.description, c.files);
        if (c.message.startsWith("The package file setup.un"))
            QFile::remove(Package("setup.un"));
        MakeUsersFiles();
        if (c.message.contains("block.txt"))
            QDir().mkpath(Folder() + "/block.txt");
        const auto before = Machine();
        EXPECT_EQ(StartAndInstall(), Outcome::Failed);
        EXPECT_EQ(Machine(), before);
        EXPECT_EQ(BoxTexts().value(0), QString(c.message).replace("%1", Folder()));
        EXPECT_EQ(m_boxes.Shown().value(0).caption, "Install Error !!!");
        EXPECT_EQ(Status("ProdT"), "");
        QDir(Folder()).removeRecursively();
    }
}

TEST_F(InstallRollBackTest, PlacesThatCannotBeMadeGiveTheirMessages) {
    MakePackage("Prod 1\nT\n4\nApp.exe\nreadme.txt\n", {"App.exe", "readme.txt"});
    // A file where the base folder or the desktop folder should be.
    WriteFileBytes(m_machine.File("not-a-folder"), "x");
    m_host = UnattendedHost(m_machine.File("not-a-folder"));
    const auto before = Machine();
    EXPECT_EQ(StartAndInstall(), Outcome::Abandoned);
    EXPECT_EQ(BoxTexts(), QStringList{"Failed to create directory"});
    EXPECT_EQ(Machine(), before);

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
