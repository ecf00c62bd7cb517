/*
 * Tests the settings, set speed and to-PC settings dialogs, together with the speedlist helpers
 * that map stored speed text to combo entries. The fixture gives each test its own registry file,
 * a SandboxDir that acts as a removable drive, and a FolderDriveScanner whose drive list tests
 * set. Dialogs are opened with OnInitDialog or exec(), driven through controls found by id, and
 * ended with accept, reject or a button click. Comparing Hive bytes before and after shows that a
 * cancelled dialog wrote nothing.
 */
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CSetSpeedDlg.h"
#include "imager/core/widgets/CSettingsDlg.h"
#include "imager/core/widgets/CToPcSettingsDlg.h"
#include "imager/core/widgets/SpeedList.h"
#include "imager/ui/widgets/CIpAddressCtrl.h"
#include "imager/ui/widgets/CStyledLabel.h"
#include "platform/FolderDriveScanner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/widgets/ModalDialogDriver.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a registry of its own, so "nothing written" can be checked on the file.
class SettingsDialogs : public RegistrySandbox {
protected:
    // Byte equality of the registry file proves that no write happened at all, not just that the
    // values came out the same.
    QByteArray Hive() const { return ReadFileBytes(RegistryFile("HKEY_CURRENT_USER.reg")); }
    QString Drive() const { return m_drive.Path(); }

    SandboxDir m_drive;
    SettingsStore m_settings;
    ScriptedMessageBoxes m_boxes;
    platform::FolderDriveScanner m_drives;
};

// IndexForStored returns the first item that begins with the stored text. "3" gives index 5
// ("32"), "1" gives 0 ahead of "16" and "128", and "" gives 0 because every item begins with it.
// "9" and "0" match nothing and give -1. SpeedOf treats empty text as 1.
TEST(SpeedListTest, StoredSpeedSelectsTheFirstItemBeginningWithIt) {
    const struct {
        const char* stored;
        int index;
    } rows[] = {{"", 0}, {"1", 0}, {"3", 5}, {"16", 4}, {"512", 9}, {"9", -1}, {"0", -1}};
    for (const auto& row : rows)
        EXPECT_EQ(speedlist::IndexForStored(row.stored), row.index) << row.stored;
    EXPECT_EQ(speedlist::Items(),
              (QStringList{"1", "2", "4", "8", "16", "32", "64", "128", "256", "512"}));
    EXPECT_EQ(speedlist::SpeedOf("256"), 256);
    EXPECT_EQ(speedlist::SpeedOf(""), 1);
}

// The stored "3" shows as "32" and OK writes "32" back, so the stored value becomes the full item
// text. The speed combo is disabled and hidden. The button with id 1 accepts the dialog.
TEST_F(SettingsDialogs, SettingsReadsOnOpenAndWritesOnOk) {
    m_settings.WriteText(SettingsStore::kIpAddress, "10.0.0.7");
    m_settings.WriteText(SettingsStore::kDownloadSpeed, "3");
    CSettingsDlg dialog(m_settings, m_drives, m_boxes);
    dialog.OnInitDialog();

    auto* address = Control<CIpAddressCtrl>(dialog, CSettingsDlg::kIdAddress);
    auto* speed = Control<QComboBox>(dialog, CSettingsDlg::kIdSpeed);
    EXPECT_EQ(address->Address(), "10.0.0.7");
    EXPECT_EQ(speed->currentText(), "32");
    EXPECT_FALSE(speed->isEnabled());
    EXPECT_TRUE(speed->isHidden());
    EXPECT_EQ(Control<CStyledLabel>(dialog, CSettingsDlg::kIdFormatNote)->TextColor(),
              QColor(255, 0, 0));

    address->SetAddress("192.168.1.20");
    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kIpAddress), "192.168.1.20");
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kDownloadSpeed), "32");
}

// The third digit of "300" is refused because it would exceed 255, so the field holds "30". With
// only two fields filled, accept() is refused and the bad stored text stays. Filling fields 2 and
// 3 completes the address and lets OK store it.
TEST_F(SettingsDialogs, AddressIsFourFieldsOfZeroTo255AndOkNeverStoresAPartialOne) {
    m_settings.WriteText(SettingsStore::kIpAddress, "999.1.2.3.4.5");
    CSettingsDlg dialog(m_settings, m_drives, m_boxes);
    dialog.OnInitDialog();
    auto* address = Control<CIpAddressCtrl>(dialog, CSettingsDlg::kIdAddress);
    EXPECT_TRUE(address->IsBlank()); // a stored address that is not one shows empty fields

    QTest::keyClicks(address->Field(0), "300");
    EXPECT_EQ(address->Field(0)->text(), "30");
    QTest::keyClicks(address->Field(1), "1");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kIpAddress), "999.1.2.3.4.5");

    for (int field : {2, 3})
        QTest::keyClicks(address->Field(field), "255");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kIpAddress), "30.1.255.255");
}

// All-empty fields count as a valid entry and store an empty address.
TEST_F(SettingsDialogs, EmptyAddressFieldsClearTheStoredAddress) {
    m_settings.WriteText(SettingsStore::kIpAddress, "10.0.0.7");
    CSettingsDlg dialog(m_settings, m_drives, m_boxes);
    dialog.OnInitDialog();
    Control<CIpAddressCtrl>(dialog, CSettingsDlg::kIdAddress)->SetAddress(QString());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kIpAddress), "");
}

// A drive path that does not exist leaves only the placeholder entry, and Format is disabled.
TEST_F(SettingsDialogs, WithoutDrivesFormatIsDisabled) {
    m_drives.SetDrives({{Drive() + "/gone", "GONE"}});
    CSettingsDlg dialog(m_settings, m_drives, m_boxes);
    dialog.OnInitDialog();
    auto* list = Control<QComboBox>(dialog, CSettingsDlg::kIdDrives);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "No drives found");
    EXPECT_FALSE(Control<QPushButton>(dialog, CSettingsDlg::kIdFormat)->isEnabled());
}

// Format writes ps.txt to the drive and reports success at once. Changing the address and then
// clicking the button with id 2 still leaves the registry byte-for-byte unchanged.
TEST_F(SettingsDialogs, CancelAfterFormatLeavesTheStoreUnchanged) {
    m_settings.WriteText(SettingsStore::kIpAddress, "10.0.0.7");
    m_drives.SetDrives({{Drive(), QString()}});
    const QByteArray before = Hive();
    CSettingsDlg dialog(m_settings, m_drives, m_boxes);
    dialog.OnInitDialog();

    auto* list = Control<QComboBox>(dialog, CSettingsDlg::kIdDrives);
    EXPECT_EQ(list->currentText(), "REMOVABLE DISK (" + Drive() + ")");
    Control<QPushButton>(dialog, CSettingsDlg::kIdFormat)->click();
    EXPECT_TRUE(QFile::exists(Drive() + "/ps.txt"));
    EXPECT_EQ(m_boxes.LastText(), "REMOVABLE DISK (" + Drive() +
                                      ") was successfully made compatible for ORVANBOX "
                                      "Internal Backup.");
    Control<CIpAddressCtrl>(dialog, CSettingsDlg::kIdAddress)->SetAddress("1.2.3.4");
    Control<QPushButton>(dialog, 2)->click();

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Hive(), before);
}

// With no stored speed, "1" is shown, since the empty text matches index 0.
TEST_F(SettingsDialogs, SetSpeedHandsBackTheChosenSpeed) {
    CSetSpeedDlg dialog(m_settings);
    dialog.OnInitDialog();
    auto* combo = Control<QComboBox>(dialog, CSetSpeedDlg::kIdSpeed);
    EXPECT_EQ(combo->currentText(), "1");
    combo->setCurrentText("256");
    dialog.accept();
    EXPECT_EQ(dialog.Speed(), 256);
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kDownloadSpeed), "256");
}

// The stored "7" matches no item, so nothing is selected. Accept then writes an empty speed: the
// "unset" fallback is not returned, so the key exists. It hands back 1, as SpeedOf("") does.
TEST_F(SettingsDialogs, SetSpeedWithoutSelectionStoresEmptyAndHandsBackOne) {
    m_settings.WriteText(SettingsStore::kDownloadSpeed, "7");
    CSetSpeedDlg dialog(m_settings);
    dialog.OnInitDialog();
    EXPECT_EQ(Control<QComboBox>(dialog, CSetSpeedDlg::kIdSpeed)->currentIndex(), -1);
    dialog.accept();
    EXPECT_EQ(dialog.Speed(), 1);
    EXPECT_EQ(m_settings.ReadText(SettingsStore::kDownloadSpeed, "unset"), "");
}

// Any stored value other than 1, such as 7, shows the screen-image choice like 0 does. before is
// taken after WriteInt, so only the cancelled dialog's own writes are compared.
TEST_F(SettingsDialogs, ToPcSettingsShowsTheStoredModeAndWritesOnOkOnly) {
    const struct {
        quint32 stored;
        int checked;
    } rows[] = {{0, CToPcSettingsDlg::kIdScreenImage},
                {1, CToPcSettingsDlg::kIdAllImages},
                {7, CToPcSettingsDlg::kIdScreenImage}};
    for (const auto& row : rows) {
        m_settings.WriteInt(SettingsStore::kToPcType, row.stored);
        const QByteArray before = Hive();
        CToPcSettingsDlg cancelled(m_settings);
        cancelled.OnInitDialog();
        EXPECT_TRUE(Control<QRadioButton>(cancelled, row.checked)->isChecked()) << row.stored;
        cancelled.reject();
        EXPECT_EQ(Hive(), before);
    }

    CToPcSettingsDlg dialog(m_settings);
    dialog.OnInitDialog();
    Control<QRadioButton>(dialog, CToPcSettingsDlg::kIdAllImages)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.ResultMode(), 1);
    EXPECT_EQ(m_settings.ReadInt(SettingsStore::kToPcType), 1u);
}

// exec() runs the dialog's opening itself, so the stored "64" is read without a separate
// OnInitDialog. The accept is queued beforehand because exec blocks.
TEST_F(SettingsDialogs, ExecReadsTheStoreWhenTheDialogOpens) {
    m_settings.WriteText(SettingsStore::kDownloadSpeed, "64");
    CSetSpeedDlg dialog(m_settings);
    WhenModal<CSetSpeedDlg>([](CSetSpeedDlg& shown) { shown.accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Speed(), 64);
}

} // namespace
