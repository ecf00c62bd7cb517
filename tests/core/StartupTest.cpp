/*
 * Drives CImagerApp through start, folder check and exit inside a sandbox, with scripted message
 * boxes and a host that records patient titles and rebuild requests. Start takes the program path
 * and an optional screen size. CheckStartupFolders then finds or creates the image root with its
 * Backup, Guest and patidlog entries, and Exit writes the current directory and patient back to
 * the settings. Each test arranges folders and settings, runs the calls in that order, and checks
 * the files, settings, boxes and host calls left behind.
 */
#include "imager/core/ImagerApp.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/StartupHost.h"
#include "platform/SpecialFolders.h"
#include "tests/core/CoreSandbox.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The prompt shown when the stored image root is gone; it is compared word for word with what the
// scripted boxes recorded.
constexpr const char* kMissingRootText = "Cannot find the 'OrvanImages' folder....\nA new folder "
                                         "will be created....\nDo you want to continue ?";

// Remembers every title shown and every root a rebuild was asked for. It answers each rebuild with
// rebuildChoice, which stays empty unless a test sets it.
class RecordingHost : public StartupHost {
public:
    void ShowPatientTitle(const QString& id) override { titles.append(id); }
    std::optional<QString> RebuildPatientList(const QString& imageRoot) override {
        rebuiltRoots.append(imageRoot);
        return rebuildChoice;
    }

    QStringList titles;
    QStringList rebuiltRoots;
    std::optional<QString> rebuildChoice;
};

// The program lives in "program"; the settings start empty.
class StartupTest : public CoreSandbox {
protected:
    QString Program() const { return Path("program", true); }

    // Start must succeed before the folder check runs; the program file sits inside Program(), so
    // that folder counts as the program folder.
    StartupFolders StartProgram() {
        EXPECT_TRUE(m_app.Start(Program() + "/Orvan-Rivuze", QSize(1024, 768)));
        return m_app.CheckStartupFolders(m_host);
    }
    // A finished first run, as the next start finds it.
    void SetUpEarlierRun() {
        StartProgram();
        m_app.Exit();
        // The host and the shown boxes are reset so that the next start's checks see only that
        // start, while the settings written by the earlier run stay.
        m_host = RecordingHost();
        m_boxes.Clear();
    }
    QString Setting(const char* entry) const { return m_settings.ReadText(entry, "<none>"); }

    SettingsStore m_settings;
    ScriptedMessageBoxes m_boxes;
    RecordingHost m_host;
    // Declared after the settings and boxes it references, so those exist before the app is built.
    CImagerApp m_app{m_settings, m_boxes};
};

} // namespace

TEST_F(StartupTest, FirstRunCreatesTheImageRootBesideTheProgram) {
    const StartupFolders folders = StartProgram();
    const QString root = Program() + "/OrvanImages";
    EXPECT_TRUE(folders.ok);
    EXPECT_EQ(folders.imageRoot, root);
    EXPECT_EQ(folders.currentPatientId, "Guest");
    // On a first run with empty settings, the root goes beside the program, Guest becomes current
    // with its counter at 0, and the patient list holds one CRLF-terminated line.
    EXPECT_EQ(Entries(root), (QStringList{"Backup", "Guest", "patidlog"}));
    EXPECT_EQ(Entries(root + "/Guest"), QStringList{"Guestset"});
    EXPECT_EQ(Content(root + "/patidlog"), "Guest\r\n");
    EXPECT_EQ(Content(root + "/Guest/Guestset"), "0");
    EXPECT_EQ(Setting(SettingsStore::kFirstTime), "1");
    EXPECT_EQ(Setting(SettingsStore::kCurPatId), "Guest");
    EXPECT_EQ(m_host.titles, QStringList{"Guest"});
    EXPECT_TRUE(m_boxes.Shown().isEmpty());

    m_app.Exit();
    // The current directory reaches the settings only on Exit, and it is the folder that holds the
    // image root, not the root itself.
    EXPECT_EQ(Setting(SettingsStore::kCurrentDirectory), Program());
}

TEST_F(StartupTest, AProgramFolderThatCannotBeWrittenKeepsTheImagesInTheUsersDataFolder) {
    // A folder that is not there stands for one the user may not write (root may write any).
    const QString program = Path("read-only") + "/Orvan-Rivuze";
    const QString data = platform::UserDataFolder();
    const QString root = data + "/OrvanImages";
    ASSERT_TRUE(m_app.Start(program, QSize(1024, 768)));
    // The program folder cannot be used, so the root falls back to the user data folder.
    EXPECT_EQ(m_app.CheckStartupFolders(m_host).imageRoot, root);
    EXPECT_EQ(Entries(root), (QStringList{"Backup", "Guest", "patidlog"}));
    m_app.Exit();
    EXPECT_EQ(Setting(SettingsStore::kCurrentDirectory), data);

    // Lost with the folder it was moved to, it is recreated there too.
    m_settings.WriteText(SettingsStore::kCurrentDirectory, Path("moved"));
    QDir(root).removeRecursively();
    // The missing root now raises the yes/no prompt. Answering Yes recreates the root in the user
    // data folder again, and the unwritable program folder is still never made.
    m_boxes.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(m_app.Start(program, QSize(1024, 768)));
    EXPECT_EQ(m_app.CheckStartupFolders(m_host).imageRoot, root);
    EXPECT_EQ(Entries(root), (QStringList{"Backup", "Guest", "patidlog"}));
    EXPECT_FALSE(QFileInfo::exists(Path("read-only")));
    // Removes the image root left in the real user data folder, which lies outside the sandbox.
    QDir(data).removeRecursively();
}

TEST_F(StartupTest, LaterRunWithEverythingInPlaceAsksNothing) {
    SetUpEarlierRun();
    m_settings.WriteText(SettingsStore::kCurPatId, "Anna");
    const StartupFolders folders = StartProgram();
    EXPECT_TRUE(folders.ok);
    EXPECT_EQ(folders.currentPatientId, "Anna");
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
    // No box, no title and no rebuild: an existing patient is taken as stored and is not shown
    // again.
    EXPECT_TRUE(m_host.titles.isEmpty());
    EXPECT_TRUE(m_host.rebuiltRoots.isEmpty());
}

TEST_F(StartupTest, MissingImageRootAnsweredYesIsRecreatedUnderTheProgramFolder) {
    SetUpEarlierRun();
    const QString stored = Path("stored", true);
    // The stored directory has no image root, so this start must ask before creating one.
    m_settings.WriteText(SettingsStore::kCurrentDirectory, stored);
    m_boxes.Answer(MsgAnswer::Yes);
    QDir(Program() + "/OrvanImages").removeRecursively();

    const StartupFolders folders = StartProgram();
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.LastText(), kMissingRootText);
    EXPECT_EQ(m_boxes.Shown().last().caption, "Startup Error!!!");
    EXPECT_EQ(m_boxes.Shown().last().icon, MsgIcon::Question);
    EXPECT_EQ(m_boxes.Shown().last().buttons, MsgButtons::YesNo);
    EXPECT_TRUE(folders.ok);
    // After Yes, the root is rebuilt under the program folder, not under the stored directory,
    // which stays empty.
    EXPECT_EQ(folders.currentDirectory, Program());
    EXPECT_EQ(Entries(Program() + "/OrvanImages"), (QStringList{"Backup", "Guest", "patidlog"}));
    EXPECT_TRUE(Entries(stored).isEmpty());
    EXPECT_EQ(Setting(SettingsStore::kFirstTime), "1");
    EXPECT_EQ(m_app.ImageRoot(), Program() + "/OrvanImages");
}

TEST_F(StartupTest, MissingImageRootAnsweredNoStopsTheStartAndCreatesNothing) {
    SetUpEarlierRun();
    const QString stored = Path("stored", true);
    m_settings.WriteText(SettingsStore::kCurrentDirectory, stored);
    m_boxes.Answer(MsgAnswer::No);

    const StartupFolders folders = StartProgram();
    // No makes the result not ok but still reports where the root was looked for, and Exit keeps
    // the stored directory unchanged.
    EXPECT_FALSE(folders.ok);
    EXPECT_EQ(folders.imageRoot, stored + "/OrvanImages");
    EXPECT_TRUE(Entries(stored).isEmpty());
    EXPECT_EQ(Setting(SettingsStore::kFirstTime), "1");
    m_app.Exit();
    EXPECT_EQ(Setting(SettingsStore::kCurrentDirectory), stored);
}

TEST_F(StartupTest, GuestDeletedByHandIsRecreatedAndBecomesCurrent) {
    SetUpEarlierRun();
    m_settings.WriteText(SettingsStore::kCurPatId, "Anna");
    // With Guest removed, the start recreates it with a fresh counter and makes it current even
    // though another patient was stored, without asking for a rebuild.
    QDir(Program() + "/OrvanImages/Guest").removeRecursively();

    const StartupFolders folders = StartProgram();
    EXPECT_EQ(folders.currentPatientId, "Guest");
    EXPECT_EQ(Content(Program() + "/OrvanImages/Guest/Guestset"), "0");
    EXPECT_TRUE(m_host.rebuiltRoots.isEmpty());
}

TEST_F(StartupTest, ListWithBlankFirstLineRunsTheRebuildAndTakesItsChoice) {
    SetUpEarlierRun();
    const QString root = Program() + "/OrvanImages";
    QDir().mkpath(root + "/Anna");
    // A blank first line makes the list count as damaged. The host's rebuild then runs once on the
    // root, and its answer becomes the current patient, shown as the title and saved.
    WriteFileBytes(root + "/patidlog", "\r\nAnna\r\n");
    m_host.rebuildChoice = "Anna";

    const StartupFolders folders = StartProgram();
    EXPECT_EQ(m_host.rebuiltRoots, QStringList{root});
    EXPECT_EQ(folders.currentPatientId, "Anna");
    EXPECT_EQ(m_host.titles, QStringList{"Anna"});
    EXPECT_EQ(Setting(SettingsStore::kCurPatId), "Anna");
}

TEST_F(StartupTest, RebuildEndedWithoutChoiceKeepsThePatient) {
    SetUpEarlierRun();
    // A missing list also triggers the rebuild; an empty answer keeps the stored patient and shows
    // no title.
    QFile::remove(Program() + "/OrvanImages/patidlog");
    const StartupFolders folders = StartProgram();
    EXPECT_EQ(m_host.rebuiltRoots.size(), 1);
    EXPECT_EQ(folders.currentPatientId, "Guest");
    EXPECT_TRUE(m_host.titles.isEmpty());
}

TEST_F(StartupTest, FirstRunOverAnEarlierGuestKeepsItsCounterAndList) {
    const QString root = Program() + "/OrvanImages";
    QDir().mkpath(root + "/Guest");
    // A first run that finds an earlier Guest leaves its counter and the list as they were instead
    // of resetting them.
    WriteFileBytes(root + "/Guest/Guestset", "5");
    WriteFileBytes(root + "/patidlog", "Guest\r\nAnna\r\n");
    StartProgram();
    EXPECT_EQ(Content(root + "/Guest/Guestset"), "5");
    EXPECT_EQ(Content(root + "/patidlog"), "Guest\r\nAnna\r\n");
}

TEST_F(StartupTest, SmallDisplaysAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::optional<QSize> screen;
        bool starts;
    };
    // Width and height must each reach 1024 and 768: 1280x720 fails on height and 1023x900 on
    // width. An unknown screen size is accepted.
    const Case cases[] = {{QSize(1280, 720), false},
                          {QSize(1023, 900), false},
                          {QSize(1024, 768), true},
                          {std::nullopt, true}};
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        CImagerApp app(m_settings, boxes);
        EXPECT_EQ(app.Start(Program() + "/Orvan-Rivuze", c.screen), c.starts);
        EXPECT_EQ(boxes.Shown().size(), c.starts ? 0 : 1);
        if (!c.starts) {
            EXPECT_EQ(boxes.LastText(), "Your display settings must be greater than or equal to "
                                        "1024 X 768.\nSo, Please change your display settings "
                                        "and restart the application.");
            EXPECT_EQ(boxes.Shown().last().caption, "Display Settings Error !!!");
            EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Error);
            app.Exit();
            // A refused start leaves nothing for Exit to save as the current directory.
            EXPECT_EQ(Setting(SettingsStore::kCurrentDirectory), "<none>");
        }
    }
}

TEST_F(StartupTest, StartTakesTheStoredDirectoryAndAddress) {
    m_settings.WriteText(SettingsStore::kCurrentDirectory, "/data/xray");
    m_settings.WriteText(SettingsStore::kIpAddress, "10.1.1.9");
    // No disk access is needed: the program folder is the directory part of the path, and the
    // directory and address come straight from the settings.
    ASSERT_TRUE(m_app.Start("/usr/lib/orvan/Orvan-Rivuze", std::nullopt));
    EXPECT_EQ(m_app.ProgramFolder(), "/usr/lib/orvan");
    EXPECT_EQ(m_app.CurrentDirectory(), "/data/xray");
    EXPECT_EQ(m_app.IpAddress(), "10.1.1.9");
}

TEST_F(StartupTest, ExitNeverLeavesABackupPatientCurrent) {
    // Only an id that starts with Backup and a backslash is replaced by Guest on Exit; a plain
    // Backup, other names and a lowercase backup are kept.
    const std::pair<const char*, const char*> cases[] = {{"Backup\\Smith", "Guest"},
                                                         {"Backup", "Backup"},
                                                         {"Anna", "Anna"},
                                                         {"backup\\x", "backup\\x"}};
    for (const auto& [stored, afterExit] : cases) {
        StartProgram();
        m_settings.WriteText(SettingsStore::kCurPatId, stored);
        m_app.Exit();
        EXPECT_EQ(Setting(SettingsStore::kCurPatId), afterExit) << stored;
    }
}

TEST_F(StartupTest, ExitDropsEveryImageRootNameFromTheStoredDirectory) {
    // The stored directory already lies under a folder named OrvanImages. Exit drops both that
    // component and the image root's own, so what is saved is cases directly under the sandbox.
    const QString nested = Path("OrvanImages/cases", true);
    m_settings.WriteText(SettingsStore::kCurrentDirectory, nested);
    StartProgram();
    EXPECT_EQ(m_app.ImageRoot(), nested + "/OrvanImages");
    m_app.Exit();
    EXPECT_EQ(Setting(SettingsStore::kCurrentDirectory), Path("cases"));
}
