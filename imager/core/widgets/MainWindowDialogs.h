#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class PatientStore;
class QWidget;

// The modal dialogs the main window runs, each reduced to what the window takes over
// from it. The program runs the real dialogs (QtMainWindowDialogs); tests script them.
class MainWindowDialogs {
public:
    struct DownloadChoice {
        int first = 0; // 1-based image numbers
        int last = 0;
        QString folder;
    };

    virtual ~MainWindowDialogs() = default;

    struct NewPatient {
        QString id;
        // Chosen from the worklist: the patient is made already and only to be opened.
        bool made = false;
    };
    // New Patient ID: the typed ID, none unless OK; or the worklist's patient.
    virtual std::optional<NewPatient> NewPatientId(QWidget* owner, PatientStore& store) = 0;
    // Select Patient: the chosen patient or backup patient ID (or the worklist's patient,
    // made ready), none on Cancel. In start-up mode the dialog has no Cancel and offers
    // Create.
    virtual std::optional<QString> SelectPatient(QWidget* owner, PatientStore& store,
                                                 const QString& current, bool startupMode) = 0;
    // Patient list rebuild: the chosen ID; the patient ID list has been rewritten.
    virtual std::optional<QString> RebuildPatientList(QWidget* owner, PatientStore& store) = 0;
    // Enter Suffix: the number entered (its counter file has been written), none on Cancel.
    virtual std::optional<int> EnterSuffix(QWidget* owner, const QString& folder,
                                           const QString& patientId) = 0;
    // Settings: its values are read from the settings store when next needed.
    virtual void Settings(QWidget* owner) = 0;
    // Set Speed and To PC Settings: the new value on OK.
    virtual std::optional<int> SetSpeed(QWidget* owner) = 0;
    virtual std::optional<int> ToPcSettings(QWidget* owner) = 0;
    virtual void UsbBackup(QWidget* owner, PatientStore& store, const QString& patientId) = 0;
    // Folder picker starting at `start`: the chosen folder, none on Cancel.
    virtual std::optional<QString> PickFolder(QWidget* owner, const QString& start) = 0;
    // The same with a field for the folder's path, for a DICOM export: the chosen or typed
    // folder, none on Cancel.
    virtual std::optional<QString> PickExportFolder(QWidget* owner, const QString& start) = 0;
    // Save-file dialog for a 24-bit bitmap: the chosen path, none on Cancel.
    virtual std::optional<QString> SaveImagePath(QWidget* owner) = 0;
    virtual void About(QWidget* owner) = 0;
    // DICOM Settings: the archive's address, kept in the settings store's section "DICOM".
    virtual void DicomSettings(QWidget* owner) = 0;

    // Transfer dialogs. Connect: the address (written to the settings store on OK).
    virtual std::optional<QString> ConnectAddress(QWidget* owner, const QString& current) = 0;
    virtual std::optional<DownloadChoice>
    Download(QWidget* owner, int bufferCount, const QString& folder, const QString& patientId) = 0;
    // Upload list: edits `uploadList` in place; the start buffer on Upload.
    virtual std::optional<int> UploadList(QWidget* owner, QStringList& uploadList,
                                          int bufferCount) = 0;
};
