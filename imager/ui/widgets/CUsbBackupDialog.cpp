/*
 * Lists removable drives, shows a chosen drive's images as tickable thumbnails and hands the
 * copying to a UsbBackup object, which calls back through the UsbBackupView overrides. exec() runs
 * OnInitDialog, which scans the drives and arms a one-shot timer; OnTimer then loads the first
 * drive through OnDriveChosen. During a transfer, ShowProgress opens a CWaitPopup whose Abort
 * posts WM_ON_USB_ABORT through the same message loop back to OnMessage.
 */
#include "imager/ui/widgets/CUsbBackupDialog.h"

#include "imager/ui/widgets/CThumbNailControl.h"
#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kCellWidth = 128;
constexpr int kCellHeight = 96;
constexpr int kCopyAnimation = 158;

} // namespace

// m_progress and m_backup are built from m_services, so m_services must stay declared before them
// in the header. m_backup takes this dialog as its view.
CUsbBackupDialog::CUsbBackupDialog(const QString& destination, Services services, QWidget* parent)
    : TemplateDialog(parent), m_services(std::move(services)), m_progress(m_services.loop, this),
      m_backup(*this, m_services.boxes, m_services.store, m_services.worker),
      m_destination(destination) {
    setWindowTitle("USB");
    dlu::SetClientSize(this, 400, 282);
    dlu::Place(new QLabel("Select USB Drive :", this), 7, 9, 72, 8);
    m_driveList = dlu::Place(new QComboBox(this), kIdDrives, 80, 6, 180, 14);
    m_strip = dlu::Place(new CThumbNailControl(this), kIdStrip, 7, 24, 386, 198);
    dlu::Place(new QLabel("Destination Patient ID :", this), 7, 230, 96, 8);
    m_destinationText = dlu::Place(new QLabel(this), kIdDestination, 104, 230, 114, 8);
    auto* change = dlu::Place(new QPushButton("Change", this), kIdChange, 222, 227, 50, 14);
    auto* selectAll = dlu::Place(new QPushButton("Select All", this), kIdSelectAll, 7, 246, 60, 14);
    auto* deselectAll =
        dlu::Place(new QPushButton("Deselect All", this), kIdDeselectAll, 71, 246, 60, 14);
    auto* transfer =
        dlu::Place(new QPushButton("Start Transfer", this), kIdStartTransfer, 275, 246, 60, 14);
    dlu::AddCancelButton(this, "Close", 339, 246, 54, 14);
    m_status = dlu::Place(new QLabel(this), kIdStatus, 7, 268, 386, 10);
    connect(m_driveList, &QComboBox::activated, this, &CUsbBackupDialog::OnDriveChosen);
    connect(change, &QPushButton::clicked, this, &CUsbBackupDialog::OnChange);
    connect(selectAll, &QPushButton::clicked, this, [this] { m_strip->SetAllChecks(true); });
    connect(deselectAll, &QPushButton::clicked, this, [this] { m_strip->SetAllChecks(false); });
    connect(transfer, &QPushButton::clicked, this, &CUsbBackupDialog::OnStartTransfer);
    m_services.loop.AddTarget(this);
}

CUsbBackupDialog::~CUsbBackupDialog() {
    // The timer is killed here only if it has not fired yet, since OnTimer kills it itself.
    if (m_loadPending)
        m_services.loop.KillTimer(kLoadTimerId);
    m_services.loop.RemoveTarget(this);
}

void CUsbBackupDialog::OnInitDialog() {
    m_strip->SetCellSize(kCellWidth, kCellHeight);
    m_strip->SetCheckMode(true);
    m_strip->SetNotifyMode(false);
    SetStatus("Please wait, Searching USB Drives...");
    // The scan runs before the dialog is shown. The result of ShowDriveList is not used here,
    // because OnDriveChosen skips an empty root itself.
    ShowDriveList(m_driveList, m_backup.ScanRemovableDrives(m_services.drives));
    m_destinationText->setText(m_destination);
    m_loadPending = true;
    // Loading waits kLoadDelayMs (300 ms) so the dialog can appear first, and the flag lets
    // OnTimer act only once.
    m_services.loop.SetTimer(kLoadTimerId, kLoadDelayMs);
}

bool CUsbBackupDialog::ShowDriveList(QComboBox* combo, const QList<DriveListItem>& items) {
    combo->clear();
    for (const DriveListItem& item : items)
        combo->addItem(item.text, item.root);
    combo->setCurrentIndex(0);
    // Returns false for an empty list or when the first entry's root is empty; OnDriveChosen also
    // treats that case as nothing to load.
    return !items.isEmpty() && !items.first().root.isEmpty();
}

void CUsbBackupDialog::OnTimer(int timerId) {
    // Other timer ids and any firing after the first are ignored, which makes the repeating timer
    // one-shot.
    if (timerId != kLoadTimerId || !m_loadPending)
        return;
    m_loadPending = false;
    m_services.loop.KillTimer(kLoadTimerId);
    OnDriveChosen();
}

void CUsbBackupDialog::OnDriveChosen() {
    // Each combo entry holds its drive root as item data, set in ShowDriveList.
    const QString root = m_driveList->currentData().toString();
    if (!root.isEmpty())
        m_backup.ImportDriveImages(root);
}

void CUsbBackupDialog::OnChange() {
    if (!m_services.choosePatient)
        return;
    // nullopt means the user cancelled, so the destination and its label stay as they were.
    if (const std::optional<QString> chosen = m_services.choosePatient(this, m_destination)) {
        m_destination = *chosen;
        m_destinationText->setText(m_destination);
    }
}

void CUsbBackupDialog::OnStartTransfer() {
    m_backup.StartTransfer(m_destination);
}

void CUsbBackupDialog::reject() {
    // While a transfer runs, Close and Esc abort it and the dialog stays open; once UsbBackup is
    // no longer busy, the next Close shuts the dialog.
    if (m_backup.IsBusy())
        m_backup.Abort();
    else
        TemplateDialog::reject();
}

void CUsbBackupDialog::OnMessage(int message, qintptr) {
    // This message is posted by the progress window's Abort button, Esc or Enter, because
    // ShowProgress opens that window with it.
    if (message == ids::WM_ON_USB_ABORT)
        m_backup.Abort();
}

void CUsbBackupDialog::SetStatus(const QString& text) {
    m_status->setText(text);
    if (m_progress.IsOpen())
        m_progress.SetLine(2, text);
}

void CUsbBackupDialog::ShowProgress(int done, int total) {
    if (!m_progress.IsOpen() &&
        m_progress.Open(this, "Please Wait...", kCopyAnimation, true, ids::WM_ON_USB_ABORT)) {
        m_progress.SetLine(1, "Please Wait...");
        m_progress.SetLine(2, m_status->text());
        m_progress.Refresh();
    }
    // The count is shown one-based: done 0 of total 5 reads "1 of 5".
    m_progress.SetLine(3, QStringLiteral("%1 of %2").arg(done + 1).arg(total));
}

void CUsbBackupDialog::EndProgress() {
    m_progress.Close();
}

void CUsbBackupDialog::AddThumbnail(const QString& path) {
    m_strip->AddThumbnail(path);
}

int CUsbBackupDialog::ThumbnailCount() const {
    return m_strip->GetThumbnailCount();
}

bool CUsbBackupDialog::IsChecked(int index) const {
    return m_strip->IsChecked(index);
}

QString CUsbBackupDialog::ThumbnailCaption(int index) const {
    return m_strip->GetThumbnailInfo(index).caption;
}

QString CUsbBackupDialog::ThumbnailPath(int index) const {
    return m_strip->GetThumbnailInfo(index).path;
}

void CUsbBackupDialog::RemoveThumbnail(int index) {
    m_strip->RemoveThumbnail(index);
}

void CUsbBackupDialog::ScrollToEnd() {
    m_strip->ScrollToEndAndNotify();
    m_strip->viewport()->update();
}
