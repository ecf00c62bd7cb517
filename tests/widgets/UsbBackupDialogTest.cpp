/*
 * Drives the USB backup dialog through fakes it takes as services: a folder drive scanner aimed at
 * a sandbox folder holding three generated device images, scripted message boxes, a virtual
 * message loop whose timers fire only when advanced, a scripted worker that can hold work until
 * told to finish it, and a patient store over the sandbox's image folder. Each test builds the
 * dialog from Services() and calls OnInitDialog, then advances the loop by kLoadDelayMs so the
 * load timer fills the thumbnail strip. Checks read controls by their ids, the strip, the progress
 * popup and the files on disk.
 */
#include "imager/core/PatientStore.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "imager/ui/widgets/CUsbBackupDialog.h"
#include "platform/FolderDriveScanner.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedWorker.h"
#include "tests/support/VirtualMessageLoop.h"
#include "tests/widgets/ModalDialogDriver.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::MsgAnswer;

// A recognisable picture per image: a grey gradient with a bright disc at `shift`.
void WriteImage(const QString& path, int shift) {
    QImage picture(bitmap::kRasterWidth, bitmap::kRasterHeight, QImage::Format_Grayscale8);
    // Each row is one grey level rising from 40 at the top toward 160: row y gets 40 + y * 120 /
    // height, so the middle row is 100.
    for (int y = 0; y < picture.height(); ++y)
        memset(picture.scanLine(y), 40 + y * 120 / picture.height(), picture.width());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(235, 235, 235));
    painter.setPen(Qt::NoPen);
    // The disc's centre moves 230 pixels per shift, so images 0, 1 and 2 have it at x 150, 380 and
    // 610 and the three thumbnails look different.
    painter.drawEllipse(QPoint(150 + shift * 230, 288), 120, 160);
    painter.end();
    QByteArray raster(bitmap::kRasterBytes, '\0');
    // Copies bottom row first: raster row 0 takes the picture's last scan line, kRasterWidth bytes
    // per row.
    for (int row = 0; row < bitmap::kRasterHeight; ++row)
        memcpy(raster.data() + row * bitmap::kRasterWidth,
               picture.constScanLine(bitmap::kRasterHeight - 1 - row), bitmap::kRasterWidth);
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(path, raster));
}

class UsbBackupDialogTest : public ::testing::Test {
protected:
    // Makes the drive folder and the patient's empty folder, writes IMG0001.BMP to IMG0003.BMP
    // with shifts 0 to 2, and makes the drive folder the scanner's only drive under its label.
    UsbBackupDialogTest() {
        QDir(m_dir.Path()).mkpath("ORVANBOX");
        QDir(m_dir.Path()).mkpath("OrvanImages/Anna");
        for (int i = 0; i < 3; ++i)
            WriteImage(m_dir.File(QString("ORVANBOX/IMG000%1.BMP").arg(i + 1)), i);
        m_drives.SetDrives({{m_dir.File("ORVANBOX"), "ORVANBOX"}});
    }
    // The chooser lambda records the destination it was offered in m_chooserSaw and returns
    // m_chosen, so while m_chosen is empty nothing is chosen.
    CUsbBackupDialog::Services Services() {
        return {
            m_drives, m_boxes, m_loop, m_worker, m_store, [this](QWidget*, const QString& current) {
                m_chooserSaw = current;
                return m_chosen;
            }};
    }
    QString Status(const CUsbBackupDialog& dialog) const {
        return Control<QLabel>(dialog, CUsbBackupDialog::kIdStatus)->text();
    }

    SandboxDir m_dir;
    ScriptedMessageBoxes m_boxes;
    VirtualMessageLoop m_loop;
    ScriptedWorker m_worker;
    // Declared after m_dir and m_boxes, which it uses, since members are built in declaration
    // order.
    PatientStore m_store{m_dir.File("OrvanImages"), m_boxes};
    platform::FolderDriveScanner m_drives;
    std::optional<QString> m_chosen;
    QString m_chooserSaw;
};

TEST_F(UsbBackupDialogTest, LoadsTheFirstDriveShortlyAfterOpening) {
    CUsbBackupDialog dialog("Anna", Services());
    dialog.OnInitDialog();
    auto* drives = Control<QComboBox>(dialog, CUsbBackupDialog::kIdDrives);
    EXPECT_EQ(drives->currentText(), "ORVANBOX (" + m_dir.File("ORVANBOX") + ")");
    EXPECT_EQ(Status(dialog), "USB drive(s) loaded successfully ...");
    EXPECT_EQ(Control<QLabel>(dialog, CUsbBackupDialog::kIdDestination)->text(), "Anna");
    EXPECT_EQ(dialog.Strip()->GetThumbnailCount(), 0);

    // Firing the delayed load fills three 128 x 96 cells, one per image, and stops the timer so
    // the load runs once.
    m_loop.Advance(CUsbBackupDialog::kLoadDelayMs);
    EXPECT_EQ(dialog.Strip()->GetThumbnailCount(), 3);
    EXPECT_EQ(dialog.Strip()->CellSize(), QSize(128, 96));
    EXPECT_FALSE(m_loop.IsTimerRunning(CUsbBackupDialog::kLoadTimerId));
    EXPECT_EQ(Status(dialog), "Finished Loading Images.");

    // Choosing the drive again adds its images beside those already shown: 3 becomes 6.
    emit drives->activated(0);
    EXPECT_EQ(dialog.Strip()->GetThumbnailCount(), 6);
}

TEST_F(UsbBackupDialogTest, WithoutDrivesNothingIsLoaded) {
    m_drives.SetDrives({});
    CUsbBackupDialog dialog("Anna", Services());
    dialog.OnInitDialog();
    m_loop.Advance(CUsbBackupDialog::kLoadDelayMs);
    auto* drives = Control<QComboBox>(dialog, CUsbBackupDialog::kIdDrives);
    // With no drives the combo still holds one placeholder row, and the load timer finds nothing
    // to read.
    ASSERT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->itemText(0), "No drives found");
    EXPECT_EQ(Status(dialog), "USB drive(s) not found ...");
    EXPECT_EQ(dialog.Strip()->GetThumbnailCount(), 0);
}

TEST_F(UsbBackupDialogTest, SelectAllThenTransferCopiesIntoTheDestination) {
    CUsbBackupDialog dialog("Anna", Services());
    dialog.OnInitDialog();
    m_loop.Advance(CUsbBackupDialog::kLoadDelayMs);
    Control<QPushButton>(dialog, CUsbBackupDialog::kIdSelectAll)->click();
    EXPECT_TRUE(dialog.Strip()->IsChecked(2));
    // A screen reader hears each tick box as its file's, ticked.
    QAccessibleInterface* tick =
        QAccessible::queryAccessibleInterface(dialog.Strip()->GetThumbnail(2)->CheckBox());
    EXPECT_EQ(tick->text(QAccessible::Name), "IMG0003.BMP");
    EXPECT_EQ(tick->role(), QAccessible::CheckBox);
    EXPECT_TRUE(tick->state().checked);
    Control<QPushButton>(dialog, CUsbBackupDialog::kIdDeselectAll)->click();
    EXPECT_FALSE(dialog.Strip()->IsChecked(0));
    Control<QPushButton>(dialog, CUsbBackupDialog::kIdSelectAll)->click();

    // Queued before the click, so a box the transfer raises is answered Yes.
    m_boxes.Answer(MsgAnswer::Yes);
    Control<QPushButton>(dialog, CUsbBackupDialog::kIdStartTransfer)->click();
    EXPECT_EQ(QDir(m_dir.File("OrvanImages/Anna")).entryList(QDir::Files),
              (QStringList{"IMG0001.BMP", "IMG0002.BMP", "IMG0003.BMP"}));
    EXPECT_EQ(dialog.Strip()->GetThumbnailCount(), 0);
    EXPECT_EQ(Status(dialog), "Done.");
}

// While files are copied a progress window stands over the dialog; its Abort, and Close or
// Esc on the dialog, end the copying after the file under way, and the dialog stays open.
TEST_F(UsbBackupDialogTest, ProgressWindowAbortsTheCopying) {
    // Each row names a way to abort and performs it: the popup's Abort button, or reject() as
    // Close or Esc would.
    const struct {
        const char* how;
        std::function<void(CUsbBackupDialog&)> abort;
    } rows[] = {
        {"Abort",
         [](CUsbBackupDialog& dialog) {
             Control<QPushButton>(*dialog.Progress().Window(), CWaitPopup::kAbortId)->click();
         }},
        {"Close", [](CUsbBackupDialog& dialog) { dialog.reject(); }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        CUsbBackupDialog dialog("Anna", Services());
        dialog.OnInitDialog();
        dialog.show();
        // Hold keeps each piece of work waiting until FinishNext, so the progress popup can be
        // watched file by file.
        m_worker.Hold();
        m_loop.Advance(CUsbBackupDialog::kLoadDelayMs);
        ASSERT_TRUE(dialog.Progress().IsOpen());
        EXPECT_FALSE(dialog.isEnabled());
        auto* line3 = Control<QLabel>(*dialog.Progress().Window(), CWaitPopup::kLine3Id);
        EXPECT_EQ(line3->text(), "1 of 3");
        m_worker.FinishNext();
        EXPECT_EQ(line3->text(), "2 of 3");
        EXPECT_EQ(Control<QLabel>(*dialog.Progress().Window(), CWaitPopup::kLine2Id)->text(),
                  "IMG0002.BMP");

        row.abort(dialog);
        // Draining the loop delivers the abort, yet the popup stays until the held second file
        // finishes.
        m_loop.Drain();
        EXPECT_TRUE(dialog.Progress().IsOpen()) << "the second file is still being copied";
        m_worker.FinishNext();
        // No third file starts after the abort, so the strip keeps the two finished images and the
        // status counts them.
        EXPECT_EQ(m_worker.Waiting(), 0u);
        EXPECT_FALSE(dialog.Progress().IsOpen());
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Strip()->GetThumbnailCount(), 2);
        EXPECT_EQ(Status(dialog), "Loading aborted: 2 image(s) loaded.");
        // A fresh worker, so the next row starts unheld with nothing waiting.
        m_worker = ScriptedWorker();
    }
}

TEST_F(UsbBackupDialogTest, ChangeTakesTheChosenPatient) {
    CUsbBackupDialog dialog("Anna", Services());
    dialog.OnInitDialog();
    auto* change = Control<QPushButton>(dialog, CUsbBackupDialog::kIdChange);
    // m_chosen is still empty, so the chooser is shown the current destination and the destination
    // stays.
    change->click();
    EXPECT_EQ(m_chooserSaw, "Anna");
    EXPECT_EQ(dialog.Destination(), "Anna");
    // A chosen value is taken as it stands, backslash included, for both Destination() and its
    // label.
    m_chosen = "Backup\\Smith";
    change->click();
    EXPECT_EQ(dialog.Destination(), "Backup\\Smith");
    EXPECT_EQ(Control<QLabel>(dialog, CUsbBackupDialog::kIdDestination)->text(), "Backup\\Smith");
}

// Renders the dialog as a person sees it; ORVAN_SCREENSHOT_DIR keeps the picture.
TEST_F(UsbBackupDialogTest, RendersTheDriveImagesAsTickedThumbnails) {
    CUsbBackupDialog dialog("Anna", Services());
    dialog.OnInitDialog();
    dialog.show();
    m_loop.Advance(CUsbBackupDialog::kLoadDelayMs);
    dialog.Strip()->SetAllChecks(true);
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.size(), dialog.size());
    // Maps the strip's point 68, 34 into the dialog; the pixel there must differ from the light
    // grey 250, 250, 250, so the strip drew something at that point.
    const QPoint cell = dialog.Strip()->mapTo(&dialog, QPoint(4 + 64, 4 + 30));
    EXPECT_NE(shot.pixelColor(cell), QColor(250, 250, 250));
    // The picture is saved only when the variable names a folder.
    const QString folder = qEnvironmentVariable("ORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + "/usb-backup.png"));
    }
}

} // namespace
