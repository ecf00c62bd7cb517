/*
 * Runs the whole main window through MainWindowFixture. Start-up is checked on a fresh store,
 * together with the strip and view, deletion, saving, the upload list, keys, the status line, the
 * progress bar, settings dialogs and connecting. Commands go in through OnCommand, and many of
 * their results appear only after the virtual loop runs what they posted, so tests call Drain or
 * RunPosted before checking the view or the selection. Answers for boxes and dialogs are queued on
 * the scripted fakes before the command that asks for them. LargePatientFixture adds a 30-picture
 * patient whose cells are filled one per loop turn.
 */
#include "imager/core/CommandIds.h"
#include "imager/core/MainWindowRules.h"
#include "imager/core/StatusLine.h"
#include "imager/device/DeviceLink.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CImageView.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "tests/support/CutBitmaps.h"
#include "tests/support/FileBytes.h"
#include "tests/widgets/MainWindowFixture.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

using platform::MsgAnswer;

namespace {
// The status line's idle text, the same string the rules tests compare with StatusLine::kIdleText.
constexpr const char* kIdle = "X-Ray Controller...Version 3.0...";
}

// On an empty store, start-up runs the chooser once in start-up mode and ends with Guest current,
// titled and stored under CurPatId. The test image is written anew and shown at 768 x 576, and no
// message box appears.
TEST_F(MainWindowFixture, StartupOnEmptyStoreEndsWithGuestCurrent) {
    Start();
    EXPECT_TRUE(window->StartupOk());
    EXPECT_EQ(window->CurrentPatientId(), "Guest");
    EXPECT_EQ(window->windowTitle(), "Orvan - Rivuze   -  Patient ID : Guest");
    EXPECT_EQ(window->CurrentPatientFolder(), ImageRoot() + "/Guest");
    EXPECT_EQ(dialogs.selectStartupModes, QList<bool>{true});
    EXPECT_EQ(settings.ReadText("CurPatId"), "Guest");
    EXPECT_TRUE(window->isVisible());
    // The test image was written afresh and is what the view shows.
    EXPECT_TRUE(QFile::exists(bitmap::TestImagePath()));
    EXPECT_EQ(window->View().FileName(), bitmap::TestImagePath());
    EXPECT_EQ(window->View().size(), QSize(768, 576));
    EXPECT_EQ(window->StatusText(), kIdle);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// As the program runs it: the window is drawn first and the start-up chooser comes up over
// it, rather than the window waiting for the chooser to be made.
TEST_F(MainWindowFixture, RunDrawsTheWindowBeforeTheStartupChooser) {
    // Notes, on the window's first paint event only, whether the Select chooser had already run.
    // It returns false so the paint still goes ahead.
    class FirstPaint : public QObject {
    public:
        explicit FirstPaint(const ScriptedMainWindowDialogs& dialogs) : m_dialogs(dialogs) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                chooserRanBefore = m_dialogs.runs.contains("Select");
            }
            return false;
        }
        bool painted = false;
        bool chooserRanBefore = false;

    private:
        const ScriptedMainWindowDialogs& m_dialogs;
    } firstPaint(dialogs);
    MakeWindow();
    window->installEventFilter(&firstPaint);
    // The connection is queued, so done(0) runs from the loop after StartupDone and ends RunModal
    // instead of closing the dialog inside the signal.
    QObject::connect(
        window.get(), &CImagerDlg::StartupDone, window.get(), [this] { window->done(0); },
        Qt::QueuedConnection);
    // Returns only after done(0), so every check below sees the finished start-up.
    window->RunModal();
    EXPECT_TRUE(firstPaint.painted);
    EXPECT_FALSE(firstPaint.chooserRanBefore);
    EXPECT_EQ(dialogs.selectStartupModes, QList<bool>{true});
    EXPECT_EQ(window->CurrentPatientId(), "Guest");
}

// Right after start-up, Save and ClearImage (which need a picture) are disabled, and so are the
// link commands that need a connection. New, Open, Connect and Close stay usable.
TEST_F(MainWindowFixture, StartupDisablesTheCommandsThatNeedAPictureOrAConnection) {
    Start();
    for (int id : {CImagerDlg::kIdSave, CImagerDlg::kIdClearImage, ids::kDisconnect, ids::kDownload,
                   ids::kUpload, ids::kAbort, ids::kToOrvan})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    for (int id : {CImagerDlg::kIdNew, CImagerDlg::kIdOpen, ids::kConnect, CImagerDlg::kIdClose})
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
}

// FirstTime set with a CurrentDirectory that does not exist makes start-up ask about recreating
// the root. Answering No fails start-up with one Startup Error box and runs no dialog. The closing
// notice waits on a 150 ms timer: at 149 ms there is still one box, and at 150 the notice appears,
// the window hides with result 0 and the timer stops.
TEST_F(MainWindowFixture, DecliningToRecreateTheRootGivesTheClosingNoticeAfter150Ms) {
    settings.WriteText("FirstTime", "1");
    settings.WriteText("CurrentDirectory", ProgramFolder() + "/gone");
    boxes.Answer(MsgAnswer::No);
    Start();
    ASSERT_FALSE(window->StartupOk());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].caption, "Startup Error!!!");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.runs.isEmpty());
    loop.Advance(149);
    EXPECT_EQ(boxes.Shown().size(), 1);
    loop.Advance(1);
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown()[1].text, "The program is being closed...");
    EXPECT_EQ(boxes.Shown()[1].caption, "Error...");
    EXPECT_EQ(boxes.Shown()[1].icon, platform::MsgIcon::Information);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), 0);
    EXPECT_FALSE(loop.IsTimerRunning(ids::kClosingNoticeTimer));
}

// notes.txt gets no cell, so three of the four files remain. The highest-numbered picture is
// selected at index 2, shown and named in the status line, and Save and ClearImage become enabled.
TEST_F(MainWindowFixture, OpeningAPatientShowsItsNewestImage) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp", "notes.txt", "Guest3.bmp"});
    ASSERT_EQ(window->Strip().GetThumbnailCount(), 3);
    EXPECT_EQ(SelectedIndex(), 2);
    EXPECT_EQ(window->View().FileName(), ImageRoot() + "/Guest/Guest3.bmp");
    EXPECT_EQ(window->StatusText(), "Guest3.bmp");
    EXPECT_TRUE(Button(CImagerDlg::kIdSave)->isEnabled());
    EXPECT_TRUE(Button(CImagerDlg::kIdClearImage)->isEnabled());
}

// A bitmap cut short gets no cell and is never shown: its newest place in the strip goes to
// the whole picture before it.
TEST_F(MainWindowFixture, CutShortBitmapsLoseTheirCells) {
    // Each cut bitmap gets its own patient, Cut1, Cut2 and so on, holding one whole picture
    // numbered 1 and the cut file numbered 2. After Open and Drain only the whole picture keeps a
    // cell and is the one shown.
    Start();
    int patient = 0;
    for (const CutBitmap& file : CutBitmaps()) {
        SCOPED_TRACE(file.name);
        const QString id = QStringLiteral("Cut%1").arg(++patient);
        const QString folder = ImageRoot() + "/" + id;
        QDir().mkpath(folder);
        WritePicture(folder + "/" + id + "1.bmp");
        WriteFileBytes(folder + "/" + id + "2.bmp", file.Cut());
        dialogs.selectedPatients.push_back(id);
        window->OnCommand(CImagerDlg::kIdOpen);
        loop.Drain();
        ASSERT_EQ(window->Strip().GetThumbnailCount(), 1);
        EXPECT_EQ(window->Strip().GetThumbnailInfo(0).caption, id + "1.bmp");
        EXPECT_EQ(window->View().FileName(), folder + "/" + id + "1.bmp");
        EXPECT_TRUE(window->View().HasPicture());
    }
}

// What a screen reader is told of the controls: buttons their text, the cells their file
// names (and which is selected), the view the file it shows, the lamp its state.
TEST_F(MainWindowFixture, ControlsHaveAccessibleNames) {
    // Opens Guest with two pictures, so index 1, the newer one, is selected and shown while the
    // names are read.
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    const auto name = [](QObject* control) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
        return reader ? reader->text(QAccessible::Name) : QString("(no interface)");
    };
    // A button's name is its text without the mnemonic ampersand, so "&New" is read as "New".
    for (QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_EQ(name(button), QString(button->text()).remove('&'));
    EXPECT_EQ(name(&window->Strip()), "Thumbnails");
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* cell =
            QAccessible::queryAccessibleInterface(window->Strip().GetThumbnail(i));
        EXPECT_EQ(cell->text(QAccessible::Name), QString("Guest%1.bmp").arg(i + 1));
        EXPECT_EQ(cell->role(), QAccessible::ListItem);
        EXPECT_EQ(cell->state().selected, i == 1);
    }
    EXPECT_EQ(name(&window->View()), "Guest2.bmp");
    // Previous moves the view to Guest1.bmp, and after ClearImage the view is read as "No image".
    window->OnCommand(CImagerDlg::kIdPrevious);
    loop.Drain();
    EXPECT_EQ(name(&window->View()), "Guest1.bmp");
    window->OnCommand(CImagerDlg::kIdClearImage);
    loop.Drain();
    EXPECT_EQ(name(&window->View()), "No image");
    QWidget* lamp = Control<QWidget>(*window, CImagerDlg::kIdLamp);
    // The lamp's name follows SetLamp both ways, starting from "Not connected" after start-up.
    EXPECT_EQ(name(lamp), "Not connected");
    window->SetLamp(true);
    EXPECT_EQ(name(lamp), "Connected");
    window->SetLamp(false);
    EXPECT_EQ(name(lamp), "Not connected");
}

// Natural order puts Pat2 before Pat10 and places the lower-case pat13 between Pat12 and Pat100,
// with Pat1000 last. The files are written in reverse so that the order has to come from sorting.
TEST_F(MainWindowFixture, StripRunsInNaturalOrderAndSelectsTheHighestNumber) {
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("Pat%1.bmp").arg(i);
    names << "pat13.bmp"
          << "Pat100.bmp"
          << "Pat1000.bmp";
    QStringList reversed(names.rbegin(), names.rend());
    StartWithGuestImages(reversed);
    QStringList strip;
    for (int i = 0; i < window->Strip().GetThumbnailCount(); ++i)
        strip << window->Strip().GetThumbnailInfo(i).caption;
    EXPECT_EQ(strip, names);
    // The last cell, index 14 for Pat1000, is the one selected and shown.
    EXPECT_EQ(SelectedIndex(), names.size() - 1);
    EXPECT_EQ(window->View().FileName(), ImageRoot() + "/Guest/Pat1000.bmp");
}

// Next on the last cell posts nothing, so Pending stays empty and index 2 stays selected. Two
// Previous commands and a Drain reach index 0, where a third Previous again posts nothing and the
// old last cell is no longer marked.
TEST_F(MainWindowFixture, NextOnTheLastAndPreviousOnTheFirstDoNothing) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp", "Guest3.bmp"});
    window->OnCommand(CImagerDlg::kIdNext);
    EXPECT_TRUE(loop.Pending().empty());
    EXPECT_EQ(SelectedIndex(), 2);

    window->OnCommand(CImagerDlg::kIdPrevious);
    window->OnCommand(CImagerDlg::kIdPrevious);
    loop.Drain();
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_EQ(window->View().FileName(), ImageRoot() + "/Guest/Guest1.bmp");
    window->OnCommand(CImagerDlg::kIdPrevious);
    EXPECT_TRUE(loop.Pending().empty());
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_TRUE(window->Strip().GetThumbnail(0)->IsSelected());
    EXPECT_FALSE(window->Strip().GetThumbnail(2)->IsSelected());
}

// Delete asks in a "Confirm File Delete" box. On Yes, Guest1 and its cell go at once and the view
// is cleared, which disables Save. Only the Drain that follows shows the last remaining picture,
// Guest3, now at index 1.
TEST_F(MainWindowFixture, DeletingTheFirstThumbnailClearsTheViewBeforeTheLastIsShown) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp", "Guest3.bmp"});
    window->OnCommand(CImagerDlg::kIdPrevious);
    window->OnCommand(CImagerDlg::kIdPrevious);
    loop.Drain();
    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_EQ(boxes.LastText(), "Are you sure you want to delete Guest1.bmp ?");
    EXPECT_EQ(boxes.Shown().last().caption, "Confirm File Delete");
    EXPECT_FALSE(QFile::exists(ImageRoot() + "/Guest/Guest1.bmp"));
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 2);
    EXPECT_TRUE(window->View().FileName().isEmpty());
    EXPECT_FALSE(Button(CImagerDlg::kIdSave)->isEnabled());
    loop.Drain();
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(window->View().FileName(), ImageRoot() + "/Guest/Guest3.bmp");
}

// Answering No keeps both the shown file, Guest2.bmp, and both cells.
TEST_F(MainWindowFixture, DeleteAnsweredNoKeepsTheFile) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    boxes.Answer(MsgAnswer::No);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_TRUE(QFile::exists(ImageRoot() + "/Guest/Guest2.bmp"));
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 2);
}

// With no cell selected, the question still names the test image the view shows, but Yes deletes
// nothing and the view keeps showing it.
TEST_F(MainWindowFixture, DeletingWithNoneSelectedDeletesNothing) {
    Start(); // the view shows the test image; no thumbnail is selected
    ASSERT_EQ(window->SelectedThumbnail(), nullptr);
    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_EQ(boxes.LastText(), "Are you sure you want to delete orvanbox.bmp ?");
    EXPECT_TRUE(QFile::exists(bitmap::TestImagePath()));
    EXPECT_EQ(window->View().FileName(), bitmap::TestImagePath());
}

// After an upload from the list the view shows that picture, which may be anywhere.
TEST_F(MainWindowFixture, DeleteNeverTouchesAPictureOutsideThePatientsFolder) {
    // A picture loaded from the program folder is outside Guest's folder. Yes leaves it, the strip
    // and Guest's files alone, and the status line gets kNotDeletableText.
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    const QString own = ProgramFolder() + "/holiday.bmp";
    WritePicture(own);
    window->LoadPictureFile(own);
    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 2);
    EXPECT_TRUE(QFile::exists(ImageRoot() + "/Guest/Guest2.bmp"));
    EXPECT_EQ(window->StatusText(), mainwindow::kNotDeletableText);
}

// Guest3 stays selected while Guest2 is loaded into the view. Delete acts on the shown file, so
// only Guest2 and its cell go, leaving Guest1 and Guest3 in order.
TEST_F(MainWindowFixture, DeleteRemovesTheCellOfTheFileShownNotTheSelectedOne) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp", "Guest3.bmp"});
    ASSERT_EQ(SelectedIndex(), 2);
    window->LoadPictureFile(ImageRoot() + "/Guest/Guest2.bmp");
    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_FALSE(QFile::exists(ImageRoot() + "/Guest/Guest2.bmp"));
    EXPECT_TRUE(QFile::exists(ImageRoot() + "/Guest/Guest3.bmp"));
    ASSERT_EQ(window->Strip().GetThumbnailCount(), 2);
    EXPECT_EQ(window->Strip().GetThumbnail(0)->Path(), ImageRoot() + "/Guest/Guest1.bmp");
    EXPECT_EQ(window->Strip().GetThumbnail(1)->Path(), ImageRoot() + "/Guest/Guest3.bmp");
}

// A folder in the file's place makes the remove fail, for root too.
TEST_F(MainWindowFixture, DeleteThatFailsKeepsTheCellAndItsSelection) {
    // Guest2 is shown at index 1 and then replaced by a folder of the same name so that the remove
    // fails. The status line reports it, all 3 cells stay, and index 1 keeps both the selection
    // and its mark. A later Next moves on as usual.
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp", "Guest3.bmp"});
    window->OnCommand(CImagerDlg::kIdPrevious);
    loop.Drain();
    const QString shown = ImageRoot() + "/Guest/Guest2.bmp";
    ASSERT_EQ(window->View().FileName(), shown);
    ASSERT_TRUE(QFile::remove(shown));
    ASSERT_TRUE(QDir().mkdir(shown));
    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_EQ(window->StatusText(), "Cannot delete Guest2.bmp");
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 3);
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_TRUE(window->Strip().GetThumbnail(1)->IsSelected());

    window->OnCommand(CImagerDlg::kIdNext);
    loop.Drain();
    EXPECT_EQ(SelectedIndex(), 2);
    EXPECT_FALSE(window->Strip().GetThumbnail(1)->IsSelected());
    EXPECT_EQ(window->View().FileName(), ImageRoot() + "/Guest/Guest3.bmp");
}

// Clicking a cell whose file has vanished shows the box with this caption and rebuilds the strip,
// leaving the one file left.
TEST_F(MainWindowFixture, VanishedThumbnailFileRefreshesTheStrip) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    QFile::remove(ImageRoot() + "/Guest/Guest1.bmp");
    window->OnThumbnailClicked(window->Strip().GetThumbnail(0));
    EXPECT_EQ(boxes.LastText(),
              "Cannot find the specified file.\nPress OK to refresh the thumnail list...");
    EXPECT_EQ(boxes.Shown().last().caption, "X-Ray Controller...");
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 1);
}

// Add appends the shown path without checking for duplicates. After ClearImage no file is shown,
// so Add appends nothing and the list stays at 2.
TEST_F(MainWindowFixture, AddTwicePutsThePathTwice) {
    StartWithGuestImages({"Guest1.bmp"});
    window->OnCommand(CImagerDlg::kIdAdd);
    window->OnCommand(CImagerDlg::kIdAdd);
    const QString path = ImageRoot() + "/Guest/Guest1.bmp";
    EXPECT_EQ(window->UploadList(), QStringList({path, path}));
    window->OnCommand(CImagerDlg::kIdClearImage);
    window->OnCommand(CImagerDlg::kIdAdd);
    EXPECT_EQ(window->UploadList().size(), 2);
}

// Escape, Return and Enter, sent to the window and to the Open button, neither close the window
// nor run any dialog after the start-up Select.
TEST_F(MainWindowFixture, EnterAndEscapeDoNotClose) {
    Start();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(window.get(), key);
        QTest::keyClick(Button(CImagerDlg::kIdOpen), key);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.runs, QStringList{"Select"});
}

// Ctrl+Shift+F4 toggles the link's log mode whether the window or a child button has the key, and
// reports each state in the status line. Ctrl+F4 alone changes nothing.
TEST_F(MainWindowFixture, CtrlShiftF4TogglesLogMode) {
    Start();
    QTest::keyClick(window.get(), Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->Link().Log().IsOn());
    EXPECT_EQ(window->StatusText(), "Log Mode Enabled...");
    QTest::keyClick(Button(ids::kConnect), Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(window->Link().Log().IsOn());
    EXPECT_EQ(window->StatusText(), "Log Mode Disabled...");
    QTest::keyClick(window.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(window->Link().Log().IsOn());
}

// Close hides the window and sets its result to 0.
TEST_F(MainWindowFixture, CloseEndsTheRunWithCodeZero) {
    Start();
    window->OnCommand(CImagerDlg::kIdClose);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), 0);
}

// kResetMs after a message the label shows the idle text. Once the link reports a transfer, a new
// message stays past 60 s.
TEST_F(MainWindowFixture, StatusTextResetsAfterTenSecondsButStaysDuringATransfer) {
    Start();
    auto* label = Control<QLabel>(*window, 1004);
    window->SetStatus("Connected to 10.0.0.5");
    EXPECT_EQ(label->text(), "Connected to 10.0.0.5");
    loop.Advance(StatusLine::kResetMs);
    EXPECT_EQ(label->text(), kIdle);

    window->Link().SetTransferInProgress(true);
    window->SetStatus("Downloading...");
    loop.Advance(60000);
    EXPECT_EQ(label->text(), "Downloading...");
}

// There is no menu outside the view. Inside it, the first four entries are a separator, Add and
// Delete naming the shown file, and another separator. With no file shown, only 3 actions remain.
TEST_F(MainWindowFixture, ContextMenuOnlyOverTheViewAndItsFileEntriesOnlyWithAFile) {
    StartWithGuestImages({"Guest1.bmp"});
    CImageView& view = window->View();
    const QPoint inside = view.mapToGlobal(QPoint(10, 10));
    const QPoint outside = window->Strip().mapToGlobal(QPoint(10, 10));
    EXPECT_EQ(window->MakeContextMenu(outside), nullptr);
    std::unique_ptr<QMenu> menu = window->MakeContextMenu(inside);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(texts.mid(0, 4),
              QStringList({"-", "Add Guest1.bmp to Upload List", "Delete Guest1.bmp", "-"}));

    window->OnCommand(CImagerDlg::kIdClearImage);
    menu = window->MakeContextMenu(inside);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 3) << "the DICOM entries alone";
}

TEST_F(MainWindowFixture, NewPatientBecomesCurrentWithAnEmptyStrip) {
    StartWithGuestImages({"Guest1.bmp"});
    using NewPatient = MainWindowDialogs::NewPatient;
    // The answers are used in order: Anna, Anna again, then Guest with the flag set.
    dialogs.newPatients = {NewPatient{"Anna"}, NewPatient{"Anna"}, NewPatient{"Guest", true}};
    window->OnCommand(CImagerDlg::kIdNew);
    // The first New makes Anna current with an empty strip and writes an Annaset file into her new
    // folder.
    EXPECT_EQ(window->windowTitle(), "Orvan - Rivuze   -  Patient ID : Anna");
    EXPECT_EQ(settings.ReadText("CurPatId"), "Anna");
    EXPECT_EQ(window->CurrentPatientFolder(), ImageRoot() + "/Anna");
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 0);
    EXPECT_TRUE(window->View().FileName().isEmpty());
    EXPECT_TRUE(QFile::exists(ImageRoot() + "/Anna/Annaset"));

    // No patient is queued for this Open, so it is cancelled. The second Anna is refused with a
    // notification box, and Anna stays current.
    window->OnCommand(CImagerDlg::kIdOpen); // cancelled: nothing changes
    window->OnCommand(CImagerDlg::kIdNew);  // Anna again: refused
    EXPECT_EQ(boxes.Shown().last().caption, "User Account Notification!!!");
    EXPECT_EQ(window->CurrentPatientId(), "Anna");

    // The worklist's patient exists already: opened with its images, not refused.
    const int boxesBefore = int(boxes.Shown().size());
    window->OnCommand(CImagerDlg::kIdNew);
    EXPECT_EQ(window->CurrentPatientId(), "Guest");
    EXPECT_EQ(window->Strip().GetThumbnailCount(), 1);
    EXPECT_EQ(boxes.Shown().size(), boxesBefore);
}

// Only one ToPc answer is queued, so the second run is cancelled and mode 1 stays. runs.mid(1)
// skips the start-up Select.
TEST_F(MainWindowFixture, SettingsDialogsAreRunAndTheirResultsTakenOver) {
    Start();
    dialogs.toPcModes = {1};
    window->OnCommand(CImagerDlg::kIdToPcSettings);
    EXPECT_EQ(window->ToPcMode(), 1);
    window->OnCommand(CImagerDlg::kIdToPcSettings); // cancelled
    EXPECT_EQ(window->ToPcMode(), 1);
    window->OnCommand(CImagerDlg::kIdSettings);
    window->OnCommand(CImagerDlg::kIdUsb);
    window->OnCommand(CImagerDlg::kIdAbout);
    EXPECT_EQ(dialogs.runs.mid(1), QStringList({"ToPc", "ToPc", "Settings", "Usb Guest", "About"}));
}

// The first save copies the shown file to copy.bmp. The second target is the shown file itself,
// which must survive, so both end up the same size.
TEST_F(MainWindowFixture, SaveCopiesTheShownFileAndNeverOntoItself) {
    StartWithGuestImages({"Guest1.bmp"});
    const QString source = ImageRoot() + "/Guest/Guest1.bmp";
    const QString copy = ProgramFolder() + "/copy.bmp";
    dialogs.savePaths = {copy, source};
    window->OnCommand(CImagerDlg::kIdSave);
    window->OnCommand(CImagerDlg::kIdSave);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(source).size());
}

// The shown file was removed after it was displayed, so the copy fails. The file at the target
// keeps its bytes, and the status line names the path.
TEST_F(MainWindowFixture, SaveThatCannotCopyKeepsTheFileItWouldReplace) {
    StartWithGuestImages({"Guest1.bmp"});
    const QString kept = ProgramFolder() + "/kept.bmp";
    WriteFileBytes(kept, "earlier picture");
    QFile::remove(ImageRoot() + "/Guest/Guest1.bmp"); // gone since it was shown
    dialogs.savePaths = {kept};
    window->OnCommand(CImagerDlg::kIdSave);
    EXPECT_EQ(ReadFileBytes(kept), "earlier picture");
    EXPECT_EQ(window->StatusText(), "Cannot save " + kept);
}

// The progress bar shares the status line's place. Showing it hides the label, and hiding it
// resets the value to 0 and brings the label back.
TEST_F(MainWindowFixture, ProgressBarTakesTheStatusLinePlace) {
    Start();
    auto* status = Control<QLabel>(*window, 1004);
    auto* progress = Control<QProgressBar>(*window, 1034);
    EXPECT_EQ(progress->maximum(), CImagerDlg::kProgressMax);
    window->ShowProgressBar(true);
    window->StepProgress();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(status->isVisible());
    window->ShowProgressBar(false);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(status->isVisible());
}

// With no address stored, the Connect dialog runs and the fake socket from the fixture's factory
// records the host. While connecting, Connect is disabled and Abort enabled, and Abort re-enables
// Connect and says so in the status line.
TEST_F(MainWindowFixture, ConnectWithoutAnAddressAsksForOneAndConnects) {
    Start();
    // What the real dialog does on OK.
    settings.WriteText("IPAddress", "10.0.0.5");
    dialogs.addresses = {QString("10.0.0.5")};
    window->OnCommand(ids::kConnect);
    EXPECT_TRUE(dialogs.runs.contains("Connect"));
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->Host(), "10.0.0.5");
    EXPECT_FALSE(Button(ids::kConnect)->isEnabledTo(window.get()));
    EXPECT_TRUE(Button(ids::kAbort)->isEnabledTo(window.get()));
    window->OnCommand(ids::kAbort);
    EXPECT_TRUE(Button(ids::kConnect)->isEnabled());
    EXPECT_EQ(window->StatusText(), "Connection Aborted...");
}

namespace {

// A patient of 30 pictures opened while the loop has not run yet: only the cells the
// strip shows have their pictures. Big5.bmp is no picture at all.
struct LargePatientFixture : MainWindowFixture {
    // Thirty pictures are enough to give the strip more cells than it shows at once, leaving some
    // to be filled later.
    static constexpr int kCount = 30;
    const QColor firstColour{40, 160, 90};

    QString Folder() const { return ImageRoot() + "/Big"; }
    QString Image(int number) const { return Folder() + QStringLiteral("/Big%1.bmp").arg(number); }

    // Starts first, then writes Big30 down to Big1 and repaints Big1 in firstColour so that its
    // conversion can be recognised. Big5 becomes plain text. Open is sent without a drain, so the
    // fill is still pending when the tests begin.
    void OpenLargePatient() {
        Start();
        QDir().mkpath(Folder());
        for (int i = kCount; i >= 1; --i)
            WritePicture(Image(i));
        SavePicture(Image(1), SolidPicture(32, 24, firstColour), "BMP");
        WriteFileBytes(Image(5), "not a picture");
        dialogs.selectedPatients.push_back("Big");
        window->OnCommand(CImagerDlg::kIdOpen);
    }

    QStringList Captions() const {
        QStringList captions;
        for (int i = 0; i < window->Strip().GetThumbnailCount(); ++i)
            captions << window->Strip().GetThumbnailInfo(i).caption;
        return captions;
    }
    // Big1 to Big<count> without the skipped number; for example, Names(30, 5) has 29 names.
    QStringList Names(int count, int skipped) const {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            if (i != skipped)
                names << QStringLiteral("Big%1.bmp").arg(i);
        return names;
    }
    bool HasPicture(int index) const { return window->Strip().GetThumbnail(index)->HasPicture(); }
    // True only when a cell is selected and its whole geometry lies inside the strip's viewport.
    bool SelectedInView() const {
        const CThumbNailControl& strip = window->Strip();
        return window->SelectedThumbnail() &&
               strip.viewport()->rect().contains(window->SelectedThumbnail()->geometry());
    }
};

} // namespace

// Right after Open, only cells in view at the end of the strip have pictures, and more than half
// are still pending. One RunPosted shows the newest picture and fills exactly cell 0, and that
// conversion leaves the green picture in the working file. Drain then drops Big5, which moves the
// selected Big30 from index 29 to 28.
TEST_F(LargePatientFixture, OpensWithTheCellsInViewAndFillsTheRestInOrder) {
    OpenLargePatient();
    CThumbNailControl& strip = window->Strip();
    ASSERT_EQ(strip.GetThumbnailCount(), kCount);
    EXPECT_TRUE(HasPicture(kCount - 1));
    EXPECT_TRUE(HasPicture(kCount - 3));
    EXPECT_FALSE(HasPicture(0));
    const int pending = strip.PendingCount();
    EXPECT_GT(pending, kCount / 2);

    // One turn of the loop shows the newest image and makes the first cell's picture,
    // through the working file as every conversion.
    loop.RunPosted();
    EXPECT_EQ(SelectedIndex(), kCount - 1);
    EXPECT_EQ(window->View().FileName(), Image(kCount));
    EXPECT_EQ(strip.PendingCount(), pending - 1);
    EXPECT_TRUE(HasPicture(0));
    EXPECT_FALSE(HasPicture(1));
    EXPECT_EQ(QImage(bitmap::WorkingFilePath(), "BMP").convertToFormat(QImage::Format_RGB32),
              SolidPicture(32, 24, firstColour).convertToFormat(QImage::Format_RGB32));

    // The file that is no picture loses its cell when its turn comes; the selection stays.
    loop.Drain();
    EXPECT_EQ(strip.PendingCount(), 0);
    EXPECT_EQ(Captions(), Names(kCount, 5));
    EXPECT_EQ(SelectedIndex(), kCount - 2);
    EXPECT_EQ(window->SelectedThumbnail()->Path(), Image(kCount));
}

// Big4 at index 3 is clicked before its cell has a picture and is shown after one turn. Delete
// removes its file. After Drain, Big4 and Big5 are both gone and the selection falls back to the
// last cell, Big30.
TEST_F(LargePatientFixture, DeletingACellNotYetDrawnRemovesJustThatImage) {
    OpenLargePatient();
    window->OnThumbnailClicked(window->Strip().GetThumbnail(3));
    ASSERT_FALSE(HasPicture(3));
    loop.RunPosted();
    ASSERT_EQ(window->View().FileName(), Image(4));
    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdDelete);
    EXPECT_FALSE(QFile::exists(Image(4)));
    loop.Drain();
    QStringList expected = Names(kCount, 5);
    expected.removeAll("Big4.bmp");
    EXPECT_EQ(Captions(), expected);
    EXPECT_EQ(SelectedIndex(), expected.size() - 1);
    EXPECT_EQ(window->View().FileName(), Image(kCount));
}

// Previous reaches the file that is no picture before the fill does; when the fill drops
// its cell, the cell that moved into its place is selected and shown.
TEST_F(LargePatientFixture, DroppingTheSelectedCellSelectsTheNextOne) {
    // Twenty-five Previous commands go from index 29 to index 4, Big5, before it is filled.
    // Dropping it moves Big6 into index 4, which is then selected, shown and named. One more
    // Previous goes to Big4 at index 3 and unmarks index 4.
    OpenLargePatient();
    for (int i = kCount; i > 5; --i)
        window->OnCommand(CImagerDlg::kIdPrevious);
    ASSERT_EQ(window->SelectedThumbnail()->Path(), Image(5));
    loop.Drain();
    EXPECT_EQ(Captions(), Names(kCount, 5));
    ASSERT_EQ(window->SelectedThumbnail(), window->Strip().GetThumbnail(4));
    EXPECT_EQ(window->SelectedThumbnail()->Path(), Image(6));
    EXPECT_TRUE(window->SelectedThumbnail()->IsSelected());
    EXPECT_EQ(window->View().FileName(), Image(6));
    EXPECT_EQ(window->StatusText(), "Big6.bmp");

    window->OnCommand(CImagerDlg::kIdPrevious);
    loop.Drain();
    EXPECT_EQ(window->View().FileName(), Image(4));
    EXPECT_EQ(window->StatusText(), "Big4.bmp");
    EXPECT_FALSE(window->Strip().GetThumbnail(4)->IsSelected());
}

// A download adds its image as the strip's last cell and selects it, filled or not.
TEST_F(LargePatientFixture, ImageDownloadedWhileFillingIsAddedLastAndSelected) {
    // Big31 is added after one turn, becomes index 30 and is shown after the next turn. When Big5
    // drops later, Big31 stays selected.
    OpenLargePatient();
    loop.RunPosted();
    WritePicture(Image(kCount + 1));
    window->AddThumbnail(Image(kCount + 1));
    window->ScrollToEndAndNotify();
    loop.RunPosted();
    EXPECT_EQ(SelectedIndex(), kCount);
    EXPECT_EQ(window->View().FileName(), Image(kCount + 1));
    loop.Drain();
    EXPECT_EQ(Captions(), Names(kCount + 1, 5));
    EXPECT_EQ(window->SelectedThumbnail()->Path(), Image(kCount + 1));
}

// Opening Small while Big is still filling leaves only Small's two cells, nothing pending and the
// newer one selected.
TEST_F(LargePatientFixture, OpeningAnotherPatientWhileFillingShowsOnlyThatPatient) {
    OpenLargePatient();
    loop.RunPosted();
    QDir().mkpath(ImageRoot() + "/Small");
    for (const char* name : {"Small1.bmp", "Small2.bmp"})
        WritePicture(ImageRoot() + "/Small/" + name);
    dialogs.selectedPatients.push_back("Small");
    window->OnCommand(CImagerDlg::kIdOpen);
    loop.Drain();
    EXPECT_EQ(Captions(), QStringList({"Small1.bmp", "Small2.bmp"}));
    EXPECT_EQ(window->Strip().PendingCount(), 0);
    EXPECT_EQ(SelectedIndex(), 1);
}

// Starting from the newest cell, each of the 30 Previous commands, including the last one at index
// 0, must leave the selected cell wholly inside the viewport.
TEST_F(LargePatientFixture, PreviousKeepsTheSelectedCellInView) {
    OpenLargePatient();
    loop.Drain();
    for (int i = 0; i < kCount; ++i) {
        window->OnCommand(CImagerDlg::kIdPrevious);
        ASSERT_TRUE(SelectedInView()) << SelectedIndex();
    }
}

// The strip scrolled far down; Guest has no images until the send key downloads one.
TEST_F(LargePatientFixture, NewPatientStartsAtTheTopWithARangeForItsOwnCells) {
    // The scroll bar is left at 1000 before Guest is opened twice. The first time Guest has no
    // pictures, so the range is 0 until a downloaded Guest1 is added and selected. Both opens end
    // scrolled to the top with Guest1 shown and in view.
    OpenLargePatient();
    loop.Drain();
    window->Strip().verticalScrollBar()->setValue(1000);
    for (int open = 0; open < 2; ++open) {
        dialogs.selectedPatients.push_back("Guest");
        window->OnCommand(CImagerDlg::kIdOpen);
        loop.Drain();
        if (open == 0) {
            EXPECT_EQ(window->Strip().verticalScrollBar()->maximum(), 0);
            WritePicture(ImageRoot() + "/Guest/Guest1.bmp");
            window->AddThumbnail(ImageRoot() + "/Guest/Guest1.bmp");
            window->ScrollToEndAndNotify();
            loop.Drain();
        }
        EXPECT_EQ(window->View().FileName(), ImageRoot() + "/Guest/Guest1.bmp") << open;
        EXPECT_TRUE(SelectedInView()) << open;
        EXPECT_EQ(window->Strip().verticalScrollBar()->value(), 0) << open;
    }
}
