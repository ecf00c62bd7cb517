#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CDicomSettingsDlg.h"
#include "imager/dicom/PacsAddress.h"
#include "imager/dicom/dcmtk/DcmtkEngine.h"
#include "imager/ui/widgets/CImageView.h"
#include "tests/support/FileBytes.h"
#include "tests/support/StorescpProcess.h"
#include "tests/widgets/MainWindowFixture.h"
#include "widgets/DialogUnits.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

using platform::MsgAnswer;
using platform::MsgIcon;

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

    SandboxDir m_received;
};

TEST_F(DicomWidgets, SettingsDialogKeepsItsOwnSectionAndRefusesUnusableAddresses) {
    settings.WriteText(SettingsStore::kIpAddress, "10.0.0.7");
    CDicomSettingsDlg dialog(boxes, Dcmtk);
    dialog.OnInitDialog();
    EXPECT_EQ(Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdPort)->text(), "104");
    EXPECT_EQ(Control<QLineEdit>(dialog, CDicomSettingsDlg::kIdOurAeTitle)->text(), "ORVAN");

    // No host: refused with the reason, nothing written.
    Control<QPushButton>(dialog, dlu::kIdOk)->click();
    EXPECT_EQ(boxes.LastText(), "The archive's host is not set.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(SettingsStore(dicom::PacsAddress::kSection).ReadText("Host").isEmpty());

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
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.size(), dialog.size());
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
    const QString name = dialog.Address().Describe();
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdTest)->click();
    EXPECT_EQ(boxes.LastText(), "The archive " + name + " answered.");
    EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Information);
    EXPECT_TRUE(dialog.isEnabled());

    archive.Stop();
    Control<QPushButton>(dialog, CDicomSettingsDlg::kIdTest)->click();
    EXPECT_TRUE(boxes.LastText().startsWith("Cannot reach the archive " + name + ": "))
        << boxes.LastText().toStdString();
    EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Warning);
}

TEST_F(DicomWidgets, ContextMenuOffersExportSendAndSettings) {
    StartWithGuestImages({"Guest1.bmp"});
    std::unique_ptr<QMenu> menu = window->MakeContextMenu(window->View().mapToGlobal(QPoint(9, 9)));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(texts, QStringList({"-", "Add Guest1.bmp to Upload List", "Delete Guest1.bmp", "-",
                                  "Export to DICOM...", "Send to PACS", "DICOM Settings..."}));
    menu->findChild<QAction*>(dlu::ObjectName(CImagerDlg::kIdDicomSettings))->trigger();
    EXPECT_EQ(dialogs.runs.last(), "DicomSettings");
}

TEST_F(DicomWidgets, SendToPacsSendsThePatientsImagesAndReportsEachOne) {
    StartWithGuestImages({"Guest1.bmp", "Guest2.bmp"});
    WriteFileBytes(ImageRoot() + "/Guest/Guest3.bmp", "no picture");
    boxes.Clear();

    // Without an archive the send does not start.
    window->OnCommand(CImagerDlg::kIdSendToPacs);
    EXPECT_EQ(boxes.LastText(),
              "The archive's host is not set.\nSet the archive under DICOM Settings...");

    StorescpProcess archive(Received());
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    StoreArchive(archive.Port());
    window->OnCommand(CImagerDlg::kIdSendToPacs);
    EXPECT_EQ(boxes.LastText(),
              QString("Sent 2 of 3 images to the archive STORESCP at 127.0.0.1:%1.\n"
                      "Went through: Guest1.bmp, Guest2.bmp\n"
                      "Cannot read Guest3.bmp: it is not a picture.")
                  .arg(archive.Port()));
    EXPECT_EQ(boxes.Shown().last().icon, MsgIcon::Warning);
    EXPECT_EQ(FilesUnder(Received()).size(), 2);
    EXPECT_FALSE(window->IsProgressWindowOpen());
    EXPECT_TRUE(window->isEnabled());
}

// The program loads its engine from the module beside it; without the module the commands
// say so and do nothing.
TEST_F(DicomWidgets, WithoutTheModuleEveryCommandSaysSo) {
    dicomEngine = dicom::ModuleEngine;
    StartWithGuestImages({"Guest1.bmp"});
    StorescpProcess archive(Received());
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    StoreArchive(archive.Port());
    dialogs.folders = {Received() + "/stick"};
    for (const int command : {CImagerDlg::kIdSendToPacs, CImagerDlg::kIdExportToDicom}) {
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
    dialogs.folders = {out, out};
    boxes.Answer(MsgAnswer::Cancel);
    window->OnCommand(CImagerDlg::kIdExportToDicom);
    EXPECT_FALSE(QFileInfo::exists(out));

    boxes.Answer(MsgAnswer::Yes);
    window->OnCommand(CImagerDlg::kIdExportToDicom);
    EXPECT_EQ(boxes.Shown().first().buttons, platform::MsgButtons::YesNoCancel);
    EXPECT_EQ(boxes.LastText(),
              "Exported 2 of 2 images to " + out + ".\nWent through: Guest1.bmp, Guest2.bmp");
    EXPECT_EQ(FilesUnder(out).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(out + "/DICOMDIR"));
}

} // namespace
