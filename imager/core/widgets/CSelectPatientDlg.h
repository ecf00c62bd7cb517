#pragma once

#include "imager/core/widgets/CNewPatientDlg.h"
#include "widgets/TemplateDialog.h"

class PatientStore;
class SettingsStore;
class QCheckBox;
class QListWidget;
class QPushButton;

// "Select the Patient Id....": the Open command's list of patients and backup patients.
// In start-up mode Cancel is hidden and ignored and Create is offered.
class CSelectPatientDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 207;
    static constexpr int kIdList = 1074;
    static constexpr int kIdListBackup = 1081;
    static constexpr int kIdCreate = 1089;
    static constexpr int kIconResource = 212;
    static constexpr int kIdFromWorklist = 1090;

    // With `pick`, "From worklist..." is offered; a patient chosen there is the selection.
    CSelectPatientDlg(PatientStore& store, SettingsStore& settings, QWidget* parent = nullptr,
                      WorklistPick pick = {});

    // The caller's current patient ID (or a backup patient ID) before the run; on OK the
    // chosen patient ID, or "Backup\" + the chosen backup folder.
    void SetSelection(const QString& id) { m_selection = id; }
    const QString& Selection() const { return m_selection; }
    void SetStartupMode(bool startup) { m_cancelAllowed = !startup; }
    void SetShowCreate(bool show) { m_showCreate = show; }
    bool IsBackupMode() const { return m_backupMode; }

    // Fills the dialog before it is shown; exec() runs it first.
    void OnInitDialog() override;

    // "List Backup" clicked: switches between the patient list and the backup list.
    void OnListBackup();
    // Create: asks for a new ID, creates the patient, adds and selects it.
    void OnCreate();
    void OnFromWorklist();
    // Select: does nothing while no entry is selected.
    void accept() override;
    // Cancel and Escape end the dialog only when cancel is allowed.
    void reject() override;

private:
    void FillPatientList();
    void ShowBackupList();

    PatientStore& m_store;
    SettingsStore& m_settings;
    QListWidget* m_list;
    QCheckBox* m_listBackup;
    QPushButton* m_cancel;
    QPushButton* m_create;
    WorklistPick m_pick;
    QString m_selection;
    bool m_backupMode = false;
    bool m_cancelAllowed = true;
    bool m_showCreate = false;
};
