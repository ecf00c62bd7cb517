// The removal through its ports: start-up checks, the logged items and folder groups, the
// marks in the installer store, the uninstall scripts and the exit steps, on the virtual clock.
#include "tests/uninstall/RemovalFixture.h"
#include "uninstall/core/VanishScript.h"

namespace {

using platform::MsgIcon;
using platform::RegistryRoot;

// Key under the local machine root that the exit steps delete for App; the exit-step test plants a
// sibling key, Other, beside it, and Other must outlive it.
const QString kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";

// Adds a typical installation to the sandboxed machine of RemovalFixture. The tests below share
// its log, files and snapshot, or change them line by line.
class RemovalEngineTest : public RemovalFixture {
protected:
    // The log setup writes for App.exe, readme.txt, comp.ocx, x.dl_ and the folder Skins.
    QStringList TypicalLog() const {
        const QString d = m_folders.install;
        const QString g = Group();
        // Line one is the product and line two its tag, which together give the store key AppPro.
        // Line three holds the item count and the folder group count. The eight items run from the
        // desktop entry to the folder Skins, and the lines after Skins belong to the one folder
        // group.
        return {"App",
                "Pro",
                "8 1",
                Path("Desktop/App.desktop"),
                g + "/App.desktop",
                d + "/App.exe",
                g + "/readme.desktop",
                d + "/readme.txt",
                d + "/x.dll",
                g + "/Uninstall.desktop",
                d + "/Skins",
                "2",
                d + "/Skins/a.bmp",
                d + "/Skins/b.bmp",
                g + "/Skins.desktop"};
    }
    // The order of steps matters. The store mark and the system component come before the
    // snapshot, so m_before keeps them. The placed files and the log come after it, so every one
    // of them must be gone for Machine() to equal m_before again.
    void InstallTypical() {
        // Marks App as having system components and puts comp.ocx into the system folder; the full
        // removal must leave that file where it is.
        InstallerStore(m_registry).WriteNumber("SysDlls", "AppSystemDlls", 1);
        WriteFileBytes(Path("system/comp.ocx"), "a component");
        m_before = Machine();
        const QStringList log = TypicalLog();
        // Indices 3 to 9: the seven files and shortcuts, from the desktop entry to
        // Uninstall.desktop. Shortcuts become desktop entries that lead to an App program; other
        // files hold their own names.
        Place(log.mid(3, 7));
        // Indices 12 to 14: the two bitmaps in Skins and the Skins shortcut in the group. Placing
        // them also creates the folder Skins itself.
        Place(log.mid(12, 3));
        WriteLog(log);
    }
    // Machine snapshot taken before the installation's own files are placed; a full removal must
    // return the machine to exactly this state.
    QStringList m_before;
};

TEST_F(RemovalEngineTest, TheLoggedInstallationGoesAndNothingElse) {
    InstallTypical();
    // On failure, the texts of every box shown so far are printed, which tells which start-up
    // check refused.
    ASSERT_TRUE(StartAndRemove()) << BoxTexts().join("|").toStdString();

    EXPECT_EQ(Machine(), m_before) << "only Uninstall.exe and the system file stay";
    EXPECT_EQ(Status(), "Uninstalled");
    EXPECT_TRUE(Engine().Refused().isEmpty());
    EXPECT_TRUE(Engine().RemovalDone());
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
    // There are seven statuses for the eight items, and the folder Skins gets none. App.desktop
    // appears twice: first for the desktop's entry, then for the program group's.
    EXPECT_EQ(
        m_host.statuses,
        QStringList({"Deleting Shortcut : .....\\App.desktop",
                     "Deleting Shortcut : .....\\App.desktop", "Deleting File : .....\\App.exe",
                     "Deleting Shortcut : .....\\readme.desktop",
                     "Deleting File : .....\\readme.txt", "Deleting File : .....\\x.dll",
                     "Deleting Shortcut : .....\\Uninstall.desktop"}));
    // Range and position both end at 7000, so the progress bar is full after the seven shown
    // items.
    EXPECT_EQ(m_host.range, 7000);
    EXPECT_EQ(m_host.pos, 7000);
    // 500 ms before each item, 2 ms before each deletion of the folder group, 20 ms before the log.
    EXPECT_EQ(m_loop.Now(), 7 * 500 + 3 * 2 + 20);
    // With nothing refused or left undeleted, ReportRefused shows no box and writes no list file.
    Engine().ReportRefused();
    EXPECT_TRUE(m_boxes.Shown().isEmpty()) << "nothing to report";
    EXPECT_TRUE(Engine().RefusedList().isEmpty());
}

// Each refused line is shown for the half second before the next item; the removal then ends
// with how many were not removed and why, and their list stays in the temporary folder.
TEST_F(RemovalEngineTest, RefusedLinesEndWithTheirCountWhyAndTheirList) {
    InstallTypical();
    const QStringList refused{Path("Desktop/other-app.desktop"), Path("system/shared.ocx")};
    QStringList log = TypicalLog();
    // Two extra item lines, so the item count goes from 8 to 10 while the folder group count stays
    // 1.
    log[2] = "10 1";
    // This insert moves the desktop entry to index 4. The second insert, at 5, then lands between
    // the two App.desktop shortcuts, which interleaves the statuses as checked below.
    log.insert(3, refused[0]);
    log.insert(5, refused[1]);
    WriteLog(log);
    ASSERT_TRUE(StartAndRemove());

    EXPECT_EQ(Engine().Refused(), refused);
    EXPECT_EQ(m_host.statuses.mid(0, 4), QStringList({RemovalEngine::RefusedText(refused[0]),
                                                      "Deleting Shortcut : .....\\App.desktop",
                                                      RemovalEngine::RefusedText(refused[1]),
                                                      "Deleting Shortcut : .....\\App.desktop"}));
    // Nine shown items (two refused, seven deleted) at 500 ms each, so a refused line costs the
    // same pause as a deletion.
    EXPECT_EQ(m_loop.Now(), 9 * 500 + 3 * 2 + 20);
    // The temporary folder is left out of both snapshots; everything else must match the state
    // before the installation.
    EXPECT_EQ(Without(Machine(), {"tmp"}), Without(m_before, {"tmp"}))
        << "another program's desktop entry and the system folder's component stay";
    EXPECT_TRUE(m_boxes.Shown().isEmpty()) << "said after the removal's own message";

    // Only this call shows the warning and writes the list; until now the removal showed no box,
    // as checked above.
    Engine().ReportRefused();
    const QString list = Engine().RefusedList();
    EXPECT_EQ(QFileInfo(list).path(), Path("tmp"));
    EXPECT_TRUE(QFileInfo(list).fileName().startsWith("uninstall-App-not-removed-"));
    // One refused path per line, each ended by CR LF, in the order the log gave them.
    EXPECT_EQ(ReadFileBytes(list), (refused.join("\r\n") + "\r\n").toUtf8());
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text,
              "2 lines of the uninstall log were not removed: they name things that the "
              "installation did not make.\n\nOnly files and folders inside " +
                  m_folders.install + ", the program group " + Group() +
                  " and the desktop entries that lead into " + m_folders.install +
                  " are removed, never through a symbolic link; the system folder's components "
                  "stay.\n\nThe lines are kept in " +
                  list + ".");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Uninstall App");
    EXPECT_EQ(m_boxes.Shown()[0].icon, MsgIcon::Warning);
}

// A file of the installation that cannot be deleted (here a folder stands in its place,
// which no one can delete as a file) is told at the end with the refused lines, not passed
// over as removed.
TEST_F(RemovalEngineTest, AFileThatCannotBeDeletedIsToldAndListed) {
    // A folder with a file inside sits at the path of a logged file, so deleting it as a file
    // fails without locking anything.
    const QString stuck = Path("opt/App/stuck.dat");
    ASSERT_TRUE(QDir().mkpath(stuck + "/inside"));
    // A log of one item and no folder groups, without InstallTypical, so the stuck path is the
    // only thing to remove.
    WriteLog({"App", "Pro", "1 0", stuck});
    ASSERT_TRUE(StartAndRemove());
    EXPECT_EQ(Engine().Undeleted(), QStringList{stuck});
    Engine().ReportRefused();
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_TRUE(m_boxes.LastText().startsWith(
        "1 of the installation's files could not be deleted (in use, or on a disk that cannot "
        "be written): please remove them by hand.\n\nThe line is kept in "))
        << m_boxes.LastText().toStdString();
    // The undeleted path goes into the same list file as refused lines, also ended by CR LF.
    EXPECT_EQ(ReadFileBytes(Engine().RefusedList()), stuck.toUtf8() + "\r\n");
}

TEST_F(RemovalEngineTest, ARefusedListThatCannotBeWrittenIsSaidSo) {
    // A temporary folder that does not exist makes writing the list fail.
    m_folders.temp = Path("no such folder");
    // .bashrc lies outside the installation folder, the program group and the desktop, so it is
    // refused. That gives ReportRefused a list to try to write.
    WriteLog({"App", "Pro", "1 0", Path("home/.bashrc")});
    ASSERT_TRUE(StartAndRemove());
    Engine().ReportRefused();
    // When the file cannot be written, the list path stays empty and the message names the folder
    // instead of a file.
    EXPECT_TRUE(Engine().RefusedList().isEmpty());
    EXPECT_TRUE(m_boxes.LastText().startsWith(
        "1 line of the uninstall log was not removed: it names something that the installation "
        "did not make.\n\n"));
    EXPECT_TRUE(m_boxes.LastText().endsWith("\n\nTheir list could not be written to " +
                                            m_folders.temp + "."));
    EXPECT_EQ(ReadFileBytes(Path("home/.bashrc")), "a user's shell settings");
}

// An entry count alone: the items, and no folder groups.
TEST_F(RemovalEngineTest, ALineThreeWithOneNumberRemovesNoFolderGroup) {
    InstallTypical();
    // Indices 0 to 9 cut off the folder Skins and the folder group. The count of 8 then finds only
    // seven item lines before the log ends, and the status still reaches Uninstalled.
    QStringList log = TypicalLog().mid(0, 10);
    log[2] = "8";
    WriteLog(log);
    ASSERT_TRUE(StartAndRemove());
    EXPECT_FALSE(QFileInfo::exists(Install("App.exe")));
    EXPECT_TRUE(QFileInfo::exists(Install("Skins/a.bmp")));
    EXPECT_TRUE(QFileInfo::exists(Group() + "/Skins.desktop"));
    // The group still holds Skins.desktop, so it is not removed.
    EXPECT_TRUE(QFileInfo::exists(Group())) << "a program group that is not empty stays";
    EXPECT_EQ(Status(), "Uninstalled");
}

// Each row pairs a path with its status text. The word Shortcut goes with the suffix lnk, in any
// letter case, or desktop; File goes with any other suffix or none.
TEST_F(RemovalEngineTest, StatusTexts) {
    const struct {
        QString path;
        QString text;
    } rows[] = {
        {"/a.txt", "Deleting File : .....\\/a.txt"},
        {"/opt/App/lnk", "Deleting File : .....\\/opt/App/lnk"},
        {"/opt/App/readme.txt", "Deleting File : .....\\readme.txt"},
        {"/d/x.lnk", "Deleting Shortcut : ...../d/x.lnk"},
        {"/opt/Product/x.LnK", "Deleting Shortcut : .....\\x.LnK"},
        {"/home/u/Desktop/App.desktop", "Deleting Shortcut : .....\\App.desktop"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RemovalEngine::DeletingText(row.path), row.text) << row.path.toStdString();
}

// The line must equal AUTO apart from letter case. Spaces, a slash, extra words, a longer word and
// an empty line all fail.
TEST_F(RemovalEngineTest, AutomaticModeIsTheWordAutoInAnyCase) {
    for (const QString line : {"AUTO", "auto", "Auto", "aUtO"})
        EXPECT_TRUE(RemovalEngine::AutomaticMode(line)) << line.toStdString();
    for (const QString line : {"AUTO ", "/AUTO", " AUTO", "AUTO x", "", "AUTOMATIC"})
        EXPECT_FALSE(RemovalEngine::AutomaticMode(line)) << line.toStdString();
}

// Every failing start-up check shows exactly one error box and leaves both the files and the store
// as they were.
TEST_F(RemovalEngineTest, StartUpChecksEndTheProgramAndChangeNothing) {
    struct Row {
        const char* name;
        QByteArray log;
        QString key;
        QString status;
        QString text;
        QString caption;
    };
    const QString uninstallError = "Uninstall Error !!!";
    const QString wizard = "Can't initialize the unintstall wizard.";
    // The caption is built from the product on line one, so the empty log gives "Uninstall " with
    // nothing after it. A missing log, or a product of .. or one holding a backslash, gets the
    // general error caption.
    const Row rows[] = {
        {"no log", QByteArray(), "AppPro", "Installed", "Can't initialize uninstaller ",
         uninstallError},
        {"already removed", "App\r\nPro\r\n1 0\r\n", "AppPro", "Uninstalled", wizard,
         "Uninstall App"},
        {"never marked", "App\r\nPro\r\n1 0\r\n", "AppPro", QString(), wizard, "Uninstall App"},
        {"empty log", "", "AppPro", "Installed", wizard, "Uninstall "},
        {"a product that is no folder name", "..\r\nPro\r\n1 0\r\n", "..Pro", "Installed",
         "Can't initialize uninstaller ", uninstallError},
        {"a product that is a key path", "A\\B\r\nPro\r\n1 0\r\n", "A\\BPro", "Installed",
         "Can't initialize uninstaller ", uninstallError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with no log and writes one only when its bytes are not null. A null
        // array means no file; an empty array means an empty file.
        QFile::remove(Install("uninstall.log"));
        if (!row.log.isNull())
            WriteFileBytes(Install("uninstall.log"), row.log);
        // Clears the installer's key under the current user, so a row with a null status leaves
        // AppPro with no mark at all.
        m_registry.DeleteKey(RegistryRoot::CurrentUser, "Software\\Brisk_Installer");
        if (!row.status.isNull())
            InstallerStore(m_registry).WriteText("Installations", row.key, row.status);
        const QStringList before = Machine();
        // The current user's store file is compared byte for byte after the failed start, to show
        // nothing was written.
        const QByteArray store = ReadFileBytes(RegistryFile("HKEY_CURRENT_USER.reg"));
        // A fresh engine and an empty box list for each row, so nothing left from the previous
        // row's start counts here.
        m_engine.reset();
        m_boxes.Clear();
        EXPECT_FALSE(Engine().StartUp());
        ASSERT_EQ(m_boxes.Shown().size(), 1);
        EXPECT_EQ(m_boxes.Shown()[0].text, row.text);
        EXPECT_EQ(m_boxes.Shown()[0].caption, row.caption);
        EXPECT_EQ(m_boxes.Shown()[0].icon, MsgIcon::Error);
        EXPECT_EQ(Machine(), before);
        EXPECT_EQ(ReadFileBytes(RegistryFile("HKEY_CURRENT_USER.reg")), store);
        // A refused start leaves nothing for the exit steps to do.
        EXPECT_EQ(Engine().ExitSteps(), 0);
    }
}

TEST_F(RemovalEngineTest, ASecondUninstallerOfTheProductIsRefused) {
    WriteLog({"App", "Pro", "1 0", Install("a.txt")});
    ASSERT_TRUE(Engine().StartUp());
    // The second engine shares the ports of the first, which is still alive after its own
    // start-up.
    RemovalEngine second({m_loop, m_boxes, m_registry, m_shell}, m_folders);
    EXPECT_FALSE(second.StartUp());
    EXPECT_EQ(m_boxes.LastText(), "The application is already running.");
    EXPECT_EQ(m_boxes.Shown().last().caption, "Uninstall App");
    EXPECT_EQ(m_boxes.Shown().last().icon, MsgIcon::Information);
}

TEST_F(RemovalEngineTest, RegisteredComponentsRunTheirUninstallScripts) {
    WriteLog({"App", "Pro", "1 0", Install("a.txt")});
    InstallerStore(m_registry).WriteText("Registration", "AppRegistration", "TRUE");
    // With Registration marked TRUE, start-up looks for scripts ending in .ba_ in the installation
    // folder and fails when there are none.
    EXPECT_FALSE(Engine().StartUp()) << "no script in the folder";
    EXPECT_EQ(m_boxes.LastText(),
              "The application can't be run as some files were missing....\n\nContact Your System "
              "Administrator For Further Clarifications.......");

    // The suffix matches in any case. A.BA_ becomes A.bat, and the base name keeps its own case.
    WriteFileBytes(Install("A.BA_"), "echo a");
    WriteFileBytes(Install("b.ba_"), "echo b");
    // A symbolic link with the script suffix is passed over, so the user's file behind it is
    // neither renamed nor run.
    QFile::link(Path("home/.bashrc"), Install("link.ba_"));
    m_engine.reset();
    ASSERT_TRUE(StartAndRemove());
    EXPECT_EQ(Engine().UninstallScripts(), QStringList({Install("A.bat"), Install("b.bat")}));
    ASSERT_EQ(m_shell.Starts().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_shell.Starts()[i].file, Engine().UninstallScripts()[i]);
        EXPECT_EQ(m_shell.Starts()[i].parameters, "");
        EXPECT_EQ(m_shell.Starts()[i].workingFolder, m_folders.install);
        // Each script starts from the installation folder with no parameters and a wait of 2500
        // ms.
        EXPECT_EQ(m_shell.Starts()[i].waitMs, 2500);
    }
    EXPECT_EQ(ReadFileBytes(Install("b.bat")), "echo b");
    EXPECT_FALSE(QFileInfo::exists(Install("A.BA_")));

    // The exit steps also delete the renamed scripts, without following the link.
    EXPECT_EQ(Engine().ExitSteps(), 1);
    EXPECT_FALSE(QFileInfo::exists(Install("A.bat")));
    EXPECT_FALSE(QFileInfo::exists(Install("b.bat")));
    EXPECT_EQ(ReadFileBytes(Path("home/.bashrc")), "a user's shell settings");
}

TEST_F(RemovalEngineTest, OnlyTheScriptsOwnNameChanges) {
    // The folder path itself contains .ba_, to show that renaming touches only the file's own
    // suffix.
    m_folders.install = Path("opt/Tools.ba_/App");
    QDir().mkpath(m_folders.install);
    WriteLog({"App", "Pro", "0 0"});
    WriteFileBytes(Install("u.ba_"), "echo u");
    // A look-alike file at the path a whole-path replace would produce must keep its content.
    Place({Path("opt/Tools.bat/App/u.bat")});
    InstallerStore(m_registry).WriteText("Registration", "AppRegistration", "TRUE");
    ASSERT_TRUE(StartAndRemove());
    EXPECT_EQ(Engine().UninstallScripts(), QStringList({Install("u.bat")}));
    EXPECT_EQ(ReadFileBytes(Install("u.bat")), "echo u");
    EXPECT_EQ(ReadFileBytes(Path("opt/Tools.bat/App/u.bat")), "installed u.bat");
}

TEST_F(RemovalEngineTest, ALogThatCannotBeReadAgainStopsTheRemoval) {
    WriteLog({"App", "Pro", "1 0", Install("a.txt")});
    Place({Install("a.txt")});
    ASSERT_TRUE(Engine().StartUp());
    // Removal reads the log again, so deleting it after a good start makes that second read fail.
    QFile::remove(Install("uninstall.log"));
    EXPECT_FALSE(Engine().RemoveInstallation(m_host));
    EXPECT_EQ(m_boxes.LastText(), "Uninnstaller has been corrupted.");
    EXPECT_EQ(m_boxes.Shown().last().caption, "Install Error !!!");
    EXPECT_TRUE(QFileInfo::exists(Install("a.txt")));
    EXPECT_EQ(Status(), "Installed");
    // The exit steps return the not-removed code and write no vanish script.
    EXPECT_EQ(Engine().ExitSteps(), RemovalEngine::kExitNotRemoved);
    EXPECT_FALSE(QFileInfo::exists(Path("tmp/vanish.bat")));
}

TEST_F(RemovalEngineTest, LeavingWithoutRemovalMarksTheInstallationInstalledAgain) {
    WriteLog({"App", "Pro", "1 0", Install("a.txt")});
    ASSERT_TRUE(Engine().StartUp());
    // Sets the mark a removal in progress would leave; KeepInstallation must set it back to
    // Installed.
    InstallerStore(m_registry).WriteText("Installations", "AppPro", "Uninstalling");
    Engine().KeepInstallation();
    EXPECT_EQ(Status(), "Installed");
    EXPECT_EQ(Engine().ExitSteps(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("tmp/vanish.bat")));
    EXPECT_TRUE(m_shell.Starts().isEmpty());
}

TEST_F(RemovalEngineTest, ExitStepsDeleteTheUninstallEntryAndStartVanish) {
    InstallTypical();
    m_registry.WriteString(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName", "App");
    // A sibling uninstall entry that must survive when App's key is deleted.
    m_registry.WriteString(RegistryRoot::LocalMachine,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other",
                           "DisplayName", "Other");
    // Something planted where the script goes is replaced, never written through.
    QFile::link(Path("home/.bashrc"), Path("tmp/vanish.bat"));
    ASSERT_TRUE(StartAndRemove());
    const qint64 before = m_loop.Now();

    EXPECT_EQ(Engine().ExitSteps(), 1);
    // The exit steps take 20 ms on the virtual clock.
    EXPECT_EQ(m_loop.Now() - before, 20);
    EXPECT_FALSE(m_registry.KeyExists(RegistryRoot::LocalMachine, kUninstallKey));
    EXPECT_TRUE(
        m_registry.KeyExists(RegistryRoot::LocalMachine,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"));
    const QString script = Path("tmp/vanish.bat");
    EXPECT_EQ(Engine().VanishScriptPath(), script);
    // The planted link was replaced by a real file, so the script text never reached .bashrc.
    EXPECT_FALSE(QFileInfo(script).isSymLink());
    // The expected text depends on both the installation folder and the script's own path.
    EXPECT_EQ(ReadFileBytes(script), vanish::ScriptText(m_folders.install, script));
    EXPECT_EQ(ReadFileBytes(Path("home/.bashrc")), "a user's shell settings");
    ASSERT_EQ(m_shell.Starts().size(), 1);
    EXPECT_EQ(m_shell.Starts()[0].file, script);
    EXPECT_EQ(m_shell.Starts()[0].parameters, "");
    EXPECT_EQ(m_shell.Starts()[0].workingFolder, m_folders.install);
    // Started with no wait, unlike the 2500 ms given to the uninstall scripts.
    EXPECT_EQ(m_shell.Starts()[0].waitMs, 0);
}

TEST_F(RemovalEngineTest, AScriptThatCannotBeWrittenStartsNothing) {
    WriteLog({"App", "Pro", "0 0"});
    // A folder at the script's path makes writing the script fail.
    QDir().mkpath(Path("tmp/vanish.bat"));
    ASSERT_TRUE(StartAndRemove());
    // The exit steps still return 1 although nothing starts, so Uninstall.exe stays.
    EXPECT_EQ(Engine().ExitSteps(), 1);
    EXPECT_TRUE(m_shell.Starts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Install("Uninstall.exe")));
}

} // namespace
