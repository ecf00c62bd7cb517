#pragma once

#include "imager/dicom/DicomEngine.h"
#include "widgets/TemplateDialog.h"

class QCheckBox;
class QLineEdit;
namespace platform {
class MessageBoxes;
} // namespace platform

// "DICOM Settings...": the archive's host, port and AE title, the worklist server's and what
// to ask it, our AE title and the timeout, with a "Test" for each server sending it an echo
// as entered. A worklist without a host is not used. Reads the settings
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
    static constexpr int kIdWorklistHost = 1211;
    static constexpr int kIdWorklistPort = 1212;
    static constexpr int kIdWorklistAeTitle = 1213;
    static constexpr int kIdWorklistModality = 1214;
    static constexpr int kIdWorklistStation = 1215;
    static constexpr int kIdWorklistTodayOnly = 1216;
    static constexpr int kIdWorklistTest = 1217;
    static constexpr const char* kCaption = "DICOM Settings";

    // `engine` answers the Test button.
    CDicomSettingsDlg(platform::MessageBoxes& boxes, dicom::EngineSource engine,
                      QWidget* parent = nullptr);

    void OnInitDialog() override;
    // The address as entered.
    dicom::PacsAddress Address() const;
    dicom::WorklistSource Worklist() const;
    // C-ECHO to the archive or the worklist server as entered; the answer in a box.
    void OnTest();
    void OnWorklistTest();
    // Refuses an address that cannot be used, with the reason in a box.
    void accept() override;

private:
    bool CheckAddress();
    bool Report(const QString& problem);
    void Echo(const dicom::PacsAddress& address);

    platform::MessageBoxes& m_boxes;
    dicom::EngineSource m_engine;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_archiveAeTitle;
    QLineEdit* m_ourAeTitle;
    QLineEdit* m_timeout;
    QLineEdit* m_worklistHost;
    QLineEdit* m_worklistPort;
    QLineEdit* m_worklistAeTitle;
    QLineEdit* m_worklistModality;
    QLineEdit* m_worklistStation;
    QCheckBox* m_worklistTodayOnly;
};
