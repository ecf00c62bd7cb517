/*
 * Drives the DICOM settings dialog and the main window's export, send and settings commands
 * against a storescp process on loopback. Each test checks the scripted message boxes and the
 * files that arrive. The fixture puts the DCMTK engine into dicomEngine and writes archive
 * settings into their own section, the way the dialog would. Received files land in a per-test
 * sandbox folder. Tests start the window with guest images, call OnCommand with command ids, and
 * then read boxes.Shown(), dialogs.runs and the files under the output folders.
 */
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CDicomSettingsDlg.h"
#include "imager/dicom/DicomOutcome.h"
#include "imager/dicom/PacsAddress.h"
#include "imager/dicom/dcmtk/DcmtkEngine.h"
#include "imager/ui/widgets/CImageView.h"
#include "imager/ui/widgets/CThumbCheckBox.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "platform/qt/QtMessageBoxes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/StorescpProcess.h"
#include "tests/widgets/MainWindowFixture.h"
#include "widgets/DialogUnits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

using platform::MsgAnswer;
using platform::MsgIcon;

// Returns the sorted bare names of every file below the folder, subfolders included. Two files
// with the same name in different subfolders both appear, and callers only compare the count.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).fileName();
    files.sort();
    return files;
}

// The DICOM settings dialog and the main window's DICOM commands, against DCMTK's own
// storescp on loopback.
class DicomWidgets : public MainWindowFixture {
protected:
    // Every window and dialog built by this fixture resolves its engine to the DCMTK singleton.
    // The resolver ignores its QString argument.
    DicomWidgets() { dicomEngine = Dcmtk; }
    static const dicom::Engine* Dcmtk(QString&) { return &dicom::DcmtkEngine::Instance(); }
    QString Received() const { return m_received.Path(); }
    // The settings of an archive at `port`, as the dialog would write them.
    void StoreArchive(quint16 port) {
        dicom::PacsAddress address;
        address.host = "127.0.0.1";
        address.port = port;
        address.archiveAeTitle = StorescpProcess::kAeTitle;
        address.timeoutSeconds = 5;
        SettingsStore store(dicom::PacsAddress::kSection);
        address.Write(store);
    }
    void Type(CDicomSettingsDlg& dialog, int id, const QString& text) {
        Control<QLineEdit>(dialog, id)->setText(text);
    }

    // A point just inside the image view, in global coordinates, where the context menu is
    // requested.
    QPoint InView() const { return window->View().mapToGlobal(QPoint(9, 9)); }
    // Flattens a menu to its entry texts, with each separator written as "-".
    static QStringList Texts(const QMenu& menu) {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? "-" : action->text());
        return texts;
    }

    SandboxDir m_received;
};

TEST_F(DicomWidgets, SettingsDialogKeepsItsOwnSectionAndRefusesUnusableAddresses) {
    settings.WriteText(SettingsStore::kIpAddress, "10.0.0.7");
    CDicomSettingsDlg dialog(boxes, Dcmtk);
    dialog.OnInitDialog();
    // Before anything is typed, the port and our AE title show their defaults, 104 and "ORVAN".
    EXPECT_EQ(Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdPort)->text(), "104");
    EXPECT_EQ(Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdOurAeTitle)->text(), "ORVAN");

    // No host: refused with the reason, nothing written.
    Control<QPushButton>(dialog, dlu::kIdOk)->click();
    EXPECT_EQ(boxes.LastText(), "The archive's host is not set.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(SettingsStore(dicom::PacsAddress::kSection).ReadText("Host").isEmpty());

    // The host is typed with surrounding spaces, yet Describe shows it trimmed as "pacs.clinic".
    Type(dialog, CDicomSettingsDlg::kIdHost, " pacs.clinic ");
    Type(dialog, CDicomSettingsDlg::kIdPort, "11112");
    Type(dialog, CDicomSettingsDlg::kIdArchiveAeTitle, "ARCHIVE");
    Type(dialog, CDicomSettingsDlg::kIdOurAeTitle, "XRAY1");
    Type(dialog, CDicomSettingsDlg::kIdTimeout, "7");
    Control<QPushButton>(dialog, dlu::kIdOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const dicom::PacsAddress stored =
        dicom::PacsAddress::Read(SettingsStore(dicom::PacsAddress::kSection));
    EXPECT_EQ(stored.Describe(), "ARCHIVE at pacs.clinic:11112");
    EXPECT_EQ(stored.ourAeTitle, "XRAY1");
    EXPECT_EQ(stored.timeoutSeconds, 7);
    // The general settings keep their IP address and gain no "Host", because the dialog writes
    // only into the PACS section.
    EXPECT_EQ(settings.ReadText(SettingsStore::kIpAddress), "10.0.0.7");
    EXPECT_TRUE(settings.ReadText("Host").isEmpty());
}

// Renders the dialog as a person sees it, every text whole; ORVAN_SCREENSHOT_DIR keeps the
// picture.
TEST_F(DicomWidgets, SettingsDialogShowsEveryTextWhole) {
    StoreArchive(11112);
    CDicomSettingsDlg dialog(boxes, Dcmtk);
    dialog.OnInitDialog();
    dialog.show();
    // A label is whole when its preferred width fits its actual width. A button is whole when its
    // text's advance fits the button.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.size(), dialog.size());
    // The picture is saved only when ORVAN_SCREENSHOT_DIR is set.
    const QString folder = qEnvironmentVariable("ORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/dicom-settings.png"));
    }
}

TEST_F(DicomWidgets, TestButtonEchoesTheArchiveAsEntered) {
    StorescpProcess archive(Received());
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    StoreArchive(archive.Port());
    CDicomSettingsDlg dialog(boxes, Dcmtk);
    dialog.OnInitDialog();
    // The name is taken from the dialog's own fields, so the echo is tested on the address as
    // entered rather than as stored.
    const QString name = dialog.Address().Describe();
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdTest)->click();
    EXPECT_EQ(boxes.LastText(), "The archive " + name + " answered.");
    EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Information);
    EXPECT_TRUE(dialog.isEnabled());

    // With storescp stopped, the same click warns that the archive cannot be reached, followed by
    // a reason.
    archive.Stop();
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdTest)->click();
    EXPECT_TRUE(boxes.LastText().startsWith("Cannot reach the archive " + name + ": "))
        << boxes.LastText().toStdString();
    EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Warning);
}

TEST_F(DicomWidgets, ContextMenuOffersExportSendAndSettings) {
    StartWithGuestImages({"Guest1.bmp"});
    std::unique_ptr<QMenu> menu = window->MakeContextMenu(InView());
    ASSERT_NE(menu, nullptr);
    // With an image shown, the menu has a leading separator, the image entries, another separator
    // and then the three DICOM entries.
    EXPECT_EQ(Texts(*menu),
              QStringList({"-", "Add Guest1.bmp to Upload List", "Delete Guest1.bmp", "-",
                           "Export to DICOM", "Send to PACS", "DICOM Settings..."}));
    // The entry is found by the object name derived from its command id. Triggering it records a
    // "DicomSettings" run.
    menu->findChild<QAction*>(dlu::ObjectName(CImagerDlg::kIdDicomSettings))->trigger();
    EXPECT_EQ(dialogs.runs.last(), "DicomSettings");
}

// A new installation has no image to right-click: the view's menu still holds the DICOM
// entries, and Ctrl+D opens the settings anywhere in the window.
TEST_F(DicomWidgets, SettingsAreReachableWithoutAnImage) {
    StartWithGuestImages({});
    ASSERT_TRUE(window->View().FileName().isEmpty());
    std::unique_ptr<QMenu> menu = window->MakeContextMenu(InView());
    ASSERT_NE(menu, nullptr);
    // With no image, the menu has only the DICOM entries, and only the settings entry is enabled.
    EXPECT_EQ(Texts(*menu), QStringList({"Export to DICOM", "Send to PACS", "DICOM Settings..."}));
    for (QAction* action : menu->actions())
        EXPECT_EQ(action->isEnabled(), action->text() == "DICOM Settings...")
            << action->text().toStdString();
    QAction* settingsEntry =
        menu->findChild<QAction*>(dlu::ObjectName(CImagerDlg::kIdDicomSettings));
    EXPECT_EQ(settingsEntry->shortcut(), QKeySequence("Ctrl+D"));
    settingsEntry->trigger();
    EXPECT_EQ(dialogs.runs.last(), "DicomSettings");

    // The menu is destroyed first, so its action cannot be the one that answers the key press.
    menu.reset();
    dialogs.runs.clear();
    // Ctrl+D is sent to the New button, away from the view, and still opens the settings once.
    QTest::keyClick(Button(CImagerDlg::kIdNew), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(dialogs.runs, QStringList{"DicomSettings"});
}

// Export and Send take what their entry names: the image shown, every image of the patient,
// or the strip's ticked images.
TEST_F(DicomWidgets, EachEntryTakesTheImagesItNames) {
    // Three images are written, check mode is turned on before Startup, and Guest is chosen as the
    // patient. The first two thumbnails are then ticked, which leaves Guest3.bmp as the image
    // shown.
    QDir().mkpath(ImageRoot() + "/Guest");
    for (const QString name : {"Guest1.bmp", "Guest2.bmp", "Guest3.bmp"})
        WritePicture(ImageRoot() + "/Guest/" + name);
    MakeWindow();
    window->Strip().SetCheckMode(true);
    dialogs.selectedPatients.push_back("Guest");
    window->Startup();
    loop.Drain();
    window->Strip().GetThumbnail(0)->CheckBox()->SetChecked(true);
    window->Strip().GetThumbnail(1)->CheckBox()->SetChecked(true);

    std::unique_ptr<QMenu> menu = window->MakeContextMenu(InView());
    ASSERT_NE(menu, nullptr);
    const QStringList scopes{"This image (Guest3.bmp)", "All 3 images of Guest",
                             "The 2 ticked images"};
    // Every submenu, Export as well as Send, offers the same three scopes, each with its own
    // count.
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            EXPECT_EQ(Texts(*action->menu()), scopes) << action->text().toStdString();
        }
    }

    const struct {
        int command;
        QStringList files;
    } cases[] = {
        {CImagerDlg::kIdExportShown, {"Guest3.bmp"}},
        {CImagerDlg::kIdExportPatient, {"Guest1.bmp", "Guest2.bmp", "Guest3.bmp"}},
        {CImagerDlg::kIdExportTicked, {"Guest1.bmp", "Guest2.bmp"}},
    };
    for (const auto& c : cases) {
        // Each command exports into its own folder, named by its id, so the file counts do not
        // mix.
        const QString out = Received() + "/" + QString::number(c.command);
        dialogs.folders = {out};
        boxes.Clear();
        // Answering No to the DICOMDIR question means each folder holds only the exported images.
        boxes.Answer(MsgAnswer::No);
        window->OnCommand(c.command);
        EXPECT_EQ(boxes.LastText(),
                  QString("Exported %1 of %1 images to %2.").arg(c.files.size()).arg(out));
        EXPECT_EQ(boxes.Shown().last().details, "Went through: " + c.files.join(", "));
        EXPECT_EQ(FilesUnder(out).size(), c.files.size());
    }

    QDir().mkpath(Received() + "/archive");
    StorescpProcess archive(Received() + "/archive");
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    StoreArchive(archive.Port());
    // Sending the ticked images delivers exactly the two ticked files to the archive.
    window->OnCommand(CImagerDlg::kIdSendTicked);
    EXPECT_TRUE(boxes.LastText().startsWith("Sent 2 of 2 images"))
        << boxes.LastText().toStdString();
    EXPECT_EQ(FilesUnder(Received() + "/archive").size(), 2);
}

TEST_F(DicomWidgets, SendToPacsSendsThePatientsImagesAndReportsEachOne) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    WriteFileBytes(ImageRoot() + "/Guest/Guest3.bmp", "no picture");
    boxes.Clear();

    // Without an archive the send does not start.
    window->OnCommand(CImagerDlg::kIdSendPatient);
    EXPECT_EQ(boxes.LastText(),
              "The archive's host is not set.\nSet the archive under DICOM Settings...");

    StorescpProcess archive(Received());
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    StoreArchive(archive.Port());
    window->OnCommand(CImagerDlg::kIdSendPatient);
    // Two of the three files are sent. The unreadable Guest3.bmp is reported both in the text and
    // in the details, and the icon becomes a warning.
    EXPECT_EQ(boxes.LastText(),
              QString("Sent 2 of 3 images to the archive STORESCP at 127.0.0.1:%1.\n"
                      "Cannot read Guest3.bmp: it is not a picture.")
                  .arg(archive.Port()));
    EXPECT_EQ(boxes.Shown().last().details, "Went through: Guest1.bmp, Guest2.bmp\n"
                                            "Cannot read Guest3.bmp: it is not a picture.");
    EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Warning);
    EXPECT_EQ(FilesUnder(Received()).size(), 2);
    // After the send, the progress window is closed and the main window is enabled again.
    EXPECT_FALSE(window->IsProgressWindowOpen());
    EXPECT_TRUE(window->isEnabled());
}

// The program loads its engine from the module beside it; without the module the commands
// say so and do nothing.
TEST_F(DicomWidgets, WithoutTheModuleEveryCommandSaysSo) {
    // The engine is taken from the module beside the program, which is absent here. Both commands,
    // and the dialog's Test button, each give one error box naming kModuleFileName, and nothing
    // reaches the archive.
    dicomEngine = dicom::ModuleEngine;
    StartWithGuestImages({"Guest1.bmp"});
    StorescpProcess archive(Received());
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    StoreArchive(archive.Port());
    dialogs.folders = {Received() + "/stick"};
    for (const int command : {CImagerDlg::kIdSendPatient, CImagerDlg::kIdExportPatient}) {
        boxes.Clear();
        window->OnCommand(command);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.LastText().startsWith("DICOM is not available: ")) << command;
        EXPECT_TRUE(boxes.LastText().contains(dicom::kModuleFileName)) << command;
        EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Error);
    }

    CDicomSettingsDlg dialog(boxes, dicom::ModuleEngine);
    dialog.OnInitDialog();
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdTest)->click();
    EXPECT_TRUE(boxes.LastText().startsWith("DICOM is not available: "));
    EXPECT_TRUE(FilesUnder(Received()).isEmpty());
}

TEST_F(DicomWidgets, ExportToDicomWritesTheChosenFolderWithADicomDirWhenAsked) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    boxes.Clear();
    const QString out = Received() + "/stick";
    // The same folder is offered to both runs. Cancel at the Yes/No/Cancel question creates
    // nothing at all.
    dialogs.folders = {out, out};
    boxes.Answer(MsgAnswer::Cancel);
    window->OnCommand(CImagerDlg::kIdExportPatient);
    EXPECT_FALSE(QFileInfo::exists(out));

    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdExportPatient);
    EXPECT_EQ(boxes.Shown().first().buttons, platform::MsgButtons::YesNoCancel);
    EXPECT_EQ(boxes.LastText(), "Exported 2 of 2 images to " + out + ".");
    // With Yes, three files arrive: the two images and the DICOMDIR.
    EXPECT_EQ(FilesUnder(out).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(out + "/DICOMDIR"));
}

// 500 images that fail: the box names the first few and keeps every one behind Show
// Details; the real box fits the screen, OK included, with its details shown or not.
TEST_F(DicomWidgets, ResultOfFiveHundredFailuresFitsTheScreen) {
    StartWithGuestImages({});
    for (int i = 1; i <= 500; ++i)
        WriteFileBytes(ImageRoot() + QString("/Guest/Guest%1.bmp").arg(i), "no picture");
    dialogs.folders = {Received() + "/stick"};
    boxes.Answer(MsgAnswer::No);
    window->OnCommand(CImagerDlg::kIdExportPatient);
    const ScriptedMessageBoxes::Box box = boxes.Shown().last();
    const QStringList lines = box.text.split('\n');
    // The text is the summary, then kProblemsShown problems, then a "more" line. Since 500
    // problems leave 495 more, five problems are shown, starting with Guest1.bmp.
    ASSERT_EQ(lines.size(), 2 + dicom::Outcome::kProblemsShown) << box.text.toStdString();
    EXPECT_EQ(lines.first(), "Exported 0 of 500 images to " + Received() + "/stick.");
    EXPECT_EQ(lines[1], "Cannot read Guest1.bmp: it is not a picture.");
    EXPECT_EQ(lines.last(), "... and 495 more problems (Show Details... lists them all).");
    const QStringList details = box.details.split('\n');
    // The details keep all 500 lines, ending with Guest500.bmp.
    ASSERT_EQ(details.size(), 500);
    EXPECT_EQ(details.last(), "Cannot read Guest500.bmp: it is not a picture.");

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QList<QRect> seen;
    // Runs once the real box's modal loop starts. It records the frame and OK's rect, then clicks
    // the ActionRole button that shows the details. A second deferred call records both again and
    // closes the box with OK, giving four rects.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        const auto okRect = [shown] {
            const QAbstractButton* ok = shown->button(QMessageBox::Ok);
            return QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        };
        seen << shown->frameGeometry() << okRect();
        for (QAbstractButton* button : shown->buttons())
            if (shown->buttonRole(button) == QMessageBox::ActionRole)
                button->click();
        QTimer::singleShot(0, [&, shown, okRect] {
            seen << shown->frameGeometry() << okRect();
            shown->button(QMessageBox::Ok)->click();
        });
    });
    // The scripted box's text, details, caption, icon and buttons are shown in a real Qt message
    // box.
    platform::QtMessageBoxes real;
    EXPECT_EQ(real.ShowWithDetails(box.text, box.details, box.caption, box.icon, box.buttons),
              MsgAnswer::Ok);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_GT(seen[2].height(), seen[0].height()) << "the details were shown";
    for (const QRect& rect : seen)
        EXPECT_TRUE(screen.contains(rect)) << rect.height() << " of " << screen.height();
}

TEST_F(DicomWidgets, ExportStartsInTheLastExportFolderElseTheHomeFolder) {
    StartWithGuestImages({"Guest1.bmp"});
    const QString first = Received() + "/first";
    // The later two picks return no folder. The start folder is recorded for each of the three
    // runs.
    dialogs.folders = {first, std::nullopt, std::nullopt};
    boxes.Answer(MsgAnswer::No);
    window->OnCommand(CImagerDlg::kIdExportShown);
    ASSERT_TRUE(QFileInfo(first).isDir());
    window->OnCommand(CImagerDlg::kIdExportShown);
    QDir(first).removeRecursively();
    window->OnCommand(CImagerDlg::kIdExportShown);
    // The second run starts at the last export folder. Once that folder is removed, the third run
    // falls back to home.
    EXPECT_EQ(dialogs.exportStarts, QStringList({QDir::homePath(), first, QDir::homePath()}));
}

} // namespace
