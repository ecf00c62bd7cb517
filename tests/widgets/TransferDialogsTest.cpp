/*
 * Exercises the device transfer dialogs through their control ids. It checks the dotted-address
 * parser and the connect dialog's storing of an accepted address in SettingsStore. It checks the
 * download dialog's image lists, whose chosen entries come back as one-based numbers. It checks
 * the upload list dialog: its file list, preview, start buffer and refusal messages, shown through
 * ScriptedMessageBoxes. Changes reach the caller's list only on Save or a successful upload.
 */
#include "imager/core/SettingsStore.h"
#include "imager/device/widgets/CConnectDlg.h"
#include "imager/device/widgets/CDownloadDlg.h"
#include "imager/device/widgets/CUploadListDlg.h"
#include "imager/ui/widgets/CIpAddressCtrl.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestPictures.h"
#include "tests/widgets/ModalDialogDriver.h"
#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList Images(int from, int to) {
    // Builds "Image n" entries from from to to inclusive.
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QString("Image %1").arg(i);
    return texts;
}

TEST(ConnectAddress, OnlyACompleteDottedAddressIsTaken) {
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"192.168.1.10", "192.168.1.10"},
        {"192.168.001.010", "192.168.1.10"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"192.168.1", std::nullopt},
        {"192.168.1.", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"orvan.local", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CIpAddressCtrl::ParseDottedAddress(text), expected) << text.toStdString();
}

class ConnectDialog : public ::testing::Test {
protected:
    // A marker value stored first shows whether the dialog wrote anything.
    void SetUp() override { settings.WriteText(SettingsStore::kIpAddress, "stored"); }
    SettingsStore settings;
};

TEST_F(ConnectDialog, RefusesAnIncompleteAddressAndStoresADottedOne) {
    CConnectDlg dialog(settings, "10.0.0.1");
    auto* address = Control<CIpAddressCtrl>(dialog, CConnectDlg::kIdAddress);
    EXPECT_EQ(address->Address(), "10.0.0.1");
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    address->SetAddress(QString());
    // Field 0 gets letters and a blank before "10", and fields 1 and 2 get "0"; field 3 stays
    // empty, so the address is incomplete.
    for (int field = 0; field < 3; ++field)
        QTest::keyClicks(address->Field(field), field == 0 ? "orvan 10" : "0");
    EXPECT_EQ(address->Field(0)->text(), "10"); // letters and blanks never get in
    dialog.accept();
    // An incomplete address keeps the dialog open and stores nothing.
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(settings.ReadText(SettingsStore::kIpAddress), "stored");

    QTest::keyClicks(address->Field(3), "7");
    dialog.accept();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.Address(), "10.0.0.7");
    EXPECT_EQ(settings.ReadText(SettingsStore::kIpAddress), "10.0.0.7");
}

TEST_F(ConnectDialog, AHostNameIsNotShownAsAnAddress) {
    CConnectDlg dialog(settings, "orvan.local");
    // An initial value that is not a dotted address leaves every field blank.
    EXPECT_TRUE(Control<CIpAddressCtrl>(dialog, CConnectDlg::kIdAddress)->IsBlank());
}

TEST_F(ConnectDialog, CloseWritesNothing) {
    CConnectDlg dialog(settings, "10.0.0.1");
    WhenModal<CConnectDlg>(
        [](CConnectDlg& shown) { Control<QPushButton>(shown, dlu::kIdCancel)->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(settings.ReadText(SettingsStore::kIpAddress), "stored");
}

struct DownloadDialogView {
    // Builds the dialog with the buffer count, a folder and the patient name shown in the patient
    // field.
    explicit DownloadDialogView(int buffers) : dialog(buffers, "/images/Anna", "Anna") {}
    QComboBox* List(int id) { return Control<QComboBox>(dialog, id); }
    void ChooseMultiple() { Control<QRadioButton>(dialog, CDownloadDlg::kIdMultipleMode)->click(); }
    void ChooseFirst(const QString& entry) {
        List(CDownloadDlg::kIdFirstList)->setCurrentText(entry);
    }
    CDownloadDlg dialog;
};

TEST(DownloadDialog, ThirtyTwoBuffersLeaveImage31OutOfTheFirstList) {
    DownloadDialogView view(32);
    EXPECT_EQ(Entries(*view.List(CDownloadDlg::kIdSingleList)), Images(0, 31));
    // The first list stops one image short, so a range always has an image after its first.
    EXPECT_EQ(Entries(*view.List(CDownloadDlg::kIdFirstList)), Images(0, 30));
    EXPECT_EQ(view.List(CDownloadDlg::kIdSingleList)->currentText(), "Image 0");
    // Single mode is the starting choice, so the range lists start disabled.
    EXPECT_FALSE(view.List(CDownloadDlg::kIdFirstList)->isEnabled());
    EXPECT_FALSE(view.List(CDownloadDlg::kIdLastList)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(view.dialog, CDownloadDlg::kIdPatient)->text(), "Anna");

    view.ChooseMultiple();
    EXPECT_FALSE(view.List(CDownloadDlg::kIdSingleList)->isEnabled());
    // The last list offers only images after the chosen first one, here Image 1 to Image 31.
    EXPECT_EQ(Entries(*view.List(CDownloadDlg::kIdLastList)), Images(1, 31));
    view.ChooseFirst("Image 30");
    EXPECT_EQ(Entries(*view.List(CDownloadDlg::kIdLastList)), QStringList{"Image 31"});
    view.dialog.accept();
    EXPECT_EQ(view.dialog.FirstImage(), 31);
    // Results are one-based: Image 30 to Image 31 becomes 31 and 32.
    EXPECT_EQ(view.dialog.LastImage(), 32);
}

TEST(DownloadDialog, LastListIsRebuiltAfterTheChosenFirstImage) {
    DownloadDialogView view(64);
    view.ChooseMultiple();
    view.ChooseFirst("Image 40");
    auto* last = view.List(CDownloadDlg::kIdLastList);
    EXPECT_EQ(Entries(*last), Images(41, 63));
    // The rebuilt last list selects its final entry.
    EXPECT_EQ(last->currentText(), "Image 63");
    last->setCurrentText("Image 45");
    view.dialog.accept();
    EXPECT_EQ(view.dialog.FirstImage(), 41);
    // Image 40 to Image 45 comes back as 41 and 46.
    EXPECT_EQ(view.dialog.LastImage(), 46);
    EXPECT_EQ(view.dialog.Folder(), "/images/Anna");
}

TEST(DownloadDialog, SingleModeDownloadsTheChosenImageOnly) {
    DownloadDialogView view(32);
    view.ChooseMultiple();
    Control<QRadioButton>(view.dialog, CDownloadDlg::kIdSingleMode)->click();
    EXPECT_TRUE(view.List(CDownloadDlg::kIdSingleList)->isEnabled());
    EXPECT_FALSE(view.List(CDownloadDlg::kIdFirstList)->isEnabled());
    view.List(CDownloadDlg::kIdSingleList)->setCurrentText("Image 31");
    view.dialog.accept();
    // Single mode gives the chosen image as both first and last: Image 31 becomes 32 and 32.
    EXPECT_EQ(view.dialog.FirstImage(), 32);
    EXPECT_EQ(view.dialog.LastImage(), 32);
}

TEST(DownloadDialog, NothingAfterTheFirstImageDownloadsThatImageAlone) {
    struct Case {
        int buffers;
        QString first;
        int result;
    };
    for (const Case& c : {Case{0, "Image 0", 1}, Case{64, "Image 63", 64}}) {
        DownloadDialogView view(c.buffers);
        view.ChooseMultiple();
        view.ChooseFirst(c.first);
        // With the last list empty, the first image is returned alone as both first and last.
        EXPECT_EQ(view.List(CDownloadDlg::kIdLastList)->count(), 0);
        view.dialog.accept();
        EXPECT_EQ(view.dialog.FirstImage(), c.result) << c.buffers;
        EXPECT_EQ(view.dialog.LastImage(), c.result) << c.buffers;
    }
}

TEST(DownloadDialog, NoBuffersStillOfferImage0) {
    DownloadDialogView view(0);
    EXPECT_EQ(Entries(*view.List(CDownloadDlg::kIdSingleList)), QStringList{"Image 0"});
    EXPECT_EQ(Entries(*view.List(CDownloadDlg::kIdFirstList)), QStringList{"Image 0"});
    EXPECT_EQ(view.List(CDownloadDlg::kIdLastList)->count(), 0);
    view.dialog.accept();
    // Image 0 comes back as 1 and 1.
    EXPECT_EQ(view.dialog.FirstImage(), 1);
    EXPECT_EQ(view.dialog.LastImage(), 1);
}

TEST(DownloadDialog, TemplateControlsWithoutEffectStayHiddenAndDisabled) {
    DownloadDialogView view(8);
    for (int id : {CDownloadDlg::kIdSetDirectory, CDownloadDlg::kIdSpeed,
                   CDownloadDlg::kIdSpeedUnit, CDownloadDlg::kIdSpeedText}) {
        // Each control exists in the dialog but stays hidden and disabled.
        auto* control = Control<QWidget>(view.dialog, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isHidden()) << id;
        EXPECT_FALSE(control->isEnabled()) << id;
    }
}

TEST(UploadRefusal, TextsOfBothRefusals) {
    const std::tuple<int, int, int, std::optional<QString>> cases[] = {
        {0, 32, 0, "No files in the current list.."},
        {5, 32, 28, "You can upload upto 4 image/s as starting buffer number is 28"},
        {4, 32, 28, std::nullopt},
        {1, 0, 0, "You can upload upto 0 image/s as starting buffer number is 0"},
    };
    for (const auto& [files, buffers, start, expected] : cases)
        EXPECT_EQ(CUploadListDlg::UploadRefusal(files, buffers, start), expected)
            << files << " " << buffers << " " << start;
}

class UploadListDialog : public ::testing::Test {
protected:
    // Small pictures of several formats; the dialog converts each for its preview.
    QStringList MakePictures(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // Odd indexes save PNG and even ones BMP, with widths growing by one pixel, so entries
            // differ in format and size.
            paths << SavePicture(
                sandbox.File(QString("pic%1.%2").arg(i).arg(i % 2 ? "png" : "bmp")),
                SolidPicture(40 + i, 30, QColor(20 * i, 100, 200)));
        }
        return paths;
    }
    QListWidget* Names(const CUploadListDlg& dialog) {
        return Control<QListWidget>(dialog, CUploadListDlg::kIdFileNames);
    }
    QString CountText(const CUploadListDlg& dialog) {
        return Control<QLabel>(dialog, CUploadListDlg::kIdCount)->text();
    }
    bool PreviewShown(const CUploadListDlg& dialog) {
        const QLabel* preview = Control<QLabel>(dialog, CUploadListDlg::kIdPreview);
        // A shown preview is a 192 x 144 pixmap.
        return preview->pixmap().size() == QSize(192, 144);
    }

    SandboxDir sandbox;
    // Records message boxes instead of showing them, so the tests can read their text, caption and
    // icon.
    ScriptedMessageBoxes boxes;
};

TEST_F(UploadListDialog, OpensWithTheExistingFilesAndAPreview) {
    QStringList uploadList = MakePictures(3);
    uploadList.insert(1, sandbox.File("gone.bmp"));
    CUploadListDlg dialog(uploadList, 32, boxes);

    // The missing file inserted at index 1 is left out of the list.
    EXPECT_EQ(Entries(*Names(dialog)), QStringList({"pic0.bmp", "pic1.png", "pic2.bmp"}));
    EXPECT_EQ(CountText(dialog), "3 Files");
    EXPECT_EQ(Names(dialog)->currentRow(), 0);
    EXPECT_TRUE(PreviewShown(dialog));
    auto* buffers = Control<QComboBox>(dialog, CUploadListDlg::kIdStartBuffer);
    EXPECT_EQ(buffers->count(), 32);
    EXPECT_EQ(buffers->currentText(), "Buffer 0");
    // One start buffer entry per buffer, Buffer 0 through Buffer 31, with Buffer 0 chosen.
    EXPECT_EQ(buffers->itemText(31), "Buffer 31");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(UploadListDialog, RemoveKeepsThePositionAndEmptiesThePreviewAtTheEnd) {
    QStringList uploadList = MakePictures(3);
    CUploadListDlg dialog(uploadList, 32, boxes);
    Names(dialog)->setCurrentRow(2);
    dialog.OnRemove();
    // Removing the last row selects the row before it.
    EXPECT_EQ(Names(dialog)->currentRow(), 1);
    EXPECT_EQ(CountText(dialog), "2 Files");

    Names(dialog)->setCurrentRow(0);
    dialog.OnRemove();
    EXPECT_EQ(Entries(*Names(dialog)), QStringList{"pic1.png"});
    // Removing row 0 keeps row 0 selected, now the next file, and shows its preview.
    EXPECT_EQ(Names(dialog)->currentRow(), 0);
    EXPECT_TRUE(PreviewShown(dialog));

    dialog.OnRemove();
    EXPECT_EQ(CountText(dialog), "0 Files");
    // With no files left, the preview pixmap is cleared.
    EXPECT_TRUE(Control<QLabel>(dialog, CUploadListDlg::kIdPreview)->pixmap().isNull());
    dialog.OnRemove();               // nothing left to remove
    EXPECT_EQ(uploadList.size(), 3); // the main list changes only on Save or Upload
}

TEST_F(UploadListDialog, RefusalsLeaveTheDialogOpenAndTheListUnchanged) {
    const QStringList pictures = MakePictures(6);
    QStringList uploadList = pictures;
    CUploadListDlg dialog(uploadList, 32, boxes);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    Control<QComboBox>(dialog, CUploadListDlg::kIdStartBuffer)->setCurrentIndex(28);
    Names(dialog)->setCurrentRow(4);
    // Removing one of six files leaves five, one more than the four buffers left from start buffer
    // 28.
    dialog.OnRemove();
    dialog.accept();

    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text,
              "You can upload upto 4 image/s as starting buffer number is 28");
    EXPECT_EQ(boxes.Shown()[0].caption, "Alert...");
    EXPECT_EQ(boxes.Shown()[0].icon, platform::MsgIcon::Information);
    // A refusal keeps the dialog open and leaves the caller's list unchanged.
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(uploadList, pictures);

    QStringList empty;
    CUploadListDlg none(empty, 32, boxes);
    none.accept();
    // An empty list is refused with its own message.
    EXPECT_EQ(boxes.LastText(), "No files in the current list..");
}

TEST_F(UploadListDialog, UploadDropsVanishedFilesAndReturnsTheStartBuffer) {
    QStringList uploadList = MakePictures(3);
    CUploadListDlg dialog(uploadList, 32, boxes);
    Control<QComboBox>(dialog, CUploadListDlg::kIdStartBuffer)->setCurrentIndex(5);
    // The file vanishes after the dialog was built, so accepting must drop it.
    ASSERT_TRUE(QFile::remove(uploadList[1]));
    const QStringList expected{uploadList[0], uploadList[2]};
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The start buffer is the index chosen in the buffer list.
    EXPECT_EQ(dialog.StartBuffer(), 5);
    EXPECT_EQ(uploadList, expected);
}

TEST_F(UploadListDialog, SavedListOutlivesClose) {
    QStringList uploadList = MakePictures(3);
    const QString removed = uploadList[0];
    CUploadListDlg dialog(uploadList, 32, boxes);
    WhenModal<CUploadListDlg>([](CUploadListDlg& shown) {
        shown.OnRemove();
        Control<QPushButton>(shown, CUploadListDlg::kIdSave)->click();
        // Save writes the shortened list to the caller, so it survives the later Cancel.
        EXPECT_TRUE(shown.isVisible()); // Save does not close
        Control<QPushButton>(shown, dlu::kIdCancel)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(uploadList.size(), 2);
    EXPECT_FALSE(uploadList.contains(removed));
}

} // namespace
