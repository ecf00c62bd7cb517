#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// "Enter Suffix!!!": recreates a missing suffix counter file from the highest image number
// the user finds in the patient's folder.
class CEnterSuffixDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 208;
    static constexpr int kIdEdit = 1075;

    CEnterSuffixDlg(QString patientFolder, QString patientId, QWidget* parent = nullptr);

    // The counter a typed text stands for: digits only, at most nine of them.
    static std::optional<int> ParseSuffix(const QString& text);

    // The number entered; valid after OK.
    int Suffix() const { return m_suffix; }

    // OK: stays open while the edit is empty; otherwise writes the counter file.
    void accept() override;

private:
    QString m_folder;
    QString m_patientId;
    QLineEdit* m_edit;
    int m_suffix = 0;
};
