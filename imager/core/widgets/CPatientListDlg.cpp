/*
 * Builds the dialog that rebuilds the patient ID list. The Directories list is filled from the
 * store's patient folders, "<<" copies the selected folder name into Patient Ids, and "X" removes
 * an entry. Done writes every Patient Ids entry to the store in list order and returns the
 * selected one.
 */
#include "imager/core/widgets/CPatientListDlg.h"

#include "imager/core/PatientStore.h"
#include "imager/core/widgets/ListBoxSearch.h"
#include "widgets/DialogUnits.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CPatientListDlg::CPatientListDlg(PatientStore& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
    setWindowTitle("Select the Patient Ids...");
    // The title-only flags leave out the close button, and reject() does nothing, so Done is the
    // way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlu::SetClientSize(this, 303, 210);
    dlu::Place(new QGroupBox("Patient Ids", this), 7, 7, 125, 175);
    m_patientIds = dlu::Place(new QListWidget(this), kIdPatientIds, 14, 18, 111, 158);
    auto* add = dlu::Place(new QPushButton("<<", this), kIdAdd, 139, 72, 25, 14);
    auto* remove = dlu::Place(new QPushButton("X", this), kIdRemove, 139, 96, 25, 14);
    dlu::Place(new QGroupBox("Directories", this), 171, 7, 125, 175);
    m_directories = dlu::Place(new QListWidget(this), kIdDirectories, 178, 18, 111, 158);
    dlu::Place(new QLabel("Orvan - Rivuze 3.0", this), 7, 192, 70, 8);
    dlu::AddOkButton(this, "Done", 246, 189, 50, 14);
    remove->setToolTip("Remove a Patient Id from the list.");
    add->setToolTip("Add a Patient Id from the Directories List.");
    connect(add, &QPushButton::clicked, this, &CPatientListDlg::OnAddPatientId);
    connect(remove, &QPushButton::clicked, this, &CPatientListDlg::OnRemovePatientId);

    // The Directories list box keeps its entries sorted; the store lists them in that order.
    m_directories->addItems(m_store.ListPatientFolders());
    // With no folders the row is -1, nothing is selected, and "<<" then does nothing.
    SelectRow(*m_directories, m_directories->count() > 0 ? 0 : -1);
}

void CPatientListDlg::OnAddPatientId() {
    const QListWidgetItem* folder = SelectedItem(*m_directories);
    // The duplicate test is by prefix: with "Smith1" already listed, the folder "Smith" is refused
    // because "Smith1" begins with it.
    if (!folder || FindEntryBeginningWith(*m_patientIds, folder->text()) >= 0)
        return;
    m_patientIds->addItem(folder->text());
    // The new entry becomes the selection, so Done returns it unless another is picked.
    SelectRow(*m_patientIds, m_patientIds->count() - 1);
}

void CPatientListDlg::OnRemovePatientId() {
    const QListWidgetItem* chosen = SelectedItem(*m_patientIds);
    if (!chosen)
        return;
    delete m_patientIds->takeItem(m_patientIds->row(chosen));
    // After a removal the first remaining row is selected, or none when the list is now empty.
    SelectRow(*m_patientIds, m_patientIds->count() > 0 ? 0 : -1);
}

void CPatientListDlg::accept() {
    const QListWidgetItem* chosen = SelectedItem(*m_patientIds);
    // Without a selected Patient Ids entry, Done leaves the dialog open and nothing is written.
    if (!chosen)
        return;
    m_resultId = chosen->text();
    // Every row is collected in display order, not only the selected one.
    QStringList ids;
    for (int row = 0; row < m_patientIds->count(); ++row)
        ids << m_patientIds->item(row)->text();
    // "Guest" is written last unless the user placed it in the list.
    m_store.RewritePatientList(ids);
    QDialog::accept();
}
