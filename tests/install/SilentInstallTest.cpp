// The real setup program, run silently from a package folder in a sandboxed machine: its own
// HOME, XDG folders, TMPDIR and registry folder, with sentinel files around everything it
// may touch.
#include "tests/install/MachineFixture.h"

#include <iostream>

namespace {

using platform::RegistryRoot;

// Only the MachineFixture sandbox is needed; the fixture adds nothing.
class SilentInstallTest : public MachineFixture {};

TEST_F(SilentInstallTest, TheBuiltPackageInstallsTheImagingProgram) {
    CopyBuiltPackage();
    const QStringList places = InstallationPlaces("OrvanImager", {"Orvan-Rivuze.desktop"});
    // The snapshot leaves out every place the installation writes, so the final comparison proves
    // nothing else changed.
    const QStringList before = Outside(places);
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();
    EXPECT_TRUE(m_errors.contains("OrvanImager installed successfully..: OrvanImager and all of "
                                  "its components have been successfully installed"))
        << m_errors.toStdString();

    const QString d = Folder("OrvanImager");
    const QString g = Path("data/applications/OrvanImager");
    const QString desktop = Path("home/Desktop");
    // Log layout: product name, version text, a pair of numbers, then each path setup made. The
    // desktop launcher is listed first, before the menu entry and the file it starts.
    EXPECT_EQ(
        LogLines(d),
        QStringList({"OrvanImager", "V4", "7 0", desktop + "/Orvan-Rivuze.desktop",
                     g + "/Orvan-Rivuze.desktop", d + "/Orvan-Rivuze.exe", d + "/OrvanDicom.so",
                     g + "/readme.desktop", d + "/readme.txt", g + "/Uninstall.desktop"}));
    EXPECT_EQ(ReadFileBytes(d + "/Orvan-Rivuze.exe"), ReadFileBytes(Package("Orvan-Rivuze.exe")));
    EXPECT_EQ(ReadFileBytes(d + "/OrvanDicom.so"), ReadFileBytes(Package("OrvanDicom.so")));
    EXPECT_EQ(ReadFileBytes(d + "/readme.txt"), ReadFileBytes(Package("readme.txt")));
    // setup.un from the package is installed as Uninstall.exe.
    EXPECT_EQ(ReadFileBytes(d + "/Uninstall.exe"), ReadFileBytes(Package("setup.un")));
    EXPECT_TRUE(QFileInfo(d + "/Orvan-Rivuze.exe").isExecutable());
    EXPECT_TRUE(QFileInfo(d + "/Uninstall.exe").isExecutable());
    // Hidden entries are included, so no leftover work folder, such as one for kept files, may
    // remain.
    EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Orvan-Rivuze.exe", "OrvanDicom.so", "readme.txt", "Uninstall.exe",
                           "uninstall.log"}));
    for (const QString& entry : {desktop + "/Orvan-Rivuze.desktop", g + "/Orvan-Rivuze.desktop",
                                 g + "/readme.desktop", g + "/Uninstall.desktop"})
        EXPECT_EQ(ValidatorComplaints(entry), "") << entry.toStdString();

    EXPECT_EQ(Store("Installations", "OrvanImagerV4"), "Installed");
    // The uninstall path is recorded under the product name, so a later setup can find the folder.
    EXPECT_EQ(Store("UninstallPath", "OrvanImagerUninstallPath"), d);
    const platform::Registry registry(Path("registry"));
    EXPECT_EQ(registry.ReadString(RegistryRoot::LocalMachine,
                                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                  "OrvanImager",
                                  "UninstallString"),
              d + "/Uninstall.exe");
    // setreg.chg presets the imaging program's settings.
    EXPECT_EQ(registry.ReadString(RegistryRoot::CurrentUser,
                                  "Software\\Kestrano\\ORVANIMAGER\\Settings", "IPAddress"),
              "192.168.0.10");
    // The sentinel hive is checked by its bytes, since the registry folder is excluded from the
    // snapshot.
    EXPECT_EQ(ReadFileBytes(Path("registry/HKEY_USERS.reg")), "untouched hive");
    EXPECT_EQ(Outside(places), before);

    // A later run of setup finds the installation and, silently, installs over it (without
    // its uninstaller, which would otherwise be started first).
    QFile::remove(d + "/Uninstall.exe");
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();
    EXPECT_TRUE(m_errors.contains("You are currently having [Version : 4 ] of OrvanImager."))
        << m_errors.toStdString();
}

TEST_F(SilentInstallTest, EveryKindOfEntry) {
    // The package's regsvr32.ex_ is this script. Each registration setup asks of it appends the
    // argument to tmp/registered.txt.
    const QByteArray tool = "#!/bin/sh\necho \"$1\" >> \"$TMPDIR/registered.txt\"\n";
    // The description's entry names are kept as files in the log, with these renames: .ex_ becomes
    // .exe, .ht_ becomes .htm, .dl_ and y.lld become .dll. lib.dll and comp.ocx are not in the
    // log; they go to the system folder and are registered. setup.tab runs as a shell batch.
    // setreg.chg sets a DWORD. The Skins folder gets its two files and a menu entry, and
    // Übersicht.txt checks a non-ASCII name.
    MakePackage("Kinds 2 1\r\nMixed entries\r\n14 1\r\nApp.exe\r\nreadme.txt\r\nlib.dll\r\n"
                "comp.ocx\r\nregsvr32.ex_\r\ntool.ex_\r\npage.ht_\r\nx.dl_\r\ny.lld\r\n"
                "setup.tab\r\nÜbersicht.txt\r\nsetreg.chg\r\nSkins\r\n",
                {{"App.exe", "#!/bin/sh\necho app\n"},
                 {"readme.txt", "read me"},
                 {"lib.dll", "library"},
                 {"comp.ocx", "component"},
                 {"regsvr32.ex_", tool},
                 {"tool.ex_", "#!/bin/sh\necho tool\n"},
                 {"page.ht_", "<html></html>"},
                 {"x.dl_", "x"},
                 {"y.lld", "y"},
                 {"setup.tab", "echo \"ran in $(pwd)\" > \"$TMPDIR/batch.txt\"\n"},
                 {"Übersicht.txt", "Ü"},
                 {"setreg.chg", "1 2 Software\\Kinds Count 17\r\n"},
                 {"Skins/a.bmp", "a"},
                 {"Skins/b.bmp", "b"}});
    const QStringList places = InstallationPlaces("Kinds", {"App.desktop"});
    const QStringList before = Outside(places);
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();

    const QString d = Folder("Kinds");
    const QString g = Path("data/applications/Kinds");
    const QString system = Path("data/orvan/system");
    // The description's "14 1" shows as "15 1" here. The folder line is followed by a count of its
    // files and then the files themselves.
    EXPECT_EQ(LogLines(d), QStringList({"Kinds",
                                        "Mixed entries",
                                        "15 1",
                                        Path("home/Desktop/App.desktop"),
                                        g + "/App.desktop",
                                        d + "/App.exe",
                                        g + "/readme.desktop",
                                        d + "/readme.txt",
                                        d + "/regsvr32.exe",
                                        d + "/tool.exe",
                                        d + "/page.htm",
                                        d + "/x.dll",
                                        d + "/y.dll",
                                        d + "/Übersicht.txt",
                                        g + "/Uninstall.desktop",
                                        d + "/Skins",
                                        "2",
                                        d + "/Skins/a.bmp",
                                        d + "/Skins/b.bmp",
                                        g + "/Skins.desktop"}));
    EXPECT_EQ(ReadFileBytes(system + "/lib.dll"), "library");
    EXPECT_EQ(ReadFileBytes(system + "/comp.ocx"), "component");
    // Registration follows description order: lib.dll and then comp.ocx.
    EXPECT_EQ(ReadFileBytes(Path("tmp/registered.txt")),
              (system + "/lib.dll\n" + system + "/comp.ocx\n").toUtf8());
    // The batch runs from inside the installation folder, and the batch file itself is not left
    // there.
    EXPECT_EQ(ReadFileBytes(Path("tmp/batch.txt")), ("ran in " + d + "\n").toUtf8());
    EXPECT_FALSE(QFileInfo::exists(d + "/setup.bat"));
    EXPECT_TRUE(QFileInfo(d + "/tool.exe").isExecutable());
    EXPECT_EQ(ReadFileBytes(d + "/Übersicht.txt"), "Ü");
    EXPECT_EQ(Store("Registration", "KindsRegistration"), "TRUE");
    EXPECT_EQ(platform::Registry(Path("registry"))
                  .ReadDword(RegistryRoot::CurrentUser, "Software\\Kinds", "Count"),
              17u);
    for (const QString& entry : {Path("home/Desktop/App.desktop"), g + "/App.desktop",
                                 g + "/readme.desktop", g + "/Skins.desktop"})
        EXPECT_EQ(ValidatorComplaints(entry), "") << entry.toStdString();
    EXPECT_EQ(Outside(places), before);
}

// A disk that fills up mid-copy: a 256 KiB tmpfs, mounted in a user namespace of its own, as
// the base folder; setup runs inside it and the namespace's shell lists what was left there.
TEST_F(SilentInstallTest, AFullDiskMidCopyRollsBack) {
    // Lines end in plain LF here, which setup must also read. big.bin is 512 KiB, twice what the
    // tmpfs holds, so the copy fails partway.
    MakePackage("Full 1\nT\n5\nApp.exe\nsmall.txt\nbig.bin\n",
                {{"App.exe", "#!/bin/sh\n"},
                 {"small.txt", "small"},
                 {"big.bin", QByteArray(512 * 1024, 'x')}});
    const QStringList places{"package", "registry/HKEY_CURRENT_USER.reg", "runtime", "tmp"};
    const QStringList before = Outside(places);
    // $1 is the base folder and $2 the setup program. Exit 77 marks a failed mount. ls -A lists
    // what setup left, and the script ends with setup's own status.
    const QString script = "mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 77\n"
                           "\"$2\" --silent --dir \"$1\"\nstatus=$?\nls -A \"$1\"\nexit $status\n";
    // The "sh" after the script fills $0, so the base folder and setup become $1 and $2.
    const int status = RunProgram("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                                              script, "sh", Path("opt"), Package("setup")});
    // 77, or unshare's own complaint, means the host allows no user namespaces, so the test cannot
    // run.
    if (status == 77 || (status == 1 && m_errors.startsWith("unshare:")))
        GTEST_SKIP() << "no user namespaces here: " << m_errors.toStdString();
    EXPECT_NE(status, 0);
    EXPECT_TRUE(
        m_errors.contains("Install Error !!!: Failed to install " + Path("opt") + "/Full/big.bin"))
        << m_errors.toStdString();
    // ls printed nothing, so setup removed everything it had copied.
    EXPECT_EQ(m_output, "") << "nothing left on the full disk";
    EXPECT_EQ(Store("Installations", "FullT"), "<none>");
    EXPECT_EQ(Outside(places), before);
}

// A link planted below the installation folder, where a folder entry goes or where replaced
// files are kept, is never written through: setup names it, undoes what it did, exits non-zero.
TEST_F(SilentInstallTest, APlantedLinkIsRefusedAndRolledBack) {
    // Skins is a folder entry, so its link is met where the folder goes. .setup-kept is where
    // replaced files are held, and readme.txt already exists there to be replaced.
    MakePackage("Linked 1\nT\n2 1\nreadme.txt\nSkins\n",
                {{"readme.txt", "read me"}, {"Skins/a.bmp", "a"}});
    for (const QString link : {"Skins", ".setup-kept"}) {
        SCOPED_TRACE(link.toStdString());
        // Each round starts from a fresh installation folder, so the first link does not affect
        // the second.
        QDir(Folder("Linked")).removeRecursively();
        QDir().mkpath(Path("elsewhere"));
        QDir().mkpath(Folder("Linked"));
        // This file is replaced during an install, so it must come back unchanged after the
        // rollback.
        WriteFileBytes(Folder("Linked") + "/readme.txt", "the user's own notes");
        ASSERT_TRUE(QFile::link(Path("elsewhere"), Folder("Linked") + "/" + link));
        const QStringList places{"package", "registry/HKEY_CURRENT_USER.reg", "runtime", "tmp"};
        const QStringList before = Outside(places);
        EXPECT_NE(Install(), 0);
        EXPECT_TRUE(m_errors.contains("Install Error !!!: Setup does not write through the "
                                      "symbolic link " +
                                      Folder("Linked") + "/" + link + "\n"))
            << m_errors.toStdString();
        EXPECT_FALSE(m_errors.contains("successfully")) << m_errors.toStdString();
        // opt is not excluded here, so the link and the user's readme must be left exactly as they
        // were.
        EXPECT_EQ(Outside(places), before);
        // Nothing may reach the link's target.
        EXPECT_TRUE(QDir(Path("elsewhere")).isEmpty());
        EXPECT_EQ(Store("Installations", "LinkedT"), "<none>");
    }
}

// The registry folder cannot be written, in ways root cannot pass by either: a file in its
// place, and a read-only file system mounted on it in a user namespace of its own. Without the
// records the uninstaller needs nothing stays installed.
TEST_F(SilentInstallTest, ARegistryThatCannotBeWrittenUndoesTheInstallation) {
    MakePackage("Rec 1\nT\n3\nApp.exe\n", {{"App.exe", "#!/bin/sh\n"}});
    // The first registry value setup cannot write is the one the uninstaller needs, and that
    // failure undoes the installation.
    const QString missing = "Install Error !!!: Failed to write the registry value "
                            "HKEY_CURRENT_USER\\Software\\Brisk_Installer\\Setup\\SysDlls\\"
                            "RecSystemDlls, which the uninstaller needs. The installation has "
                            "been undone.\n";
    // The whole registry folder is left out, so both failing cases can be compared with the same
    // snapshot.
    const QStringList places{"package", "registry", "runtime", "tmp"};
    const QStringList before = Outside(places);

    // An empty read-only tmpfs covers the registry folder ($1). Setup ($2) then installs into opt
    // ($3).
    const QString script = "mount -t tmpfs -o ro tmpfs \"$1\" || exit 77\n"
                           "\"$2\" --silent --dir \"$3\"\n";
    const int status =
        RunProgram("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                               Path("registry"), Package("setup"), Path("opt")});
    // Without user namespaces the first case is only reported and the test moves on, so the file
    // case below still runs.
    if (status == 77 || (status == 1 && m_errors.startsWith("unshare:"))) {
        std::cout << "no user namespaces here: " << m_errors.toStdString();
    } else {
        EXPECT_NE(status, 0);
        EXPECT_TRUE(m_errors.contains(missing)) << m_errors.toStdString();
        // The registry lock file cannot be made, and that must be reported as such, not as
        // contention with another writer.
        EXPECT_TRUE(m_errors.contains(" cannot be changed: its lock file "))
            << m_errors.toStdString();
        EXPECT_FALSE(m_errors.contains("locked by another writer")) << m_errors.toStdString();
        EXPECT_FALSE(m_errors.contains("successfully")) << m_errors.toStdString();
        EXPECT_EQ(Outside(places), before);
    }

    ASSERT_TRUE(QDir(Path("registry")).removeRecursively());
    // A plain file where the registry folder should be cannot be written even as root.
    WriteFileBytes(Path("registry"), "not a folder");
    EXPECT_NE(Install(), 0);
    EXPECT_TRUE(m_errors.contains(missing)) << m_errors.toStdString();
    EXPECT_FALSE(m_errors.contains("successfully")) << m_errors.toStdString();
    EXPECT_EQ(Outside(places), before);
}

TEST_F(SilentInstallTest, BadStartsFailWithAMessage) {
    // No setup.cfg at all.
    ASSERT_TRUE(QFile::copy(ORVAN_SETUP_PATH, Package("setup")));
    EXPECT_NE(Install(), 0);
    EXPECT_EQ(m_errors, "Install Error !!!: Can't initialize installer\n");

    // An empty setup.cfg gives the same start-up failure as a missing one.
    WriteFileBytes(Package("setup.cfg"), "");
    EXPECT_NE(Install(), 0);
    EXPECT_EQ(m_errors, "Install Error !!!: Can't initialize installer\n");

    // A valid description with no entries, so the only failure is the base folder, which is a
    // file.
    WriteFileBytes(Package("setup.cfg"), "Prod 1\nT\n0 0\n");
    WriteFileBytes(Path("a-file"), "x");
    EXPECT_NE(RunSetup({"--silent", "--dir", Path("a-file")}), 0);
    EXPECT_TRUE(m_errors.contains("Install Error !!!: Failed to create directory\n"));
    EXPECT_EQ(Store("Installations", "ProdT"), "<none>");

    // --dir without a value is a usage error: status 2 and the usage text.
    EXPECT_EQ(RunSetup({"--dir"}), 2);
    EXPECT_TRUE(m_errors.startsWith("Usage: setup"));
    EXPECT_EQ(RunSetup({"--help"}), 0);
}

} // namespace
