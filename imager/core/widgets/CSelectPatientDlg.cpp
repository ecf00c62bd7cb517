/*
 * Runs the patient choice. OnInitDialog makes sure the Guest folder exists and runs the rebuild
 * dialog when the store asks for it. It then shows either the validated patient list or the backup
 * patients, depending on whether the incoming selection starts with the backup prefix. List Backup
 * toggles between the two lists and Create adds a new patient through CNewPatientDlg. Select
 * returns the chosen entry, prefixed in backup mode, and Cancel is honoured only outside start-up
 * mode.
 */
#include "imager/core/widgets/CSelectPatientDlg.h"

#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CNewPatientDlg.h"
#include "imager/core/widgets/CPatientListDlg.h"
#include "imager/core/widgets/ListBoxSearch.h"
#include "resources/Resources.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

// The prefix is used to test and strip incoming selections and to build backup results.
const QString kBackupPrefix = QString::fromLatin1(PatientStore::kBackupPrefix);

} // namespace

CSelectPatientDlg::CSelectPatientDlg(PatientStore& store, SettingsStore& settings, QWidget* parent,
                                     WorklistPick pick)
    : TemplateDialog(parent), m_store(store), m_settings(settings), m_pick(std::move(pick)) {
    setWindowTitle("Select the Patient Id....");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlu::SetClientSize(this, 227, 150);
    m_list = dlu::Place(new QListWidget(this), kIdList, 0, 0, 161, 150);
    auto* icon = dlu::Place(new QLabel(this), 184, 10, 21, 20);
    icon->setObjectName(QStringLiteral("icon_%1").arg(kIconResource));
    icon->setPixmap(resources::IconResource(kIconResource).pixmap(32, 32));
    m_listBackup = dlu::Place(new QCheckBox("List Backup", this), kIdListBackup, 168, 42, 55, 10);
    dlu::AddOkButton(this, "Select", 170, 66, 50, 14);
    m_cancel = dlu::AddCancelButton(this, "Cancel", 170, 86, 50, 14);
    m_create = dlu::Place(new QPushButton("Create", this), kIdCreate, 170, 106, 50, 14);
    // Create stays hidden until OnInitDialog decides whether to show it.
    m_create->hide();
    connect(m_create, &QPushButton::clicked, this, &CSelectPatientDlg::OnCreate);
    connect(m_listBackup, &QCheckBox::clicked, this, &CSelectPatientDlg::OnListBackup);
    if (!m_pick)
        return;
    auto* fromWorklist =
        dlu::Place(new QPushButton("From worklist...", this), kIdFromWorklist, 166, 126, 58, 14);
    // Not auto-default, so this button does not become the default button when it takes the focus.
    fromWorklist->setAutoDefault(false);
    connect(fromWorklist, &QPushButton::clicked, this, &CSelectPatientDlg::OnFromWorklist);
}

void CSelectPatientDlg::OnFromWorklist() {
    const std::optional<QString> id = m_pick(this);
    if (!id)
        return;
    m_selection = *id;
    // A worklist pick is a plain patient ID, so backup mode is cleared and no prefix is added.
    m_backupMode = false;
    // The base accept is called directly because the override would replace the selection with the
    // list's selected row.
    QDialog::accept();
}

void CSelectPatientDlg::OnInitDialog() {
    // The Guest folder is made before any list is read; if it exists already the call fails and
    // nothing changes.
    QDir(m_store.ImageRoot()).mkdir(PatientStore::kGuest);
    if (m_store.PatientListNeedsRebuild()) {
        CPatientListDlg rebuild(m_store, this);
        // An accepted rebuild's choice becomes the selection, the title and the stored current
        // patient ID.
        if (rebuild.exec() == QDialog::Accepted) {
            m_selection = rebuild.PatientId();
            setWindowTitle("Orvan - Rivuze   -  Patient ID : " + m_selection);
            m_settings.WriteText(SettingsStore::kCurPatId, m_selection);
        }
    }
    if (!m_cancelAllowed)
        m_cancel->hide();
    // Backup mode is reset first so that the click below toggles it on.
    m_backupMode = false;
    // For example, "Backup\Smith" starts with the prefix; click() emits clicked and runs
    // OnListBackup, which turns backup mode on and shows the backup list with "Smith" selected.
    if (!m_selection.startsWith(kBackupPrefix)) {
        FillPatientList();
        // Create is shown in start-up mode, when cancel is not allowed, or when the caller asked
        // for it.
        m_create->setVisible(!m_cancelAllowed || m_showCreate);
        return;
    }
    m_listBackup->click();
}

void CSelectPatientDlg::FillPatientList() {
    m_list->clear();
    m_list->addItems(m_store.ReadValidatedPatientList());
    // The first entry that begins with the current selection is selected.
    SelectRow(*m_list, FindEntryBeginningWith(*m_list, m_selection));
}

void CSelectPatientDlg::ShowBackupList() {
    m_list->clear();
    m_list->addItems(m_store.ListBackupPatients());
    // The first row is the default; a non-empty selection then picks the matching entry with the
    // prefix stripped.
    SelectRow(*m_list, m_list->count() > 0 ? 0 : -1);
    if (!m_selection.isEmpty())
        SelectRow(*m_list, FindEntryBeginningWith(*m_list, m_selection.mid(kBackupPrefix.size())));
}

void CSelectPatientDlg::OnListBackup() {
    m_backupMode = !m_backupMode;
    // Create is disabled while the backup list is shown, and OnCreate also returns early then.
    m_create->setEnabled(!m_backupMode);
    if (m_backupMode)
        ShowBackupList();
    else
        FillPatientList();
}

void CSelectPatientDlg::OnCreate() {
    if (m_backupMode)
        return;
    CNewPatientDlg newPatient(this);
    if (newPatient.exec() != QDialog::Accepted)
        return;
    const QString id = newPatient.PatientId();
    // If the store refuses the ID, nothing is added and the dialog stays as it was.
    if (!m_store.CreatePatient(id))
        return;
    m_list->addItem(id);
    SelectRow(*m_list, m_list->count() - 1);
}

void CSelectPatientDlg::accept() {
    const QListWidgetItem* chosen = SelectedItem(*m_list);
    if (!chosen)
        return;
    // In backup mode a chosen "Smith" is returned as "Backup\Smith".
    m_selection = m_backupMode ? kBackupPrefix + chosen->text() : chosen->text();
    QDialog::accept();
}

void CSelectPatientDlg::reject() {
    // In start-up mode Cancel and Escape are ignored, so the dialog stays open until Select.
    if (m_cancelAllowed)
        QDialog::reject();
}
