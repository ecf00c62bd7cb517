#pragma once

#include <QDialog>

class QLineEdit;

// "New Patient ID": asks for the ID of a new patient. The text is taken as typed; the
// caller's folder creation decides whether it is acceptable.
class CNewPatientDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 206;
    static constexpr int kIdEdit = 1072;

    explicit CNewPatientDlg(QWidget* parent = nullptr);

    // The ID handed to the caller on OK; never empty then.
    const QString& PatientId() const { return m_resultId; }

    // Create: stays open while the edit is empty.
    void accept() override;

private:
    QLineEdit* m_edit;
    QString m_resultId;
};
