#pragma once

#include "imager/dicom/DicomEngine.h"
#include "widgets/TemplateDialog.h"

class QLineEdit;
namespace platform {
class MessageBoxes;
} // namespace platform

// "DICOM Settings...": the archive's host, port and AE title, our AE title and the
// timeout, with "Test" sending an echo to the archive as entered. Reads the settings
// store's section "DICOM" when it opens and writes it on OK only.
class CDicomSettingsDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kIdHost = 1201;
    static constexpr int kIdPort = 1202;
    static constexpr int kIdArchiveAeTitle = 1203;
    static constexpr int kIdOurAeTitle = 1204;
    static constexpr int kIdTimeout = 1205;
    static constexpr int kIdTest = 1206;
    static constexpr const char* kCaption = "DICOM Settings";

    // `engine` answers the Test button.
    CDicomSettingsDlg(platform::MessageBoxes& boxes, dicom::EngineSource engine,
                      QWidget* parent = nullptr);

    void OnInitDialog() override;
    // The address as entered.
    dicom::PacsAddress Address() const;
    // C-ECHO to the address as entered; the answer in a box.
    void OnTest();
    // Refuses an address that cannot be used, with the reason in a box.
    void accept() override;

private:
    bool CheckAddress();

    platform::MessageBoxes& m_boxes;
    dicom::EngineSource m_engine;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_archiveAeTitle;
    QLineEdit* m_ourAeTitle;
    QLineEdit* m_timeout;
};
