// The wizard's screens offscreen: scripted modal runs, the virtual clock, the real engine
// installing into the sandbox.
#include "setup/widgets/CAboutSetupDlg.h"
#include "setup/widgets/CAnimateCtrl.h"
#include "setup/widgets/CDestinationDlg.h"
#include "setup/widgets/CPreparingDlg.h"
#include "setup/widgets/CSetupDlg.h"
#include "setup/widgets/CWaitingDlg.h"
#include "tests/setup/InstallEngineFixture.h"
#include "tests/setup/ScriptedSetupDialogs.h"
#include "tests/widgets/ModalDialogDriver.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

using platform::MsgAnswer;

class WizardScreensTest : public InstallEngineFixture {
protected:
    // Every test starts from the same package: the config, a Desc.rtf with one bold word, and a
    // 64×48 Setup.bmp. Tests that need a file missing remove it themselves.
    WizardScreensTest() {
        m_hostInUse = &m_wizard;
        MakePackage("App 4 0\nPro\n1\na.txt\n", {"a.txt"});
        WriteFileBytes(Package("Desc.rtf"), "{\\rtf1\\ansi {\\b App} installs.\\par}");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(Package("Setup.bmp"), "BMP");
    }

    // Preparing runs its ticks on the virtual clock; the result tells it closed by itself.
    void ScriptPreparing() {
        // Advancing the virtual clock by kTicks × kTickMs runs every tick. The screen closes
        // itself, so its own result is passed back as the run's result.
        m_dialogs.Then([this](TemplateDialog& screen) {
            EXPECT_EQ(screen.windowTitle(), "Preparing Brisk Installation wizard.........");
            m_loop.Advance(CPreparingDlg::kTicks * CPreparingDlg::kTickMs);
            EXPECT_FALSE(screen.isVisible());
            return screen.result();
        });
    }
    // The first screen: consent, Install; the destination screen takes `base` with Next >>.
    void ScriptInstall(const QString& base) {
        // Three scripted steps: the first screen, then the folder pick that answers Browse, then
        // the destination screen. Acts and picks are separate queues, so order matters only within
        // each queue.
        m_dialogs.Then([](TemplateDialog& screen) {
            Control<QCheckBox>(screen, CSetupDlg::kIdConsent)->click();
            Control<QPushButton>(screen, dlu::kIdOk)->click();
            return screen.result();
        });
        m_dialogs.ThenPick(base);
        m_dialogs.Then([](TemplateDialog& screen) {
            Control<QPushButton>(screen, CDestinationDlg::kIdBrowse)->click();
            Control<QPushButton>(screen, dlu::kIdOk)->click();
            return screen.result();
        });
    }
    int RunWizard(bool ctrlDown = false) {
        // -1 marks a failed start-up, apart from the wizard results 0, 1 and 2 seen below.
        // ctrlDown true skips the Preparing screen.
        if (!Engine().StartUp(ctrlDown))
            return -1;
        return m_wizard.Run(Engine());
    }

    // m_dialogs must be declared before m_wizard. The wizard's initializer takes a reference to
    // it, and members are built in declaration order.
    ScriptedSetupDialogs m_dialogs;
    CSetupDlg m_wizard{{m_loop, m_boxes, m_dialogs}, m_folders.package};
};

TEST_F(WizardScreensTest, PreparingClosesAfterThreeHundredTicksWithOrWithoutItsBackdrop) {
    struct Case {
        QByteArray picture; // empty: no Setup.bmp
        bool shown;
    };
    QByteArray bmp = ReadFileBytes(Package("Setup.bmp"));
    // Only the real BMP gives a backdrop. A missing file and a file that merely starts with "BM"
    // both leave it out.
    const Case cases[] = {{bmp, true}, {{}, false}, {"BM not a picture", false}};
    for (const Case& c : cases) {
        // The file is removed first, so a picture from the round before does not carry into a
        // round that wants none.
        QFile::remove(Package("Setup.bmp"));
        if (!c.picture.isEmpty())
            WriteFileBytes(Package("Setup.bmp"), c.picture);
        CPreparingDlg preparing(m_loop, m_folders.package);
        bool closed = false;
        QObject::connect(&preparing, &QDialog::finished, [&closed] { closed = true; });
        preparing.OnInitDialog();
        EXPECT_EQ(preparing.Backdrop() != nullptr, c.shown);
        EXPECT_EQ(m_loop.TimerPeriod(CPreparingDlg::kTimerId), 10);
        // With a 10 ms period, 299 ticks leave the bar at 299 and the dialog open. The 300th tick
        // closes it, stops the timer and drops the backdrop.
        m_loop.Advance(299 * 10);
        EXPECT_FALSE(closed);
        EXPECT_EQ(preparing.Bar()->value(), 299);
        m_loop.Advance(10);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(m_loop.IsTimerRunning(CPreparingDlg::kTimerId));
        EXPECT_EQ(preparing.Backdrop(), nullptr);
    }
}

TEST_F(WizardScreensTest, ThroughTheScreensWithTheMouseTheProgramIsInstalled) {
    ScriptPreparing();
    m_dialogs.Then([this](TemplateDialog& screen) {
        EXPECT_EQ(screen.windowTitle(), "Installing App");
        auto* install = Control<QPushButton>(screen, dlu::kIdOk);
        auto* consent = Control<QCheckBox>(screen, CSetupDlg::kIdConsent);
        EXPECT_EQ(consent->text(), "Yes, I want to install the software.");
        // Install is enabled only while consent is checked. Clicking twice shows that it follows
        // the box both ways.
        EXPECT_FALSE(install->isEnabled());
        consent->click();
        EXPECT_TRUE(install->isEnabled());
        consent->click();
        EXPECT_FALSE(install->isEnabled());
        // Cancel asks first; No stays.
        m_boxes.Answer(MsgAnswer::No);
        Control<QPushButton>(screen, dlu::kIdCancel)->click();
        EXPECT_EQ(m_boxes.LastText(), "Do you want to exit the installation ?");
        EXPECT_EQ(m_boxes.Shown().last().caption, "App Installation");
        consent->click();
        install->click();
        return screen.result();
    });
    // Two picks answer the two Browse clicks in order: first "/", then the base folder.
    m_dialogs.ThenPick("/");
    m_dialogs.ThenPick(m_machine.File("base"));
    // The base folder is made before the run, so the second pick names a folder that exists.
    QDir().mkpath(m_machine.File("base"));
    m_dialogs.Then([this](TemplateDialog& screen) {
        EXPECT_EQ(screen.windowTitle(), "Installing App ( Select the directory. ) ");
        EXPECT_EQ(Control<QLabel>(screen, CDestinationDlg::kIdIntro)->text(),
                  "Setup will install App in the following directory. ");
        EXPECT_EQ(Control<QLabel>(screen, CDestinationDlg::kIdCancelHint)->text(),
                  "You can choose not to install App, by clicking Cancel to exit Setup. ");
        auto* path = Control<QLineEdit>(screen, CDestinationDlg::kIdPath);
        EXPECT_TRUE(path->isReadOnly());
        // The proposed path is the program-files folder plus "/App". Each Browse appends "/App" to
        // the picked base, while Base() keeps the pick alone.
        EXPECT_EQ(path->text(), m_folders.programFiles + "/App");
        auto* browse = Control<QPushButton>(screen, CDestinationDlg::kIdBrowse);
        browse->click();
        EXPECT_EQ(path->text(), "/App");
        EXPECT_EQ(static_cast<CDestinationDlg&>(screen).Base(), "/");
        browse->click();
        EXPECT_EQ(path->text(), m_machine.File("base") + "/App");
        Control<QPushButton>(screen, dlu::kIdOk)->click();
        // Next on the destination screen switches the wizard to its billboard before the screen
        // returns.
        EXPECT_TRUE(m_wizard.IsBillboard());
        return screen.result();
    });

    EXPECT_EQ(RunWizard(), 0);
    EXPECT_TRUE(m_dialogs.Done());
    // The first Browse starts at the proposed base. The second starts at "/", the base the first
    // pick set.
    EXPECT_EQ(m_dialogs.PickStarts(), QStringList({m_folders.programFiles, "/"}));
    EXPECT_EQ(ReadFileBytes(m_machine.File("base/App/a.txt")), "content of a.txt");
    EXPECT_EQ(Status("AppPro"), "Installed");
    EXPECT_EQ(m_boxes.Shown().last().caption, "App installed successfully..");
}

TEST_F(WizardScreensTest, BrowseStartsAtTheProposedFolderMadeWhenMissing) {
    // With the proposed folder gone, Browse must create it before opening the picker there. A
    // cancelled pick (nullopt) leaves Base() unchanged.
    QDir(m_folders.programFiles).removeRecursively();
    CDestinationDlg screen(m_boxes, m_dialogs, "App", m_folders.programFiles);
    screen.OnInitDialog();
    m_dialogs.ThenPick(std::nullopt);
    Control<QPushButton>(screen, CDestinationDlg::kIdBrowse)->click();
    EXPECT_EQ(m_dialogs.PickStarts(), QStringList{m_folders.programFiles});
    EXPECT_TRUE(QFileInfo(m_folders.programFiles).isDir());
    EXPECT_EQ(screen.Base(), m_folders.programFiles);
}

TEST_F(WizardScreensTest, CtrlAtStartSkipsPreparing) {
    // With Ctrl down, the first screen is the only caption recorded, so Preparing never ran.
    m_dialogs.Then([](TemplateDialog& screen) {
        EXPECT_EQ(screen.windowTitle(), "Installing App");
        return QDialog::Rejected;
    });
    RunWizard(true);
    EXPECT_EQ(m_dialogs.Captions(), QStringList({"Installing App"}));
}

TEST_F(WizardScreensTest, CancelOnTheFirstScreenEndsAfterTheQuestion) {
    m_dialogs.Then([this](TemplateDialog& screen) {
        // Enter and Esc do nothing here.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(&screen, key);
        EXPECT_TRUE(m_boxes.Shown().isEmpty());
        m_boxes.Answer(MsgAnswer::Yes);
        Control<QPushButton>(screen, dlu::kIdCancel)->click();
        return screen.result();
    });
    EXPECT_EQ(RunWizard(true), 2);
    EXPECT_EQ(m_boxes.LastText(), "Do you want to exit the installation ?");
    EXPECT_FALSE(QFileInfo::exists(m_folders.programFiles + "/App"));
}

TEST_F(WizardScreensTest, EnterAndEscOnAFocusedButtonOfTheFirstScreenDoNothing) {
    m_dialogs.Then([this](TemplateDialog& screen) {
        Control<QCheckBox>(screen, CSetupDlg::kIdConsent)->click();
        // Consent is checked first, so a key on the focused Install button would be able to start
        // the install if it reacted. Neither button may react.
        for (const int id : {dlu::kIdOk, dlu::kIdCancel}) {
            auto* button = Control<QPushButton>(screen, id);
            button->setFocus();
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(button, key);
        }
        EXPECT_FALSE(m_wizard.IsBillboard());
        EXPECT_TRUE(m_boxes.Shown().isEmpty());
        return QDialog::Rejected;
    });
    RunWizard(true);
    EXPECT_EQ(m_dialogs.Captions(), QStringList({"Installing App"}));
}

TEST_F(WizardScreensTest, CancelOnTheDestinationScreenAsksAndKeepsTheEarlierMark) {
    // The earlier mark makes the engine ask about going on over the installation. That question is
    // Shown()[0], and Yes answers it.
    InstallerStore(m_registry).WriteText("Installations", "AppPro", "Installed");
    m_boxes.Answer(MsgAnswer::Yes); // go on over the earlier installation
    m_dialogs.Then([](TemplateDialog& screen) {
        Control<QCheckBox>(screen, CSetupDlg::kIdConsent)->click();
        Control<QPushButton>(screen, dlu::kIdOk)->click();
        return screen.result();
    });
    m_dialogs.Then([this](TemplateDialog& screen) {
        int closed = 0;
        QObject::connect(&screen, &QDialog::finished, [&closed] { ++closed; });
        m_boxes.Answer(MsgAnswer::No);
        Control<QPushButton>(screen, dlu::kIdCancel)->click();
        // finished is not emitted on No, so the screen stays. A second Cancel with Yes closes it
        // exactly once.
        EXPECT_EQ(closed, 0) << "No stays";
        m_boxes.Answer(MsgAnswer::Yes);
        Control<QPushButton>(screen, dlu::kIdCancel)->click();
        EXPECT_EQ(closed, 1);
        return screen.result();
    });
    EXPECT_EQ(RunWizard(true), 2);
    ASSERT_EQ(m_boxes.Shown().size(), 3);
    EXPECT_EQ(m_boxes.Shown()[1].text, "Do you want to exit the installation ?");
    EXPECT_EQ(m_boxes.Shown()[2].text, "Do you want to exit the installation ?");
    // Cancelling before install leaves the earlier "Installed" mark and creates no folder.
    EXPECT_EQ(Status("AppPro"), "Installed");
    EXPECT_FALSE(QFileInfo::exists(m_folders.programFiles + "/App"));
}

TEST_F(WizardScreensTest, WithoutDescRtfTheWizardEndsWithItsMessage) {
    QFile::remove(Package("Desc.rtf"));
    // Without Desc.rtf the run ends with result 1, after exactly one error box.
    EXPECT_EQ(RunWizard(true), 1);
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Cannot Access Desc.rtf file");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(m_boxes.Shown()[0].icon, platform::MsgIcon::Error);
}

TEST_F(WizardScreensTest, WindowMenuCommandsSixteenToThirtyOneOpenTheAboutBox) {
    // Commands 15 and 32 fall outside 16–31 and get no act. Had either opened the About box, Run
    // would have reported an unscripted screen.
    for (const int command : {15, 16, 31, 32}) {
        if (command == 16 || command == 31)
            m_dialogs.Then([](TemplateDialog& about) {
                EXPECT_NE(dynamic_cast<CAboutSetupDlg*>(&about), nullptr);
                return QDialog::Accepted;
            });
        m_wizard.OnSysCommand(command);
    }
    EXPECT_EQ(m_dialogs.Captions(), QStringList(2, "About Brisk Installation Wizard"));
}

TEST_F(WizardScreensTest, TheBillboardIsBlueWithTheProductName) {
    // Copying the animation into the package makes the billboard show it.
    QFile::copy(ORVAN_SETUP_ANIMATION, Package("Setup.avi"));
    ScriptInstall(m_machine.File("base"));
    QDir().mkpath(m_machine.File("base"));
    EXPECT_EQ(RunWizard(true), 0);
    ASSERT_TRUE(m_wizard.IsBillboard());
    EXPECT_TRUE(m_wizard.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(m_wizard.Description()->isVisibleTo(&m_wizard));
    ASSERT_NE(m_wizard.Animation(), nullptr);
    EXPECT_EQ(m_wizard.Animation()->pos(), QPoint(50, 100));
    EXPECT_TRUE(m_wizard.Animation()->isVisibleTo(&m_wizard));
    // The bottom-right pixel must be the fill colour. The product name is sought in the region x
    // 15–199, y 20–99.
    const QImage shot = m_wizard.grab().toImage();
    EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() - 1), CSetupDlg::kBillboardFill);
    bool cyan = false;
    for (int y = 20; y < 100 && !cyan; ++y)
        for (int x = 15; x < 200 && !cyan; ++x)
            cyan = shot.pixel(x, y) == CSetupDlg::kBillboardText;
    EXPECT_TRUE(cyan) << "the product name in RGB(0, 255, 255)";
}

TEST_F(WizardScreensTest, AnAnimationThatCannotBePlayedIsLeftOut) {
    // The first round writes no Setup.avi, since the constructor makes none. The second writes a
    // 12-byte RIFF header with no content. Neither can be played.
    for (const QByteArray& clip : {QByteArray(), QByteArray("RIFF\x04\0\0\0AVI ", 12)}) {
        if (!clip.isEmpty())
            WriteFileBytes(Package("Setup.avi"), clip);
        // A new wizard each round, with m_hostInUse pointed at it and setup restarted, so no state
        // from the round before remains.
        CSetupDlg wizard({m_loop, m_boxes, m_dialogs}, m_folders.package);
        m_hostInUse = &wizard;
        RestartSetup();
        // Each round a first installation.
        InstallerStore(m_registry).WriteText("Installations", "AppPro", "Uninstalled");
        ScriptInstall(m_machine.File("base"));
        QDir().mkpath(m_machine.File("base"));
        ASSERT_TRUE(Engine().StartUp(true));
        EXPECT_EQ(wizard.Run(Engine()), 0);
        EXPECT_TRUE(wizard.IsBillboard());
        EXPECT_EQ(wizard.Animation(), nullptr);
        ASSERT_EQ(m_boxes.Shown().size(), 1) << "only the success message";
        EXPECT_EQ(m_boxes.Shown()[0].caption, "App installed successfully..");
    }
}

TEST_F(WizardScreensTest, TheWaitingScreenClosesAfterTheEarlierInstallationIsRemoved) {
    // Version 4 installed without screens, then version 5 through the wizard.
    m_hostInUse = &m_host;
    // Version 4 is installed through m_host, without screens. The config is then rewritten to
    // version 5, so the wizard must first remove version 4.
    ASSERT_EQ(StartAndInstall(), InstallEngine::Outcome::Installed);
    RestartSetup();
    m_hostInUse = &m_wizard;
    WriteFileBytes(Package("setup.cfg"), "App 5 0\nPro\n1\na.txt\n");
    const QString old = m_folders.programFiles + "/App";
    qint64 started = -1;
    qint64 closed = -1;
    QString text;
    int barAfterFiveSeconds = -1;
    QList<qint64> pumpsSayingDone;
    // The callback runs when the engine starts a program through the shell. It records that moment
    // and hooks every later progress pump.
    m_shell.SetProgram([&](const RecordingShell::Start&) {
        started = m_loop.Now();
        m_progress.pumped = [&] {
            // A pump dispatches the timers that are due.
            m_loop.Advance(0);
            CWaitingDlg* waiting = m_wizard.WaitingScreen();
            if (!waiting)
                return;
            if (text.isEmpty()) {
                text = waiting->Text()->text();
                // The text is read and destroyed is connected once, at the first pump that sees
                // the waiting screen. The connection records when the screen closes.
                QObject::connect(waiting, &QObject::destroyed, [&] { closed = m_loop.Now(); });
            }
            if (m_loop.Now() == started + 5000)
                barAfterFiveSeconds = waiting->Bar()->value();
            if (waiting->Text()->text() == "Completed the Uninstallation." &&
                waiting->PleaseWait()->text() == "Done........")
                pumpsSayingDone << m_loop.Now() - started;
            // At 25 s the store is marked "Uninstalled", which is the removal finishing. The
            // screen notices it only at its next poll, at 30 s.
            if (m_loop.Now() == started + 25000)
                InstallerStore(m_registry).WriteText("Installations", "AppPro", "Uninstalled");
        };
    });
    // Yes answers the question about going on over version 4.
    m_boxes.Answer(MsgAnswer::Yes);
    ScriptInstall(m_folders.programFiles);
    EXPECT_EQ(RunWizard(true), 0);
    EXPECT_EQ(text, "Uninstalling App [ Version : 4 ].");
    EXPECT_EQ(barAfterFiveSeconds, 5000 / CWaitingDlg::kStepMs) << "one step per 50 ms";
    // Read at the poll after 30 s; the bar filled in 10 steps of 50 ms, then 1.5 s in which
    // the screen is drawn saying so.
    EXPECT_EQ(closed - started, 30000 + 500 + 1500);
    ASSERT_FALSE(pumpsSayingDone.isEmpty());
    // The first "Done" pump comes within one 50 ms step after the 500 ms fill. The last comes just
    // before the screen closes, 1.5 s later.
    EXPECT_LE(pumpsSayingDone.first(), 30000 + 500 + 50);
    EXPECT_EQ(pumpsSayingDone.last(), 30000 + 500 + 1500);
}

TEST_F(WizardScreensTest, TheWaitingScreenCreepsThenFillsWhenDone) {
    CWaitingDlg waiting(m_loop, "Uninstalling App .");
    waiting.OnInitDialog();
    EXPECT_EQ(waiting.windowTitle(), "Brisk Uninstallation Wizard");
    EXPECT_EQ(waiting.PleaseWait()->text(), "Please wait............");
    m_loop.Advance(100 * CWaitingDlg::kStepMs);
    // After 100 steps the bar is at 100. The next 600 steps add only 190, so the bar slows and
    // stays below 300.
    EXPECT_EQ(waiting.Bar()->value(), 100);
    m_loop.Advance(600 * CWaitingDlg::kStepMs);
    EXPECT_EQ(waiting.Bar()->value(), 290) << "short of the end until the removal is done";
    const qint64 slept = m_loop.SleptMs();
    // ShowDone fills the bar to 300 and sleeps ten steps' worth on the virtual clock. It also
    // changes both texts and stops the timer.
    waiting.ShowDone();
    EXPECT_EQ(waiting.Bar()->value(), 300);
    EXPECT_EQ(m_loop.SleptMs() - slept, 10 * CWaitingDlg::kStepMs);
    EXPECT_EQ(waiting.Text()->text(), "Completed the Uninstallation.");
    EXPECT_EQ(waiting.PleaseWait()->text(), "Done........");
    EXPECT_FALSE(m_loop.IsTimerRunning(CWaitingDlg::kTimerId));
}

} // namespace
