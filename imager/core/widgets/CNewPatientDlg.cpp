#include "imager/core/widgets/CNewPatientDlg.h"

#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CNewPatientDlg::CNewPatientDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("New Patient ID");
    dlu::SetClientSize(this, 225, 62);
    dlu::Place(new QLabel("Enter the Patient's Id : ", this), 7, 12, 80, 8);
    m_edit = dlu::Place(new QLineEdit(this), kIdEdit, 88, 10, 130, 14);
    dlu::AddOkButton(this, "Create", 56, 38, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 120, 38, 50, 14);
}

void CNewPatientDlg::accept() {
    m_resultId = m_edit->text();
    if (m_resultId.isEmpty())
        return;
    QDialog::accept();
}
