/*
 * Builds the new-patient dialog and decides how it ends: Create accepts only a non-empty typed ID,
 * while the optional worklist button accepts with the ID returned by the pick callback and marks
 * that patient as made already.
 */
#include "imager/core/widgets/CNewPatientDlg.h"

#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CNewPatientDlg::CNewPatientDlg(QWidget* parent, WorklistPick pick)
    : QDialog(parent), m_pick(std::move(pick)) {
    setWindowTitle("New Patient ID");
    // Without a pick the dialog is shorter, since the worklist button row is left out.
    dlu::SetClientSize(this, 225, m_pick ? 80 : 62);
    dlu::Place(new QLabel("Enter the Patient's Id : ", this), 7, 12, 80, 8);
    m_edit = dlu::Place(new QLineEdit(this), kIdEdit, 88, 10, 130, 14);
    dlu::AddOkButton(this, "Create", 56, 38, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 120, 38, 50, 14);
    if (!m_pick)
        return;
    auto* fromWorklist =
        dlu::Place(new QPushButton("From worklist...", this), kIdFromWorklist, 56, 58, 114, 14);
    fromWorklist->setAutoDefault(false);
    connect(fromWorklist, &QPushButton::clicked, this, &CNewPatientDlg::OnFromWorklist);
}

void CNewPatientDlg::OnFromWorklist() {
    const std::optional<QString> id = m_pick(this);
    if (!id)
        return;
    m_resultId = *id;
    // Only the worklist path sets this; Create leaves it false.
    m_made = true;
    // The base accept is called directly because the override would replace the worklist ID with
    // the edit's text.
    QDialog::accept();
}

void CNewPatientDlg::accept() {
    m_resultId = m_edit->text();
    if (m_resultId.isEmpty())
        return;
    QDialog::accept();
}
