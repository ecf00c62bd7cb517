/*
 * Declares the Qt implementation of the main window's dialog interface, holding the shared
 * services the dialogs need as references and the DICOM engine source by value.
 */
#pragma once

#include "imager/core/widgets/MainWindowDialogs.h"
#include "imager/dicom/DicomEngine.h"

class SettingsStore;
namespace platform {
class DriveScanner;
class MessageBoxes;
class MessageLoop;
} // namespace platform

// The main window's dialogs as the program runs them: each made on the stack, run
// modally, its result taken over.
class QtMainWindowDialogs : public MainWindowDialogs {
public:
    // Unless given, the engine source defaults to dicom::ModuleEngine.
    QtMainWindowDialogs(SettingsStore& settings, platform::MessageBoxes& boxes,
                        platform::MessageLoop& loop, const platform::DriveScanner& drives,
                        dicom::EngineSource dicomEngine = dicom::ModuleEngine);

    std::optional<NewPatient> NewPatientId(QWidget* owner, PatientStore& store) override;
    std::optional<QString> SelectPatient(QWidget* owner, PatientStore& store,
                                         const QString& current, bool startupMode) override;
    std::optional<QString> RebuildPatientList(QWidget* owner, PatientStore& store) override;
    std::optional<int> EnterSuffix(QWidget* owner, const QString& folder,
                                   const QString& patientId) override;
    void Settings(QWidget* owner) override;
    std::optional<int> SetSpeed(QWidget* owner) override;
    std::optional<int> ToPcSettings(QWidget* owner) override;
    void UsbBackup(QWidget* owner, PatientStore& store, const QString& patientId) override;
    std::optional<QString> PickFolder(QWidget* owner, const QString& start) override;
    std::optional<QString> PickExportFolder(QWidget* owner, const QString& start) override;
    std::optional<QString> SaveImagePath(QWidget* owner) override;
    void About(QWidget* owner) override;
    void DicomSettings(QWidget* owner) override;
    std::optional<QString> ConnectAddress(QWidget* owner, const QString& current) override;
    std::optional<DownloadChoice> Download(QWidget* owner, int bufferCount, const QString& folder,
                                           const QString& patientId) override;
    std::optional<int> UploadList(QWidget* owner, QStringList& uploadList,
                                  int bufferCount) override;

private:
    // Shared by SelectPatient, which hides Create, and by UsbBackup's destination choice, which
    // shows it.
    std::optional<QString> ChoosePatient(QWidget* owner, PatientStore& store,
                                         const QString& current, bool startupMode, bool showCreate);
    // The worklist dialog, then the chosen patient made ready in `store`.
    std::optional<QString> PickFromWorklist(QWidget* owner, PatientStore& store);

    // The references below are borrowed, so their objects must outlive this instance.
    SettingsStore& m_settings;
    platform::MessageBoxes& m_boxes;
    platform::MessageLoop& m_loop;
    const platform::DriveScanner& m_drives;
    // Passed to the worklist and DICOM settings dialogs.
    dicom::EngineSource m_dicomEngine;
};
