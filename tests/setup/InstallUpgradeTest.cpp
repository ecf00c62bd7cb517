// An upgrade: the earlier installation's own uninstaller is started with AUTO and the engine
// waits on the virtual clock until the installer store marks that installation removed.
#include "tests/setup/InstallEngineFixture.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

using platform::MsgAnswer;
using Outcome = InstallEngine::Outcome;

// Fixture for upgrades of the product App with the tag Pro, so the store key is AppPro.
class InstallUpgradeTest : public InstallEngineFixture {
protected:
    // Installs a package with the given version and files as a fresh setup run. The queued Yes
    // answers the first box, and the helper requires the outcome Installed.
    void InstallVersion(int version, const QStringList& files) {
        RestartSetup();
        QDir(m_folders.package).removeRecursively();
        QDir().mkpath(m_folders.package);
        // For version 5 with both.txt and new.txt, the text is "App
        // 5\nPro\n2\nboth.txt\nnew.txt\n".
        QByteArray description = "App " + QByteArray::number(version) + "\nPro\n" +
                                 QByteArray::number(files.size()) + "\n";
        for (const QString& file : files)
            description += file.toUtf8() + "\n";
        MakePackage(description, files);
        // With m_realUninstaller set, the generated setup.un is replaced by the built uninstaller.
        if (m_realUninstaller) {
            QFile::remove(Package("setup.un"));
            ASSERT_TRUE(QFile::copy(ORVAN_UNINSTALL_PATH, Package("setup.un")));
        }
        m_boxes.Answer(MsgAnswer::Yes);
        ASSERT_EQ(StartAndInstall(), Outcome::Installed);
    }

    // What the old uninstaller does, `runMs` after its start: it deletes the logged items
    // and its folder, then marks the installation removed.
    void UninstallerTakes(qint64 runMs) {
        m_shell.SetProgram([this, runMs](const RecordingShell::Start&) {
            // The simulated uninstaller is due runMs of virtual time after its start. It acts at
            // the first progress pump at or past that time, and the ran flag keeps it to one run.
            const qint64 due = m_loop.Now() + runMs;
            m_progress.pumped = [this, due, ran = false]() mutable {
                if (ran || m_loop.Now() < due)
                    return;
                ran = true;
                const QStringList log = LogLines(Folder());
                // The first three log lines are the product, the tag and the counts, as the check
                // of LogLines(...).mid(0, 3) below shows; the rest are logged paths.
                for (const QString& path : log.mid(3))
                    QFile::remove(path);
                QDir(Folder()).removeRecursively();
                InstallerStore(m_registry).WriteText("Installations", "AppPro", "Uninstalled");
            };
        });
    }
    // The real uninstaller, started as the engine starts it, in this machine: its desktop and
    // programs menu are the fixture's. Waits (bounded) for the script it leaves to end.
    void RunRealUninstaller(const RecordingShell::Start& start) {
        // HOME and the XDG data and config folders point into the sandbox machine, and
        // XDG_DESKTOP_DIR is dropped. The uninstaller thus finds desktop and menu entries only
        // there.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_machine.Path());
        environment.insert("XDG_DATA_HOME", m_machine.Path());
        environment.insert("XDG_CONFIG_HOME", m_machine.File("config"));
        environment.remove("XDG_DESKTOP_DIR");
        QProcess uninstaller;
        uninstaller.setProcessEnvironment(environment);
        uninstaller.setWorkingDirectory(start.workingFolder);
        uninstaller.start(start.file, QProcess::splitCommand(start.parameters));
        // Waits up to 30 seconds; any text on standard error fails the test.
        ASSERT_TRUE(uninstaller.waitForFinished(30000));
        EXPECT_EQ(uninstaller.readAllStandardError(), "");
        const QString script = QDir::tempPath() + "/vanish.bat";
        // vanish.bat in the temporary folder is polled every 20 ms, for up to 20 seconds, until it
        // is gone.
        const QDeadlineTimer deadline(20000);
        while (QFileInfo::exists(script) && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(QFileInfo::exists(script));
    }
    QString Folder() const { return m_folders.programFiles + "/App"; }

    bool m_realUninstaller = false;
};

// The shell program runs the real uninstaller synchronously when the engine starts it and checks
// its work right there. Afterwards version 5 must be in place and the user's own menu entry
// untouched.
TEST_F(InstallUpgradeTest, TheRealUninstallerRemovesTheEarlierInstallation) {
    m_realUninstaller = true;
    InstallVersion(4, {"old.txt", "both.txt"});
    WriteFileBytes(m_folders.programsMenu + "/mine.desktop", "a user's menu entry");
    m_shell.SetProgram([this](const RecordingShell::Start& start) {
        RunRealUninstaller(start);
        EXPECT_FALSE(QFileInfo::exists(Folder()));
        EXPECT_FALSE(QFileInfo::exists(m_folders.programsMenu + "/App"));
        EXPECT_EQ(Status("AppPro"), "Uninstalled");
    });
    InstallVersion(5, {"both.txt", "new.txt"});

    ASSERT_EQ(m_shell.Starts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/old.txt"));
    EXPECT_EQ(ReadFileBytes(Folder() + "/new.txt"), "content of new.txt");
    EXPECT_EQ(ReadFileBytes(Folder() + "/Uninstall.exe"), ReadFileBytes(ORVAN_UNINSTALL_PATH));
    EXPECT_TRUE(QFileInfo::exists(m_folders.programsMenu + "/App/Uninstall.desktop"));
    EXPECT_EQ(ReadFileBytes(m_folders.programsMenu + "/mine.desktop"), "a user's menu entry");
    EXPECT_EQ(Status("AppPro"), "Installed");
}

TEST_F(InstallUpgradeTest, VersionFiveReplacesVersionFour) {
    InstallVersion(4, {"old.txt", "both.txt"});
    // The simulated uninstaller finishes 25 seconds of virtual time after it is started.
    UninstallerTakes(25000);
    const qint64 start = m_loop.Now();
    InstallVersion(5, {"both.txt", "new.txt"});

    EXPECT_EQ(m_boxes.Shown()[0].text,
              "You are currently having [Version : 4 ] of App.The Brisk Installation wizard will "
              "install [Version : 5 ] of App .\n\n Do you want to continue ?");
    ASSERT_EQ(m_shell.Starts().size(), 1);
    EXPECT_EQ(m_shell.Starts()[0].file, Folder() + "/Uninstall.exe");
    EXPECT_EQ(m_shell.Starts()[0].parameters, "AUTO");
    EXPECT_EQ(m_shell.Starts()[0].workingFolder, Folder());
    // Polled every 10 s: seen at 30 s, closed 1.5 s later.
    // And the two values of the uninstall entry.
    EXPECT_EQ(m_loop.Now() - start, 31500 + 2 * 20);
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/old.txt"));
    EXPECT_EQ(ReadFileBytes(Folder() + "/new.txt"), "content of new.txt");
    EXPECT_EQ(Status("AppPro"), "Installed");
    // The new log begins with the product App, the tag Pro and the counts "3 0".
    EXPECT_EQ(LogLines(Folder()).mid(0, 3), QStringList({"App", "Pro", "3 0"}));
    EXPECT_EQ(InstallerStore(m_registry).ReadNumber("VersionNumber", "AppProVersion", -1), 5);
}

// After the earlier log is renamed to Uninstall.log, the engine still finds and starts the
// uninstaller. Here the uninstaller marks AppPro removed at once, so no waiting follows.
TEST_F(InstallUpgradeTest, AnOlderLogNameStillStartsTheUninstaller) {
    InstallVersion(4, {"a.txt"});
    QFile::rename(Folder() + "/uninstall.log", Folder() + "/Uninstall.log");
    m_shell.SetProgram([this](const RecordingShell::Start&) {
        InstallerStore(m_registry).WriteText("Installations", "AppPro", "Uninstalled");
    });
    InstallVersion(5, {"a.txt"});
    EXPECT_EQ(m_shell.Starts().size(), 1);
}

TEST_F(InstallUpgradeTest, NoUninstallerMeansInstallingOverTheEarlierOne) {
    InstallVersion(4, {"a.txt"});
    // Without Uninstall.exe nothing is started, version 5 is written over version 4, and the
    // stored version number becomes 5.
    QFile::remove(Folder() + "/Uninstall.exe");
    InstallVersion(5, {"a.txt"});
    EXPECT_TRUE(m_shell.Starts().isEmpty());
    EXPECT_EQ(InstallerStore(m_registry).ReadNumber("VersionNumber", "AppProVersion", -1), 5);
}

// An uninstaller that cannot be started would never mark anything: the user is asked at once.
// The first answer, which the silent mode gives, keeps the earlier installation.
TEST_F(InstallUpgradeTest, AnUninstallerThatCannotStartIsToldAtOnce) {
    // Each round installs version 4, changes a.txt, then reinstalls with starts failing. The first
    // queued Yes answers the version question, and the second answer goes to the cannot-start
    // question.
    for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        InstallVersion(4, {"a.txt"});
        WriteFileBytes(Folder() + "/a.txt", "version 4");
        RestartSetup();
        m_shell.FailStarts();
        m_boxes.Answer(MsgAnswer::Yes);
        m_boxes.Answer(answer);
        ASSERT_TRUE(Engine().StartUp(false));
        const qint64 start = m_loop.Now();
        // Yes ends the run and keeps version 4's a.txt; No installs over it. Either way the
        // question comes before one poll interval of virtual time has passed.
        EXPECT_EQ(Engine().Install(),
                  answer == MsgAnswer::Yes ? Outcome::Abandoned : Outcome::Installed);
        EXPECT_LT(m_loop.Now() - start, InstallEngine::kPollMs);
        ASSERT_GE(m_boxes.Shown().size(), 2);
        EXPECT_EQ(m_boxes.Shown()[1].text,
                  "The uninstaller of the earlier installation of App cannot be started:\n" +
                      Folder() +
                      "/Uninstall.exe\n\nDo you want to end the installation and keep "
                      "the earlier one ?\n\nNo installs over it without removing it.");
        EXPECT_EQ(m_boxes.Shown()[1].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(ReadFileBytes(Folder() + "/a.txt"),
                  answer == MsgAnswer::Yes ? "version 4" : "content of a.txt");
        EXPECT_EQ(Status("AppPro"), "Installed");
        // A fresh shell, so that starts no longer fail in the next round.
        m_shell = RecordingShell();
    }
}

TEST_F(InstallUpgradeTest, AnUninstallerThatNeverEndsIsGivenTenMinutes) {
    // No program is set, so nothing marks AppPro removed. The engine polls until 600000 ms, ten
    // minutes of virtual time, and then asks: No abandons the upgrade and Yes installs.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        InstallVersion(4, {"a.txt"});
        RestartSetup();
        m_boxes.Answer(MsgAnswer::Yes);
        m_boxes.Answer(answer);
        ASSERT_TRUE(Engine().StartUp(false));
        const qint64 start = m_loop.Now();
        const Outcome outcome = Engine().Install();
        EXPECT_EQ(outcome, answer == MsgAnswer::Yes ? Outcome::Installed : Outcome::Abandoned);
        ASSERT_GE(m_boxes.Shown().size(), 2);
        EXPECT_EQ(m_boxes.Shown()[1].text,
                  "The earlier installation of App has not been removed after 10 minutes.\n\nDo "
                  "you want to continue the installation ?");
        EXPECT_GE(m_loop.Now() - start, 600000);
        EXPECT_EQ(Status("AppPro"), "Installed") << "the earlier mark is kept";
    }
}

} // namespace
