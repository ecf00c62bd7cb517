#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;

// "From worklist...": chooses a patient from the worklist and makes the patient ready (its
// folder and the order in place); the patient's ID, none when nothing came of it.
using WorklistPick = std::function<std::optional<QString>(QWidget* owner)>;

// "New Patient ID": asks for the ID of a new patient. The text is taken as typed; the
// caller's folder creation decides whether it is acceptable.
class CNewPatientDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 206;
    static constexpr int kIdEdit = 1072;

    static constexpr int kIdFromWorklist = 1073;

    // With `pick`, "From worklist..." is offered.
    explicit CNewPatientDlg(QWidget* parent = nullptr, WorklistPick pick = {});

    // The ID handed to the caller on OK; never empty then.
    const QString& PatientId() const { return m_resultId; }
    // True when the patient came from the worklist and is made already.
    bool Made() const { return m_made; }

    // Create: stays open while the edit is empty.
    void accept() override;

private:
    void OnFromWorklist();

    QLineEdit* m_edit;
    QString m_resultId;
    WorklistPick m_pick;
    bool m_made = false;
};
