// The install engine through its ports: a made-up package installed into a sandboxed machine,
// on the virtual clock.
#include "tests/setup/InstallEngineFixture.h"

#include <QFileInfo>

namespace {

using platform::MsgAnswer;
using platform::RegistryRoot;
using Outcome = InstallEngine::Outcome;

// The description's first line holds the product name, version and beta number, the second a tag
// that is appended to the name in the installer's records ("OrvanImagerV4"), the third the counts,
// and after them the entries.
const QByteArray kExamplePackage = "OrvanImager 4 0\nV4\n7 1\nOrvan-Rivuze.exe\nskin.dl_\n"
                                   "orvan.ocx\nreadme.txt\nsetreg.chg\nSkins\n";

// Adds the example package and the folders it installs into: the product name under program files
// and under the programs menu.
class InstallEngineTest : public InstallEngineFixture {
protected:
    void MakeExamplePackage() {
        MakePackage(kExamplePackage, {"Orvan-Rivuze.exe", "skin.dl_", "orvan.ocx", "readme.txt",
                                      "Skins/a.bmp", "Skins/b.bmp"});
        // One settings record: a text value under the current user's root, applied during the
        // install and checked below.
        WriteFileBytes(Package("setreg.chg"), "0 2 Software\\Kestrano\\ORVANIMAGER\\Settings "
                                              "IPAddress 10.0.0.7\r\n");
    }
    QString Folder() const { return m_folders.programFiles + "/OrvanImager"; }
    QString Group() const { return m_folders.programsMenu + "/OrvanImager"; }
};

// Installs the example package through every step, then checks the files, the log, the registry
// records, the progress, the final message and the virtual time spent.
TEST_F(InstallEngineTest, InstallsTheExamplePackage) {
    MakeExamplePackage();
    ASSERT_EQ(StartAndInstall(), Outcome::Installed) << BoxTexts().join("\n").toStdString();

    const QString d = Folder();
    const QString g = Group();
    EXPECT_EQ(Engine().InstallFolder(), d);
    // The log keeps name and tag, then counts one higher than the package's (7 becomes 8), then
    // every path created: shortcuts next to what they start, the folder entry followed by its file
    // count and files, and the system-folder component left out.
    EXPECT_EQ(LogLines(d),
              QStringList({"OrvanImager", "V4", "8 1", m_folders.desktop + "/Orvan-Rivuze.desktop",
                           g + "/Orvan-Rivuze.desktop", d + "/Orvan-Rivuze.exe", d + "/skin.dll",
                           g + "/readme.desktop", d + "/readme.txt", g + "/Uninstall.desktop",
                           d + "/Skins", "2", d + "/Skins/a.bmp", d + "/Skins/b.bmp",
                           g + "/Skins.desktop"}));
    for (const char* name : {"Orvan-Rivuze.exe", "readme.txt", "Skins/a.bmp", "Skins/b.bmp"})
        EXPECT_EQ(ReadFileBytes(d + "/" + name), ReadFileBytes(Package(name))) << name;
    // A packed name ending in .dl_ is unpacked only by renaming it to .dll; the bytes are
    // unchanged.
    EXPECT_EQ(ReadFileBytes(d + "/skin.dll"), ReadFileBytes(Package("skin.dl_")));
    // The .ocx goes to the system folder and not to the install folder.
    EXPECT_EQ(ReadFileBytes(m_folders.system + "/orvan.ocx"), ReadFileBytes(Package("orvan.ocx")));
    EXPECT_FALSE(QFileInfo::exists(d + "/orvan.ocx"));
    EXPECT_FALSE(QFileInfo::exists(d + "/setreg.chg")) << "applied, then deleted";
    EXPECT_FALSE(QFileInfo::exists(d + "/.setup-kept"));
    EXPECT_TRUE(QFileInfo(d + "/Uninstall.exe").isExecutable());
    EXPECT_TRUE(QFileInfo(m_folders.desktop + "/Orvan-Rivuze.desktop").isExecutable());

    // The component in the system folder is registered with the package's tool.
    ASSERT_EQ(m_shell.Starts().size(), 1);
    // The component is registered by a tool started from the install folder with the quoted system
    // path, and setup waits up to 3000 ms for it.
    EXPECT_EQ(m_shell.Starts()[0].file, d + "/regsvr32.exe");
    EXPECT_EQ(m_shell.Starts()[0].parameters, "\"" + m_folders.system + "/orvan.ocx\"");
    EXPECT_EQ(m_shell.Starts()[0].waitMs, 3000);

    EXPECT_EQ(m_registry.ReadString(RegistryRoot::CurrentUser,
                                    "Software\\Kestrano\\ORVANIMAGER\\Settings", "IPAddress"),
              "10.0.0.7");
    // The installer's own records are kept under one key per section, with entries named after the
    // product (and tag, where a version is involved).
    const QString store = "Software\\Brisk_Installer\\Setup\\";
    auto text = [&](const QString& section, const QString& entry) {
        return m_registry.ReadString(RegistryRoot::CurrentUser, store + section, entry);
    };
    auto number = [&](const QString& section, const QString& entry) {
        return m_registry.ReadDword(RegistryRoot::CurrentUser, store + section, entry);
    };
    EXPECT_EQ(text("Installations", "OrvanImagerV4"), "Installed");
    EXPECT_EQ(text("UninstallPath", "OrvanImagerUninstallPath"), d);
    EXPECT_EQ(text("Registration", "OrvanImagerRegistration"), "FALSE");
    // One file went to the system folder, the .ocx, and the count recorded matches it.
    EXPECT_EQ(number("SysDlls", "OrvanImagerSystemDlls"), 1u);
    EXPECT_EQ(number("VersionNumber", "OrvanImagerV4Version"), 4u);
    EXPECT_EQ(number("BetaVer", "OrvanImagerV4Beta"), 0u);
    const QString entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanImager";
    EXPECT_EQ(m_registry.ReadString(RegistryRoot::LocalMachine, entry, "DisplayName"),
              "OrvanImager");
    EXPECT_EQ(m_registry.ReadString(RegistryRoot::LocalMachine, entry, "UninstallString"),
              d + "/Uninstall.exe");

    EXPECT_EQ(m_progress.title, "Installing..............");
    EXPECT_EQ(m_progress.upper, 8000);
    EXPECT_EQ(m_progress.pos, 8000);
    // The progress reaches its upper bound and is closed before the final message is shown.
    EXPECT_FALSE(m_progress.open);
    ASSERT_FALSE(m_boxes.Shown().isEmpty());
    EXPECT_EQ(m_boxes.Shown().last().text,
              "OrvanImager and all of its components have been successfully installed on your "
              "machine.\n\nShortcuts have been placed on your Desktop and StartMenu.");
    EXPECT_EQ(m_boxes.Shown().last().caption, "OrvanImager installed successfully..");
    // A successful install shows exactly one message box, the final one.
    EXPECT_EQ(m_boxes.Shown().size(), 1);
    // One pause between the folder's two files; the settings record, the settings file and
    // the two values of the uninstall entry.
    EXPECT_EQ(m_loop.SleptMs(), 500 + 20 + 10 + 2 * 20);
}

TEST_F(InstallEngineTest, RenamesPackedFilesAndRunsBatchFiles) {
    // The description lists SETREG.CHG in capitals; it is written separately below with a numeric
    // record.
    MakePackage("P 1\nT\n11\na.dl_.dl_\nregsvr32.ex_\nPage.ht_\nx.lld\nSETUP.TAB\none.dll\n"
                "two.DLL\nApp.EXE\nINDEX.HTM\nSETREG.CHG\n",
                {"a.dl_.dl_", "regsvr32.ex_", "Page.ht_", "x.lld", "SETUP.TAB", "one.dll",
                 "two.DLL", "App.EXE", "INDEX.HTM"});
    // A record of type 1 under root 2 writes a number to the current user, as checked at the end.
    WriteFileBytes(Package("SETREG.CHG"), "1 2 Software\\P Count 17\n");
    ASSERT_EQ(StartAndInstall(), Outcome::Installed) << BoxTexts().join("\n").toStdString();
    const QString d = m_folders.programFiles + "/P";
    const QString g = m_folders.programsMenu + "/P";
    // Each packed suffix is unpacked in the name, including both in "a.dl_.dl_", while the .dll
    // files and SETUP.TAB leave no entry in the install folder's log.
    EXPECT_EQ(LogLines(d),
              QStringList({"P", "T", "12 0", d + "/a.dll.dll", d + "/regsvr32.exe", d + "/Page.htm",
                           d + "/x.dll", m_folders.desktop + "/App.desktop", g + "/App.desktop",
                           d + "/App.EXE", d + "/INDEX.HTM", g + "/Uninstall.desktop"}));
    EXPECT_EQ(ReadFileBytes(d + "/regsvr32.exe"), "content of regsvr32.ex_");
    EXPECT_EQ(m_registry.ReadString(RegistryRoot::CurrentUser,
                                    "Software\\Brisk_Installer\\Setup\\Registration",
                                    "PRegistration"),
              "TRUE");
    EXPECT_EQ(m_registry.ReadDword(RegistryRoot::CurrentUser,
                                   "Software\\Brisk_Installer\\Setup\\SysDlls", "PSystemDlls"),
              3u);
    // The .dll files, whatever their case, are copied to the system folder and registered in
    // description order; SETUP.TAB is then run as SETUP.bat from the install folder.
    ASSERT_EQ(m_shell.Starts().size(), 3);
    EXPECT_EQ(m_shell.Starts()[0].parameters, "\"" + m_folders.system + "/one.dll\"");
    EXPECT_EQ(m_shell.Starts()[1].parameters, "\"" + m_folders.system + "/two.DLL\"");
    EXPECT_EQ(m_shell.Starts()[2].file, d + "/SETUP.bat");
    EXPECT_EQ(m_shell.Starts()[2].workingFolder, d);
    EXPECT_FALSE(QFileInfo::exists(d + "/SETUP.bat")) << "run, then deleted";
    EXPECT_FALSE(QFileInfo::exists(d + "/SETUP.TAB"));
    // Found under its own name on a file system that tells case apart, applied, deleted.
    EXPECT_EQ(m_registry.ReadDword(RegistryRoot::CurrentUser, "Software\\P", "Count"), 17u);
    // No settings file is left behind, whichever case its name is in.
    EXPECT_EQ(QDir(d).entryList({"*.chg", "*.CHG"}, QDir::Files), QStringList());
}

TEST_F(InstallEngineTest, CountsOfZeroOrOneNumberInstallOnlyTheUninstaller) {
    // A count line of "0 0", a lone "0" or nothing at all names no entries, so the Skins line
    // after it is never read.
    for (const QByteArray& counts : {QByteArray("0 0"), QByteArray("0"), QByteArray("")}) {
        RestartSetup();
        MakePackage("P\n\n" + counts + "\nSkins\n", {"Skins/a"});
        ASSERT_EQ(StartAndInstall(), Outcome::Installed) << counts.constData();
        const QString d = m_folders.programFiles + "/P";
        // With nothing to install, the log holds just the uninstall shortcut and counts of "1 0".
        QStringList expected{"P", "", "1 0", m_folders.programsMenu + "/P/Uninstall.desktop"};
        EXPECT_EQ(LogLines(d), expected) << counts.constData();
        EXPECT_FALSE(QFileInfo::exists(d + "/Skins"));
    }
}

TEST_F(InstallEngineTest, StartUpRefusesAMissingDescriptionOrASecondRun) {
    // Without setup.cfg in the package the start fails at once with an error box.
    EXPECT_FALSE(Engine().StartUp(false));
    EXPECT_EQ(BoxTexts(), QStringList{"Can't initialize installer"});
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Install Error !!!");

    RestartSetup();
    MakePackage("App 1\nX\n0 0\n", {});
    ASSERT_TRUE(Engine().StartUp(false));
    // A second engine over the same machine, started while the first is running, is refused.
    InstallEngine second({m_loop, m_boxes, m_registry, m_shell, m_host, m_progress}, m_folders);
    EXPECT_FALSE(second.StartUp(false));
    EXPECT_EQ(BoxTexts(), QStringList{"Installation of App is already running..."});
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Installing App");

    // A long name that is a valid folder name is no second run, and its second run is one.
    RestartSetup();
    // A 250-character name is still a single folder name, so it is accepted and a second start
    // under it is refused.
    const QString longName(250, QLatin1Char('L'));
    MakePackage(longName.toUtf8() + " 1\nX\n0 0\n", {});
    EXPECT_TRUE(Engine().StartUp(false)) << BoxTexts().join("\n").toStdString();
    InstallEngine third({m_loop, m_boxes, m_registry, m_shell, m_host, m_progress}, m_folders);
    EXPECT_FALSE(third.StartUp(false));
    EXPECT_EQ(BoxTexts(), QStringList{"Installation of " + longName + " is already running..."});

    RestartSetup();
    // A backslash in the name is refused before anything is installed.
    MakePackage("Foo\\Bar 1\nX\n0 0\n", {});
    EXPECT_FALSE(Engine().StartUp(false));
    EXPECT_EQ(BoxTexts(), QStringList{"The product name \"Foo\\Bar\" cannot name an installation: "
                                      "it must be one folder name without '\\' or control "
                                      "characters."});
}

// Without the records the uninstaller needs the installation could never be removed: it is
// rolled back, naming the first that could not be written, and what was there before stays.
TEST_F(InstallEngineTest, RecordsTheUninstallerNeedsAreWrittenOrTheInstallationUndone) {
    // Records left by an earlier install must survive a failed one.
    MakePackage("P 1\nT\n1\na.txt\n", {"a.txt"});
    InstallerStore store(m_registry);
    store.WriteNumber("SysDlls", "PSystemDlls", 7);
    store.WriteText("UninstallPath", "PUninstallPath", "/srv/P");
    // A folder where the machine's hive should be: it can be neither read nor written.
    QDir().mkpath(RegistryFile("HKEY_LOCAL_MACHINE.reg"));
    const auto before = Machine();
    EXPECT_EQ(StartAndInstall(), Outcome::Failed);
    EXPECT_EQ(BoxTexts().value(0),
              QString("Failed to write the registry value HKEY_LOCAL_MACHINE\\"
                      "Software\\Microsoft\\Windows\\CurrentVersion\\"
                      "Uninstall\\P\\DisplayName, which the uninstaller needs. "
                      "The installation has been undone."));
    // The rollback removes everything the install put on the machine.
    EXPECT_EQ(Machine(), before);
    EXPECT_EQ(store.ReadNumber("SysDlls", "PSystemDlls", -1), 7);
    EXPECT_EQ(store.ReadText("UninstallPath", "PUninstallPath"), "/srv/P");
    // No Installations record is left for name plus tag ("PT").
    EXPECT_EQ(Status("PT"), "");

    // No registry folder at all: a file in its place.
    RestartSetup();
    // With the whole registry folder replaced by a file, the current user's writes fail too, and
    // the message shows that the system-file count is the first record attempted.
    const QString folder = QFileInfo(RegistryFile("x")).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteFileBytes(folder, "not a folder");
    EXPECT_EQ(StartAndInstall(), Outcome::Failed);
    EXPECT_EQ(BoxTexts().value(0),
              QString("Failed to write the registry value HKEY_CURRENT_USER\\"
                      "Software\\Brisk_Installer\\Setup\\SysDlls\\"
                      "PSystemDlls, which the uninstaller needs. The installation "
                      "has been undone."));
    EXPECT_FALSE(BoxTexts().join("").contains("successfully"));
    EXPECT_EQ(Machine(), before);
    // The registry folder is put back as a folder once the checks are done.
    QFile::remove(folder);
    QDir().mkpath(folder);
}

// What the installation could not do without giving up is said in its final message.
TEST_F(InstallEngineTest, TheFinalMessageNamesSettingsNotWrittenAndFilesNotCopied) {
    // The folder entry holds a plain file, a subfolder and the symbolic link added below; only the
    // plain file is copied.
    MakePackage("P 1\nT\n0 1\nsetreg.chg\nSkins\n", {"Skins/a.bmp", "Skins/sub/b.bmp"});
    ASSERT_TRUE(QFile::link("a.bmp", Package("Skins/link.bmp")));
    // Records are type, root, key, value and data: 4294967295 is the largest 32-bit number, one
    // more does not fit, the blank line is skipped without mention, root 7 is no record, and root
    // 0 is blocked by the folder made below.
    WriteFileBytes(Package("setreg.chg"), "1 2 Software\\P Top 4294967295\r\n"
                                          "1 2 Software\\P Over 4294967296\r\n"
                                          "\r\n"
                                          "0 7 Software\\P Root x\r\n"
                                          "0 0 .p Name x\r\n");
    QDir().mkpath(RegistryFile("HKEY_CLASSES_ROOT.reg"));
    ASSERT_EQ(StartAndInstall(), Outcome::Installed) << BoxTexts().join("\n").toStdString();
    EXPECT_EQ(m_registry.ReadDword(platform::RegistryRoot::CurrentUser, "Software\\P", "Top"),
              0xffffffffu);
    EXPECT_EQ(m_boxes.Shown().last().caption, "P installed successfully..");
    EXPECT_EQ(m_boxes.Shown().last().text,
              "P and all of its components have been successfully installed on your machine.\n\n"
              "Shortcuts have been placed on your Desktop and StartMenu.\n\n"
              "These registry settings were not written:\n"
              "1 2 Software\\P Over 4294967296 (the number does not fit in 32 bits)\n"
              "0 7 Software\\P Root x (not a registry record)\n"
              "0 0 .p Name x (the key cannot be written)\n\n"
              "These were not copied (folder entries copy plain files only):\n"
              "Skins/link.bmp (a symbolic link)\n"
              "Skins/sub (a folder)");
    // The folder entry is logged with a count of 1, only a.bmp having been copied.
    EXPECT_EQ(LogLines(m_folders.programFiles + "/P").mid(4, 3),
              QStringList({m_folders.programFiles + "/P/Skins", "1",
                           m_folders.programFiles + "/P/Skins/a.bmp"}));
}

struct QuestionCase {
    // -1 means no version record is written, only the beta number.
    int previousVersion;
    int previousBeta;
    QByteArray firstLine;
    QString question;
};

TEST_F(InstallEngineTest, AnEarlierInstallationIsAskedAbout) {
    // Each case compares the whole question exactly, spacing included: the earlier version reads
    // "[Version : 3 ]" when the new one has no beta and "[Version : 3]" when it has, and "App 4"
    // reads like "App 4 0".
    const QuestionCase cases[] = {
        {3, 0, "App 4 0",
         "You are currently having [Version : 3 ] of App.The Brisk Installation wizard will "
         "install [Version : 4 ] of App .\n\n Do you want to continue ?"},
        {3, 2, "App 4",
         "You are currently having [Version : 3 Beta Version : 2] of App.The Brisk Installation "
         "wizard will install [Version : 4 ] of App .\n\n Do you want to continue ?"},
        {3, 0, "App 4 1",
         "You are currently having [Version : 3] of App.The Brisk Installation wizard will "
         "install [Version : 4  Beta Version : 1] of App .\n\n Do you want to continue ?"},
        {5, 2, "App 4 1",
         "You are currently having [Version : 5 Beta Version : 2] of App.The Brisk Installation "
         "wizard will install [Version : 4  Beta Version : 1] of App .\n\n Do you want to "
         "continue ?"},
        {-1, 0, "App 4",
         "You are currently having an earlier installation of App.The Brisk Installation wizard "
         "will install [Version : 4 ] of App .\n\n Do you want to continue ?"},
    };
    InstallerStore store(m_registry);
    for (const QuestionCase& c : cases) {
        // Each case is answered No, then Yes; only Yes lets the start go on.
        for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
            RestartSetup();
            // The installer's records are removed first, so nothing left by the case before shapes
            // the question.
            m_registry.DeleteKey(RegistryRoot::CurrentUser, "Software\\Brisk_Installer");
            MakePackage(c.firstLine + "\nT\n0 0\n", {});
            store.WriteText("Installations", "AppT", "Installed");
            if (c.previousVersion != -1)
                store.WriteNumber("VersionNumber", "AppTVersion", c.previousVersion);
            store.WriteNumber("BetaVer", "AppTBeta", c.previousBeta);
            m_boxes.Answer(answer);
            // Ctrl held at start-up skips the splash.
            const bool ctrlDown = c.previousVersion == 5;
            EXPECT_EQ(Engine().StartUp(ctrlDown), answer == MsgAnswer::Yes);
            EXPECT_EQ(Engine().SkipSplash(), ctrlDown && answer == MsgAnswer::Yes);
            ASSERT_EQ(m_boxes.Shown().size(), 1);
            EXPECT_EQ(m_boxes.Shown()[0].text, c.question);
            EXPECT_EQ(m_boxes.Shown()[0].caption, "Installing App");
            EXPECT_EQ(Engine().ReplacePrevious(), answer == MsgAnswer::Yes);
            // Registration is reset only by a start that goes on.
            EXPECT_EQ(store.ReadText("Registration", "AppRegistration"),
                      answer == MsgAnswer::Yes ? "FALSE" : "");
        }
    }
}

} // namespace
