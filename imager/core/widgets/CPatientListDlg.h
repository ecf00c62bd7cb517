#pragma once

#include <QDialog>

class PatientStore;
class QListWidget;

// "Select the Patient Ids...": rebuilds the patient ID list from the patient folders when
// the list is missing or empty. It ends only through Done, with a non-empty choice.
class CPatientListDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 209;
    static constexpr int kIdPatientIds = 1077;
    static constexpr int kIdRemove = 1078;
    static constexpr int kIdDirectories = 1079;
    static constexpr int kIdAdd = 1080;

    explicit CPatientListDlg(PatientStore& store, QWidget* parent = nullptr);

    // The selected Patient Ids entry, valid after Done.
    const QString& PatientId() const { return m_resultId; }

    // "<<": moves the selected folder into the Patient Ids list unless an entry there
    // already begins with its name.
    void OnAddPatientId();
    // "X": removes the selected Patient Ids entry and selects the first.
    void OnRemovePatientId();
    // Done: rewrites the patient ID list; does nothing while the Patient Ids list is empty.
    void accept() override;
    // Cancel and Escape do not end the rebuild.
    void reject() override {}

private:
    PatientStore& m_store;
    QListWidget* m_patientIds;
    QListWidget* m_directories;
    QString m_resultId;
};
