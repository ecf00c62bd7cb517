#pragma once

#include <QString>
#include <optional>

class QWidget;

// The modal dialogs the main window runs, each reduced to what the window takes over
// from it. The program runs the real dialogs (QtMainWindowDialogs); tests script them.
class MainWindowDialogs {
public:
    virtual ~MainWindowDialogs() = default;

    // New Patient ID: the typed ID, none unless OK.
    virtual std::optional<QString> NewPatientId(QWidget* owner) = 0;
    // Select Patient: the chosen patient or backup patient ID, none on Cancel. In
    // start-up mode the dialog has no Cancel and offers Create.
    virtual std::optional<QString> SelectPatient(QWidget* owner, const QString& current,
                                                 bool startupMode) = 0;
    // Patient list rebuild: the chosen ID; the patient ID list has been rewritten.
    virtual std::optional<QString> RebuildPatientList(QWidget* owner) = 0;
    // Settings: its values are read from the settings store when next needed.
    virtual void Settings(QWidget* owner) = 0;
    // Set Speed and To PC Settings: the new value on OK.
    virtual std::optional<int> SetSpeed(QWidget* owner) = 0;
    virtual std::optional<int> ToPcSettings(QWidget* owner) = 0;
    virtual void UsbBackup(QWidget* owner, const QString& patientId) = 0;
    // Folder picker starting at `start`: the chosen folder, none on Cancel.
    virtual std::optional<QString> PickFolder(QWidget* owner, const QString& start) = 0;
    // Save-file dialog for a 24-bit bitmap: the chosen path, none on Cancel.
    virtual std::optional<QString> SaveImagePath(QWidget* owner) = 0;
    virtual void About(QWidget* owner) = 0;
};
