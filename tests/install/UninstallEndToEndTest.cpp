// The real package installed by the real setup, then removed by its own Uninstall.exe in the
// automatic mode, as an upgrade starts it: afterwards nothing of the installation is left and
// nothing else has changed.
#include "tests/install/MachineFixture.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

class UninstallEndToEndTest : public MachineFixture {
protected:
    // Runs the installation's uninstaller as setup starts it, then waits (bounded) until the
    // self-removal script it leaves behind has deleted itself.
    int RunUninstaller(const QString& folder) {
        const int status = RunProgram(folder + "/Uninstall.exe", {"AUTO"});
        const QDeadlineTimer deadline(20000);
        while (QFileInfo::exists(Path("tmp/vanish.bat")) && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(QFileInfo::exists(Path("tmp/vanish.bat"))) << "vanish.bat did not end";
        return status;
    }
    QString UninstallEntry() const {
        return platform::Registry(Path("registry"))
            .ReadString(platform::RegistryRoot::LocalMachine,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanImager",
                        "UninstallString")
            .value_or("<none>");
    }
    // What setup and Uninstall may leave changed: the package, the two hives of the marks and
    // settings, the lock folder and the temporary folder.
    const QStringList m_kept{"package", "registry/HKEY_CURRENT_USER.reg",
                             "registry/HKEY_LOCAL_MACHINE.reg", "runtime", "tmp"};
};

TEST_F(UninstallEndToEndTest, AutoRemovesTheInstallationAndNothingElse) {
    CopyBuiltPackage();
    const QStringList before = Outside(m_kept);
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();
    const QString d = Folder("OrvanImager");
    const QString g = Path("data/applications/OrvanImager");
    ASSERT_EQ(UninstallEntry(), d + "/Uninstall.exe");
    // The menu entry starts the uninstaller by its full path, in its own folder.
    const QByteArray entry = ReadFileBytes(g + "/Uninstall.desktop");
    EXPECT_TRUE(entry.contains(("\nExec=\"" + d + "/Uninstall.exe\"\n").toUtf8())) << entry.data();
    EXPECT_TRUE(entry.contains(("\nPath=" + d + "\n").toUtf8())) << entry.data();

    EXPECT_EQ(RunUninstaller(d), 1) << m_errors.toStdString();
    EXPECT_EQ(m_errors, "");
    EXPECT_FALSE(QFileInfo::exists(d));
    EXPECT_FALSE(QFileInfo::exists(g));
    EXPECT_FALSE(QFileInfo::exists(Path("home/Desktop/Orvan-Rivuze.desktop")));
    EXPECT_EQ(UninstallEntry(), "<none>");
    EXPECT_EQ(Store("Installations", "OrvanImagerV4"), "Uninstalled");
    EXPECT_EQ(Outside(m_kept), before);
    EXPECT_EQ(ReadFileBytes(Path("registry/HKEY_USERS.reg")), "untouched hive");

    // A second start finds nothing to remove and says so.
    ASSERT_TRUE(QDir().mkpath(d));
    ASSERT_TRUE(QFile::copy(Package("setup.un"), d + "/Uninstall.exe"));
    EXPECT_EQ(RunProgram(d + "/Uninstall.exe", {"auto"}), 2);
    EXPECT_EQ(m_errors, "Uninstall Error !!!: Can't initialize uninstaller \n");
}

// A log edited to name another program's desktop entry and another product's component in the
// system folder: both stay, the installation goes, and the two lines are said on standard
// error and listed in a file in the temporary folder.
TEST_F(UninstallEndToEndTest, AnEditedLogDeletesNothingTheInstallationDidNotMake) {
    CopyBuiltPackage();
    const QString other = Path("home/Desktop/other-app.desktop");
    const QString component = Path("data/orvan/system/shared.ocx");
    WriteFileBytes(other, "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n");
    ASSERT_TRUE(QDir().mkpath(Path("data/orvan/system")));
    WriteFileBytes(component, "another product's component");
    const QStringList before = Outside(m_kept);
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();
    const QString d = Folder("OrvanImager");
    QStringList log = LogLines(d);
    QStringList counts = log[2].split(' ');
    ASSERT_EQ(counts.size(), 2) << log[2].toStdString();
    counts[0] = QString::number(counts[0].toInt() + 2);
    log[2] = counts.join(' ');
    log.insert(3, other);
    log.insert(4, component);
    WriteFileBytes(d + "/uninstall.log", (log.join("\r\n") + "\r\n").toUtf8());

    EXPECT_EQ(RunUninstaller(d), 1) << m_errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d));
    EXPECT_EQ(Store("Installations", "OrvanImagerV4"), "Uninstalled");
    EXPECT_EQ(Outside(m_kept), before) << "the desktop entry and the component stay";
    const QStringList lists =
        QDir(Path("tmp")).entryList({"uninstall-OrvanImager-not-removed-*.txt"}, QDir::Files);
    ASSERT_EQ(lists.size(), 1);
    const QString list = Path("tmp/" + lists[0]);
    EXPECT_EQ(ReadFileBytes(list), (other + "\r\n" + component + "\r\n").toUtf8());
    EXPECT_TRUE(m_errors.startsWith("Not deleted, not part of the installation : " + other +
                                    "\nNot deleted, not part of the installation : " + component +
                                    "\nUninstall OrvanImager: 2 lines of the uninstall log were "
                                    "not removed: "))
        << m_errors.toStdString();
    EXPECT_TRUE(m_errors.endsWith("The lines are kept in " + list + ".\n"))
        << m_errors.toStdString();
}

// A log cut after its second line: the start-up message, exit code 2, and nothing changed.
TEST_F(UninstallEndToEndTest, ADamagedLogChangesNothing) {
    CopyBuiltPackage();
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();
    const QString d = Folder("OrvanImager");
    WriteFileBytes(d + "/uninstall.log", (LogLines(d).mid(0, 2).join("\r\n") + "\r\n").toUtf8());
    // The programs are compared by their bytes, to keep a failure's report short.
    const QStringList programs{"Uninstall.exe", "Orvan-Rivuze.exe", "OrvanDicom.so"};
    QStringList kept{"package"};
    for (const QString& name : programs)
        kept.append("opt/OrvanImager/" + name);
    const QStringList machine = Outside(kept);

    EXPECT_EQ(RunProgram(d + "/Uninstall.exe", {"AUTO"}), 2);
    EXPECT_EQ(m_errors, "Uninstall OrvanImager: Can't initialize the unintstall wizard.\n");
    EXPECT_EQ(Outside(kept), machine) << "files, log, marks and entry stay";
    for (const QString& name : programs)
        EXPECT_TRUE(ReadFileBytes(d + "/" + name) ==
                    ReadFileBytes(Package(name == "Uninstall.exe" ? "setup.un" : name)))
            << name.toStdString();
    EXPECT_EQ(Store("Installations", "OrvanImagerV4"), "Installed");
    EXPECT_EQ(UninstallEntry(), d + "/Uninstall.exe");
    EXPECT_FALSE(QFileInfo::exists(Path("tmp/vanish.bat")));
}

TEST_F(UninstallEndToEndTest, AUserFileKeepsTheInstallationFolder) {
    CopyBuiltPackage();
    ASSERT_EQ(Install(), 0) << m_errors.toStdString();
    const QString d = Folder("OrvanImager");
    WriteFileBytes(d + "/my notes.txt", "the user's own");
    const QStringList installation{"opt/OrvanImager", "data/applications/OrvanImager",
                                   "home/Desktop/Orvan-Rivuze.desktop"};
    const QStringList before = Outside(m_kept + installation);

    EXPECT_EQ(RunUninstaller(d), 1) << m_errors.toStdString();
    EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"my notes.txt"}));
    EXPECT_EQ(ReadFileBytes(d + "/my notes.txt"), "the user's own");
    EXPECT_EQ(Store("Installations", "OrvanImagerV4"), "Uninstalled");
    EXPECT_EQ(UninstallEntry(), "<none>");
    EXPECT_EQ(Outside(m_kept + installation), before);
    EXPECT_FALSE(QFileInfo::exists(Path("data/applications/OrvanImager")));
    EXPECT_FALSE(QFileInfo::exists(Path("home/Desktop/Orvan-Rivuze.desktop")));
}

} // namespace
