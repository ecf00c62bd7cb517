/*
 * A fixed-size settings dialog whose controls are placed one by one through the dlu helpers as x,
 * y, width and height, with a control ID where one is given. OnInitDialog fills it from the
 * settings store and a drive scan; accept writes the address and speed back and closes it only
 * when the address is whole or blank. The Format button hands the selected drive to
 * UsbBackup::PrepareStorageDevice, with m_boxes for its messages.
 */
#include "imager/core/widgets/CSettingsDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/SpeedList.h"
#include "imager/ui/UsbBackup.h"
#include "imager/ui/widgets/CIpAddressCtrl.h"
#include "imager/ui/widgets/CStyledLabel.h"
#include "imager/ui/widgets/CUsbBackupDialog.h"
#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// OnInitDialog shows this text in red through m_note.
const QString kFormatNote =
    QStringLiteral("This Format is only for Internal Permanent (Non-Volatile) USB drive in "
                   "Orvanbox (Only for Service personnel)\nNot For General Purpose.");

} // namespace

CSettingsDlg::CSettingsDlg(SettingsStore& settings, const platform::DriveScanner& drives,
                           platform::MessageBoxes& boxes, QWidget* parent)
    : TemplateDialog(parent), m_settings(settings), m_drives(drives), m_boxes(boxes) {
    setFont(dlu::DialogFont());
    setWindowTitle("Settings...");
    dlu::SetClientSize(this, 219, 166);
    dlu::Place(new QGroupBox("IP Settings", this), 7, 5, 205, 62);
    dlu::Place(new QLabel("Enter the IP Address : ", this), 16, 21, 78, 8);
    // The overload with an ID ties the control to the header's kId constant.
    m_address = dlu::Place(new CIpAddressCtrl(this), kIdAddress, 98, 18, 100, 14);
    auto* addressNote = dlu::Place(
        new QLabel("Note: Same address to be set on Orvan Memory also under CONFIG MODE >> SET IP",
                   this),
        14, 38, 191, 22);
    addressNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    addressNote->setWordWrap(true);
    // The speed is set through Set Speed; this pair stays in the template, out of sight.
    dlu::Place(new QLabel("Select the download speed : ", this), 16, 70, 90, 8)->hide();
    m_speed = dlu::Place(new QComboBox(this), kIdSpeed, 110, 68, 48, 14);
    // The list is filled here, so the index OnInitDialog chooses from the stored speed already
    // exists.
    speedlist::Fill(m_speed);
    // The combo box stays hidden and disabled, but accept still writes its current text, which is
    // the entry OnInitDialog picked from the stored speed.
    m_speed->setEnabled(false);
    m_speed->hide();
    dlu::Place(new QGroupBox("Orvan Inernal Storage", this), 7, 72, 205, 70);
    dlu::Place(new QLabel("Select USB Drive", this), 14, 88, 64, 8);
    m_driveList = dlu::Place(new QComboBox(this), kIdDrives, 80, 85, 86, 14);
    m_format = dlu::Place(new QPushButton("Format", this), kIdFormat, 170, 82, 36, 20);
    m_note = dlu::Place(new CStyledLabel(kFormatNote, this), kIdFormatNote, 14, 105, 192, 34);
    dlu::AddOkButton(this, "OK", 108, 146, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 162, 146, 50, 14);
    connect(m_format, &QPushButton::clicked, this, &CSettingsDlg::OnFormat);
}

void CSettingsDlg::OnInitDialog() {
    m_address->SetAddress(m_settings.ReadText(SettingsStore::kIpAddress));
    m_speed->setCurrentIndex(
        speedlist::IndexForStored(m_settings.ReadText(SettingsStore::kDownloadSpeed)));
    m_note->SetTextColor(QColor(255, 0, 0));
    // ShowDriveList reports whether any drive was listed; Format is usable only then.
    const bool found = CUsbBackupDialog::ShowDriveList(m_driveList, UsbBackup::DriveList(m_drives));
    m_format->setEnabled(found);
}

void CSettingsDlg::OnFormat() {
    // The item data holds the drive's root; an empty list or an item without a root gives an empty
    // string, and nothing is prepared.
    const QString root = m_driveList->currentData().toString();
    if (!root.isEmpty())
        UsbBackup::PrepareStorageDevice(root, m_driveList->currentText(), m_boxes);
}

void CSettingsDlg::accept() {
    // Empty fields clear the address (Connect then asks for it); a partial one is refused.
    const std::optional<QString> address = m_address->Address();
    // No address and blank fields means the user cleared it. No address with some fields filled
    // means it is partial, so the first gap gets focus and the dialog stays open.
    if (!address && !m_address->IsBlank()) {
        m_address->FocusFirstGap();
        return;
    }
    // A blank control writes an empty string.
    m_settings.WriteText(SettingsStore::kIpAddress, address.value_or(QString()));
    m_settings.WriteText(SettingsStore::kDownloadSpeed, m_speed->currentText());
    QDialog::accept();
}
