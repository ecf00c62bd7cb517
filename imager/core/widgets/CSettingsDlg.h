#pragma once

#include "widgets/TemplateDialog.h"

class CIpAddressCtrl;
class CStyledLabel;
class SettingsStore;
class QComboBox;
class QPushButton;
namespace platform {
class DriveScanner;
class MessageBoxes;
} // namespace platform

// "Settings...": the controller's address and, for service staff, the preparation of a
// USB drive as the controller's internal storage. Reads the settings store when it
// opens and writes it on OK only.
class CSettingsDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 215;
    static constexpr int kIdAddress = 1010;
    static constexpr int kIdSpeed = 1083;
    static constexpr int kIdDrives = 1109;
    static constexpr int kIdFormat = 1108;
    static constexpr int kIdFormatNote = 1111;

    CSettingsDlg(SettingsStore& settings, const platform::DriveScanner& drives,
                 platform::MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the dialog from the settings store and the drive scan; exec() runs it first.
    void OnInitDialog() override;

    // Format: writes the marker file to the selected drive.
    void OnFormat();
    void accept() override;

private:
    SettingsStore& m_settings;
    const platform::DriveScanner& m_drives;
    platform::MessageBoxes& m_boxes;
    CIpAddressCtrl* m_address;
    QComboBox* m_speed;
    QComboBox* m_driveList;
    QPushButton* m_format;
    CStyledLabel* m_note;
};
