/*
 * The imager's main window: a thumbnail strip, an image view, a row of buttons and a status line.
 * Every button, menu entry and command key goes through OnCommand, which looks the id up in the
 * command table built by the constructor. The window also serves the device link and the transfers
 * as their host, forwarding progress, lamp, dialog and thumbnail calls to its own widgets and to
 * the popup. Startup or RunModal first shows the window and settles the image root, the patient
 * and the store, and only then opens the patient chooser. Thumbnails are added as pending entries
 * and then filled by one FillNext per posted message, so the window keeps answering input.
 */
#include "imager/core/widgets/CImagerDlg.h"

#include "imager/core/CommandIds.h"
#include "imager/core/FileCopy.h"
#include "imager/core/ImagerApp.h"
#include "imager/core/MainWindowRules.h"
#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/MainWindowDialogs.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/DeviceSocket.h"
#include "imager/device/ImageTransfers.h"
#include "imager/inspect/widgets/InspectLauncher.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CImageView.h"
#include "imager/ui/widgets/CIndicatorLamp.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "widgets/AfterFirstPaint.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>

namespace {

// Put on the status line once a patient's image list has been read.
constexpr const char* kLoadingIdleText = "X-Ray Controller...Version 3.0....";
// Thumbnail cell size, given to the strip in ShowStartupWindow.
constexpr int kCellWidth = 192;
constexpr int kCellHeight = 144;
// Reaches the DICOM settings while no image, and so no context menu, is shown.
constexpr QKeyCombination kDicomSettingsKey(Qt::ControlModifier, Qt::Key_D);

// The wait cursor for the length of a scope.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so nested WaitCursor scopes restore correctly, one pop
    // for each push.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Not copyable, so each set is matched by exactly one restore.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Tip texts by control id; a control without one shows no tip.
const std::map<int, const char*>& ToolTips() {
    // Keys are control ids, matched against m_controls in SetToolTips. An id with no entry there
    // gets no tip and raises no error.
    static const std::map<int, const char*> tips{
        {1014, "Abort the current operation.."},
        {1086, "Settings for Orvan : Downlaod speed and Ip Address"},
        {1088, "Send the image in Image view to Orvan."},
        {1092, "Connection Indicator."},
        {1096, "Add selected image to the Upload List"},
        {1099, "Backup from USB"},
        {1110, "Next Image"},
        {1111, "Previous Message"},
        {32771, "Set the directory"},
        {32772, "Save a document"},
        {32773, "Exit from the application"},
        {32774, "Open a document"},
        {32775, "Title, Version etc of the application..."},
        {32776, "Download images from Orvan"},
        {32777, "Upload images to Orvan"},
        {32778, "Clear the image from the Image area"},
        {32779, "Connect to the Orvan"},
        {32780, "Disconnect from the Orvan"},
        {32781, "Enter a new Patient's ID"},
        {32783, "To PC Settings"},
    };
    return tips;
}

// Written afresh from the embedded pattern at every start, converted as any picture shown
// is (from the bytes just written, unless a file there could not be replaced) and scaled
// for the view, which starts at the raster's size; touches no widget, so it may run off
// the UI thread.
CImageView::Prepared PrepareTestImageFile() {
    const QString path = bitmap::TestImagePath();
    QFile::remove(path);
    // Receives the bytes the writer produced. Prepare is given them directly, so the picture does
    // not depend on reading the file back.
    QByteArray written;
    // The picture comes from the bytes made, whether or not the file could be written.
    static_cast<void>(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, path, &written));
    return CImageView::Prepare(path, QSize(bitmap::kRasterWidth, bitmap::kRasterHeight),
                               std::move(written));
}

} // namespace

// m_status is built before CreateControls makes the label, so its text callback checks
// m_statusLabel for null.
CImagerDlg::CImagerDlg(Ports ports, CImagerApp& app, QWidget* parent)
    : QDialog(parent), m_ports(std::move(ports)), m_app(app),
      m_status(m_ports.loop,
               [this](const QString& text) {
                   if (m_statusLabel)
                       m_statusLabel->setText(text);
               }),
      m_popup(m_ports.loop, this) {
    setWindowTitle(mainwindow::kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Ready by the time Startup shows it: the file work overlaps the making of the
    // controls and the loading of the fonts. Run in Qt's own pool, where Qt scales the
    // picture on that one thread instead of starting more of them at start-up.
    auto testImage =
        std::make_shared<std::packaged_task<CImageView::Prepared()>>(PrepareTestImageFile);
    m_testImage = testImage->get_future();
    QThreadPool::globalInstance()->start([testImage] { (*testImage)(); });
    dlu::SetClientSize(this, 681, 431);
    // Tool tips look controls up in m_controls, so they can only be set once every control exists.
    CreateControls();
    SetToolTips();

    // Order matters: the link keeps a reference to the socket, and the transfers keep one to the
    // link.
    m_socket = m_ports.socketFactory();
    m_link = std::make_unique<DeviceLink>(m_ports.loop, *m_socket, m_ports.boxes, *this);
    m_transfers = std::make_unique<ImageTransfers>(*m_link, m_ports.loop, m_ports.boxes, *this);
    m_status.SetTransferQuery([this] { return m_link->TransferInProgress(); });
    // Registers the window with the loop for timers and posted messages. The destructor removes it
    // again.
    m_ports.loop.AddTarget(this);
    m_dicom = std::make_unique<DicomCommands>(m_ports, m_popup, *this);

    // Several entries use *m_store, which is only created in ShowStartupWindow, so these commands
    // assume startup has run.
    m_commands = {
        {kIdNew, [this] { OnNewPatient(); }},
        {kIdOpen, [this] { OnSelectPatient(); }},
        {kIdSave, [this] { OnSaveImage(); }},
        {kIdSetDir, [this] { OnSetDirectory(); }},
        {kIdClearImage, [this] { ClearImage(); }},
        {kIdDelete, [this] { OnDeleteImage(); }},
        {kIdAdd, [this] { OnAddToUploadList(); }},
        {kIdNext, [this] { OnNeighbour(+1); }},
        {kIdPrevious, [this] { OnNeighbour(-1); }},
        {kIdUsb, [this] { m_ports.dialogs.UsbBackup(this, *m_store, m_patientId); }},
        {kIdSettings, [this] { m_ports.dialogs.Settings(this); }},
        {kIdToPcSettings, [this] { OnToPcSettings(); }},
        {kIdSetSpeed, [this] { OnSetSpeed(); }},
        {kIdAbout, [this] { m_ports.dialogs.About(this); }},
        {kIdExportShown, [this] { m_dicom->Export(CurrentDicomSubject(), DicomScope::Shown); }},
        {kIdExportPatient, [this] { m_dicom->Export(CurrentDicomSubject(), DicomScope::Patient); }},
        {kIdExportTicked, [this] { m_dicom->Export(CurrentDicomSubject(), DicomScope::Ticked); }},
        {kIdSendShown, [this] { m_dicom->Send(CurrentDicomSubject(), DicomScope::Shown); }},
        {kIdSendPatient, [this] { m_dicom->Send(CurrentDicomSubject(), DicomScope::Patient); }},
        {kIdSendTicked, [this] { m_dicom->Send(CurrentDicomSubject(), DicomScope::Ticked); }},
        {kIdDicomSettings, [this] { m_dicom->Settings(); }},
        {kIdClose, [this] { done(0); }},
        {ids::kConnect, [this] { m_link->Connect(); }},
        {ids::kDisconnect, [this] { m_link->Disconnect(); }},
        {ids::kAbort, [this] { m_link->Abort(); }},
        {ids::kDownload, [this] { m_transfers->Download(); }},
        {ids::kUpload, [this] { m_transfers->Upload(); }},
        {ids::kToOrvan, [this] { m_transfers->ToOrvan(); }},
    };
}

CImagerDlg::~CImagerDlg() {
    // A window closed before it was shown does not leave the test image being written.
    if (m_testImage.valid())
        m_testImage.wait();
    // Stops a pending closing notice from firing on a window that is being destroyed.
    m_ports.loop.KillTimer(ids::kClosingNoticeTimer);
    m_ports.loop.RemoveTarget(this);
    // The link talks to the strip, the view and the popup; it goes first.
    m_transfers.reset();
    m_link.reset();
}

// Registers the button in m_controls so EnableItem and the tool tips can find it. Its click is
// sent to OnCommand with its id.
QPushButton* CImagerDlg::AddButton(int id, const QString& text, int x, int y, int w, int h,
                                   bool shown) {
    auto* button = dlu::Place(new QPushButton(text, this), id, x, y, w, h);
    // Enter must never press a button of this window.
    button->setAutoDefault(false);
    // Hidden buttons still exist, so their ids can be enabled, disabled and given tips.
    button->setVisible(shown);
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    m_controls[id] = button;
    return button;
}

void CImagerDlg::CreateControls() {
    AddButton(kIdNew, "&New", 22, 392, 50, 14);
    AddButton(kIdOpen, "Open", 85, 392, 50, 14);
    AddButton(kIdUsb, "USB", 168, 392, 50, 14);
    m_lamp = dlu::Place(new CIndicatorLamp(this), kIdLamp, 242, 393, 14, 10);
    m_controls[kIdLamp] = m_lamp;
    AddButton(ids::kConnect, "Connect", 266, 392, 40, 14);
    AddButton(ids::kDisconnect, "Disconnect", 312, 392, 40, 14);
    AddButton(ids::kDownload, "Download", 358, 392, 40, 14);
    AddButton(ids::kToOrvan, "TO Orvan", 404, 392, 34, 14);
    AddButton(ids::kUpload, "Upload", 444, 392, 31, 14);
    AddButton(kIdAdd, "Add", 481, 392, 31, 14);
    AddButton(kIdSettings, "&Settings", 535, 392, 40, 14);
    AddButton(kIdAbout, "&About...", 580, 392, 40, 14);
    AddButton(kIdClose, "Close", 625, 392, 40, 14);
    AddButton(kIdPrevious, "< Previous Image", 10, 353, 60, 14);
    AddButton(kIdNext, "Next Image >", 88, 353, 60, 14);

    m_strip = dlu::Place(new CThumbNailControl(this), kIdStrip, 5, 12, 146, 337);
    m_strip->setAccessibleName("Thumbnails");
    m_controls[kIdStrip] = m_strip;
    connect(m_strip, &CThumbNailControl::ThumbnailLeftClicked, this,
            &CImagerDlg::OnThumbnailClicked);
    // A right click only ends hover tracking and repaints the cell. The context menu comes from
    // contextMenuEvent, and only over the view.
    connect(m_strip, &CThumbNailControl::ThumbnailRightClicked, this, [](CThumbnailButton* cell) {
        cell->EndHoverTracking();
        cell->update();
    });
    connect(m_strip, &CThumbNailControl::ThumbnailDropped, this, &CImagerDlg::OnThumbnailDropped);
    m_view = dlu::Place(new CImageView(m_ports.boxes, this), kIdView, 158, 12, 511, 356);
    m_controls[kIdView] = m_view;
    m_view->setFocusPolicy(Qt::ClickFocus);
    // Both are filtered so that eventFilter can take the image keys before the strip or the view
    // sees them.
    m_strip->installEventFilter(this);
    m_view->installEventFilter(this);
    // The launcher is parented to this window. The patient id is read through a lambda, so it is
    // always the current id and not the one at construction.
    new InspectLauncher(
        *m_strip, *m_view, [this] { return m_patientId; }, QtInspectPorts(), this);

    // The status label and the progress bar share one rectangle. ShowProgressBar shows one of them
    // and hides the other.
    m_statusLabel = dlu::Place(new QLabel(this), kIdStatus, 0, 418, 681, 11);
    m_statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_controls[kIdStatus] = m_statusLabel;
    m_progress = dlu::Place(new QProgressBar(this), kIdProgress, 0, 418, 681, 11);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_controls[kIdProgress] = m_progress;
    m_secondStatus = dlu::Place(new QLabel(this), kIdSecondStatus, 35, 374, 13, 10);
    m_secondStatus->hide();
    m_controls[kIdSecondStatus] = m_secondStatus;

    // These stacked hidden buttons give their ids real controls for the command table, the tips
    // and EnableItem.
    AddButton(ids::kAbort, "Abort Uploading", 0, 399, 16, 14, false);
    AddButton(kIdSave, "Save", 0, 399, 16, 14, false);
    AddButton(kIdSetDir, "SetDir", 0, 399, 16, 14, false);
    AddButton(kIdClearImage, "ClearImage", 0, 399, 16, 14, false);
    AddButton(kIdToPcSettings, "Upload", 0, 399, 16, 14, false);
    // The version label may run past its template width: nothing lies to its right.
    auto* version = dlu::Place(new QLabel("Orvan - Rivuze 4.0", this), 5, 373, 50, 8);
    // The label is only ever widened to its size hint, never narrowed.
    version->resize(std::max(version->width(), version->sizeHint().width()), version->height());
}

void CImagerDlg::SetToolTips() {
    for (const auto& [id, tip] : ToolTips())
        if (auto it = m_controls.find(id); it != m_controls.end())
            it->second->setToolTip(tip);
}

// Opens the patient right away, unlike RunModal, which waits for the first paint.
void CImagerDlg::Startup() {
    if (ShowStartupWindow())
        OpenStartupPatient();
}

// Returns false when the startup folders fail. The window is still shown, and a 150 timer leads to
// ShowClosingNotice, which ends the dialog.
bool CImagerDlg::ShowStartupWindow() {
    m_view->resize(bitmap::kRasterWidth, bitmap::kRasterHeight);
    m_selected = nullptr;
    m_strip->SetCellSize(kCellWidth, kCellHeight);
    // Save and ClearImage wait for an image; the device commands stay off until the link enables
    // them.
    for (int id : {kIdSave, kIdClearImage, ids::kDisconnect, ids::kDownload, ids::kUpload,
                   ids::kAbort, ids::kToOrvan})
        EnableItem(id, false);
    SetProgressRange(0, kProgressMax);
    ShowProgressBar(false);
    PrepareTestImage();

    // This address from the app is later replaced in OpenStartupPatient by the one in the
    // settings.
    m_link->SetDeviceAddress(m_app.IpAddress());
    m_toPcMode = 0;

    // Reads "CurPatId" and settles the image root and the current patient.
    const StartupFolders folders = m_app.CheckStartupFolders(*this);
    m_startupOk = folders.ok;
    m_imageRoot = folders.imageRoot;
    m_patientId = folders.currentPatientId;
    // The store for every patient command is created here, on each call.
    m_store = std::make_unique<PatientStore>(m_imageRoot, m_ports.boxes);

    if (!m_startupOk) {
        show();
        m_ports.loop.SetTimer(ids::kClosingNoticeTimer, 150);
        return false;
    }
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    show();
    return true;
}

void CImagerDlg::OpenStartupPatient() {
    // Set only for the startup chooser, so SelectPatient can treat that one call differently.
    m_startupOpen = true;
    OnSelectPatient();
    m_startupOpen = false;
    // Recomputed even if the chooser was cancelled, so the folder matches the id read at startup.
    m_patientFolder = m_store->PatientFolder(m_patientId);
    m_link->SetDeviceAddress(StoredIpAddress());
    m_link->Log().SetImageRoot(m_imageRoot);
    // The device log starts each run with its files deleted and logging switched off.
    m_link->Log().DeleteFiles();
    m_link->Log().SetOn(false);
    m_strip->setFocus();
    emit StartupDone();
}

int CImagerDlg::RunModal() {
    // Run as the program's one window but not application modal: the progress window is
    // a window of its own, and modality would block its Abort button.
    QEventLoop run;
    // finished ends the local loop, so done(0) from Close, the close box or the closing notice
    // returns from RunModal.
    connect(this, &QDialog::finished, &run, &QEventLoop::quit);
    // The start-up Open comes up over the window once the window has been drawn, so the
    // window is not kept from the screen while the chooser is made.
    if (ShowStartupWindow())
        CallAfterFirstPaint(this, [this] { OpenStartupPatient(); });
    // The loop runs only while the window is visible, so a window that is already closed does not
    // leave the loop waiting with no way out.
    if (isVisible())
        run.exec();
    return 0;
}

void CImagerDlg::PrepareTestImage() {
    ShowProgressBar(false);
    m_status.PutText("Processing test image");
    // Made when the window was; a later start makes it afresh.
    m_view->TakeDeviceRaster(m_testImage.valid() ? m_testImage.get() : PrepareTestImageFile());
    SetStatus(QString());
}

// Unknown ids do nothing.
void CImagerDlg::OnCommand(int id) {
    if (auto it = m_commands.find(id); it != m_commands.end())
        it->second();
}

void CImagerDlg::SetStatus(const QString& text) {
    m_status.SetStatus(text);
}

void CImagerDlg::SetStatusLine(const QString& text) {
    m_status.PutText(text);
}

void CImagerDlg::SetSecondStatus(const QString& text) {
    m_secondStatus->setText(text);
}

void CImagerDlg::EnableItem(int id, bool on) {
    if (auto it = m_controls.find(id); it != m_controls.end())
        it->second->setEnabled(on);
}

void CImagerDlg::ClearImage() {
    m_view->ClearPicture();
    EnableItem(kIdSave, false);
    EnableItem(kIdClearImage, false);
}

// Returns false only for an empty folder, after closing the popup again. The shown image is
// cleared in every case.
bool CImagerDlg::LoadFolderThumbnails(const QString& folder) {
    ClearImage();
    // The popup is pumped only if it actually opened.
    if (m_popup.Open(this, {"Loading Thumbs...",
                            kThumbsAnimation,
                            false,
                            {"Please Wait...", "Loading....", "This may take a few minutes."}}))
        m_popup.Pump();
    QStringList images;
    {
        WaitCursor wait;
        if (folder.isEmpty()) {
            m_popup.Close();
            return false;
        }
        m_strip->RemoveAllThumbnails();
        // The last cell, selected after the pass, is then the newest image.
        images = PatientStore::ImageFiles(folder);
        m_popup.SetLine(2, "Finished Loading Thumbs.");
        m_status.PutText(kLoadingIdleText);
    }
    // A short pause so the finished line stays up before the popup closes.
    m_ports.loop.Sleep(15);
    m_popup.Close();
    {
        // Made once the window is enabled again: enabling it visits every cell. Only what
        // the strip shows is converted now; the rest follows between the user's input,
        // so a patient of any size opens at once.
        WaitCursor wait;
        m_strip->AddPendingThumbnails(images);
        m_strip->ScrollToEnd();
        m_strip->FillVisible();
    }
    // All cells were replaced, so no pointer to an old cell is kept while the strip notifies.
    m_selected = nullptr;
    m_strip->ScrollToEndAndNotify();
    m_strip->update();
    ContinueFilling();
    return true;
}

// m_fillPosted keeps at most one fill message queued. OnMessage clears it, fills one step and
// posts again until nothing is pending.
void CImagerDlg::ContinueFilling() {
    if (m_fillPosted || m_strip->PendingCount() == 0)
        return;
    m_fillPosted = true;
    m_ports.loop.PostMessage(ids::WM_ON_FILL_THUMBNAILS, 0);
}

// The picture is loaded through a posted message, after the click has returned. A file that has
// gone missing brings a box and a full reload of the folder.
void CImagerDlg::OnThumbnailClicked(CThumbnailButton* cell) {
    if (!cell)
        return;
    if (m_selected && m_selected != cell)
        m_selected->SetSelected(false);
    m_selected = cell;
    cell->SetSelected(true);
    cell->EndHoverTracking();
    m_strip->ScrollIntoView(cell->Index());
    SetStatus(cell->Caption());
    m_selectedPath = cell->Path();
    if (QFileInfo(m_selectedPath).isFile()) {
        m_ports.loop.PostMessage(ids::WM_ON_SHOW_SELECTED_IMAGE, ids::kShowSelectedImageParam);
        return;
    }
    m_ports.boxes.Show("Cannot find the specified file.\nPress OK to refresh the thumnail list...",
                       "X-Ray Controller...", platform::MsgIcon::Information,
                       platform::MsgButtons::Ok);
    LoadFolderThumbnails(m_patientFolder);
}

// The selection never stays on a dropped cell: Next and Previous count from it.
void CImagerDlg::OnThumbnailDropped(CThumbnailButton* cell, int index) {
    // Only the selected cell matters. For example, dropping index 3 of four cells finds no cell at
    // 3 afterwards, so the cell at 2 is selected.
    if (cell != m_selected)
        return;
    m_selected = nullptr;
    CThumbnailButton* neighbour = m_strip->GetThumbnail(index);
    if (!neighbour)
        neighbour = m_strip->GetThumbnail(index - 1);
    if (neighbour)
        OnThumbnailClicked(neighbour);
    else
        SetStatus(QString());
}

void CImagerDlg::ShowSelectedImage() {
    WaitCursor wait;
    m_view->LoadPictureFile(m_selectedPath);
    EnableItem(kIdSave, true);
    EnableItem(kIdClearImage, true);
}

void CImagerDlg::OnTimer(int timerId) {
    if (timerId != ids::kClosingNoticeTimer)
        return;
    m_ports.loop.KillTimer(ids::kClosingNoticeTimer);
    ShowClosingNotice();
}

void CImagerDlg::ShowClosingNotice() {
    m_ports.boxes.Show("The program is being closed...", "Error...", platform::MsgIcon::Information,
                       platform::MsgButtons::Ok);
    done(0);
}

// The two checks are independent. A show message needs the matching parameter, and any other
// parameter is ignored.
void CImagerDlg::OnMessage(int message, qintptr wparam) {
    if (message == ids::WM_ON_SHOW_SELECTED_IMAGE && wparam == ids::kShowSelectedImageParam)
        ShowSelectedImage();
    if (message == ids::WM_ON_FILL_THUMBNAILS) {
        // Cleared before FillNext, so ContinueFilling can post the next step.
        m_fillPosted = false;
        m_strip->FillNext();
        ContinueFilling();
    }
}

void CImagerDlg::SetCurrentPatient(const QString& id) {
    m_patientId = id;
    ShowPatientTitle(id);
    // CurPatId is saved so the next start reopens this patient.
    m_ports.settings.WriteText(SettingsStore::kCurPatId, id);
    m_patientFolder = m_store->PatientFolder(id);
}

void CImagerDlg::ShowPatientTitle(const QString& id) {
    setWindowTitle(mainwindow::PatientTitle(id));
}

std::optional<QString> CImagerDlg::RebuildPatientList(const QString& imageRoot) {
    // Uses its own store on the given root rather than m_store, so it works for a root other than
    // the current one.
    PatientStore store(imageRoot, m_ports.boxes);
    return m_ports.dialogs.RebuildPatientList(this, store);
}

void CImagerDlg::OnNewPatient() {
    const std::optional<MainWindowDialogs::NewPatient> chosen =
        m_ports.dialogs.NewPatientId(this, *m_store);
    // A patient the dialog reports as made is opened with its thumbnails. Otherwise the store
    // creates it, and the window switches to an empty strip.
    if (chosen && chosen->made) {
        OpenPatient(chosen->id);
        return;
    }
    if (!chosen || !m_store->CreatePatient(chosen->id))
        return;
    SetCurrentPatient(chosen->id);
    m_strip->RemoveAllThumbnails();
    m_strip->ScrollToEndAndNotify();
    ClearImage();
    m_ports.loop.Sleep(5);
}

void CImagerDlg::OnSelectPatient() {
    const std::optional<QString> id =
        m_ports.dialogs.SelectPatient(this, *m_store, m_patientId, m_startupOpen);
    if (id)
        OpenPatient(*id);
}

void CImagerDlg::OpenPatient(const QString& id) {
    SetCurrentPatient(id);
    m_strip->RemoveAllThumbnails();
    LoadFolderThumbnails(m_patientFolder);
}

void CImagerDlg::OnSaveImage() {
    const QString source = m_view->FileName();
    const std::optional<QString> target = m_ports.dialogs.SaveImagePath(this);
    if (!target || source.isEmpty())
        return;
    // The file onto itself: nothing to copy.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(*target).canonicalFilePath())
        return;
    // The file there, if any, is kept as it was.
    if (!CopyFileReplacing(source, *target))
        SetStatus("Cannot save " + *target);
}

void CImagerDlg::OnSetDirectory() {
    const std::optional<QString> folder = m_ports.dialogs.PickFolder(this, m_patientFolder);
    if (!folder)
        return;
    m_patientFolder = *folder;
    LoadFolderThumbnails(m_patientFolder);
}

void CImagerDlg::OnDeleteImage() {
    const QString file = m_view->FileName();
    if (file.isEmpty())
        return;
    if (m_ports.boxes.Show(mainwindow::DeleteQuestion(file), "Confirm File Delete",
                           platform::MsgIcon::Question,
                           platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return;
    QStringList cellPaths;
    for (int i = 0; i < m_strip->GetThumbnailCount(); ++i)
        cellPaths << m_strip->GetThumbnail(i)->Path();
    // DeletableCell decides whether the file may be deleted and which cell it has. Without an
    // index, the file is left alone.
    const std::optional<int> index = mainwindow::DeletableCell(file, m_patientFolder, cellPaths);
    if (!index) {
        SetStatus(mainwindow::kNotDeletableText);
        return;
    }
    // A file that could not be deleted keeps its cell and the selection.
    if (!QFile::remove(file) && QFileInfo::exists(file)) {
        SetStatus("Cannot delete " + mainwindow::FileNameOf(file));
        return;
    }
    // The last cell is selected next; the removed one may have been the selected one.
    ClearThumbnailHighlight();
    if (*index == 0)
        ClearImage();
    m_strip->RemoveThumbnail(*index);
}

void CImagerDlg::OnAddToUploadList() {
    // A file added twice is listed twice.
    if (!m_view->FileName().isEmpty())
        m_uploadList << m_view->FileName();
}

void CImagerDlg::OnNeighbour(int step) {
    // ClickCell ignores a missing index, and a cell the strip does not have, so Next and Previous
    // stop at the ends.
    ClickCell(mainwindow::NeighbourIndex(SelectedIndex(), m_strip->GetThumbnailCount(), step));
}

std::optional<int> CImagerDlg::SelectedIndex() const {
    return m_selected ? std::optional<int>(m_selected->Index()) : std::nullopt;
}

void CImagerDlg::ClickCell(std::optional<int> index) {
    if (!index)
        return;
    if (CThumbnailButton* cell = m_strip->GetThumbnail(*index))
        cell->Click();
}

void CImagerDlg::OnSetSpeed() {
    // The dialog writes "DownloadSpeed" on OK and each speed command reads it afresh.
    m_ports.dialogs.SetSpeed(this);
}

void CImagerDlg::OnToPcSettings() {
    if (const std::optional<int> mode = m_ports.dialogs.ToPcSettings(this))
        m_toPcMode = *mode;
}

std::unique_ptr<QMenu> CImagerDlg::MakeContextMenu(const QPoint& globalPos) {
    const QString file = m_view->FileName();
    // Compared in global coordinates: the menu appears only over the view, and nothing else in the
    // window opens one.
    const QRect viewRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    if (!viewRect.contains(globalPos))
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // Add and Delete appear only while an image file is shown. The DICOM entries are always added.
    if (!file.isEmpty()) {
        menu->addSeparator();
        QAction* add = menu->addAction(mainwindow::AddMenuText(file));
        add->setObjectName(dlu::ObjectName(kIdAdd));
        connect(add, &QAction::triggered, this, [this] { OnCommand(kIdAdd); });
        QAction* remove = menu->addAction(mainwindow::DeleteMenuText(file));
        remove->setObjectName(dlu::ObjectName(kIdDelete));
        connect(remove, &QAction::triggered, this, [this] { OnCommand(kIdDelete); });
        menu->addSeparator();
    }
    AddDicomEntries(*menu);
    return menu;
}

// "Export to DICOM" and "Send to PACS" name what they take in a submenu each; the settings
// are there for an empty patient too, so that a new installation can be set up.
void CImagerDlg::AddDicomEntries(QMenu& menu) {
    const QList<DicomCommands::ScopeEntry> scopes = DicomCommands::Scopes(CurrentDicomSubject());
    const auto addCommand = [this](QMenu& to, int id, const QString& text) {
        QAction* action = to.addAction(text);
        action->setObjectName(dlu::ObjectName(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    struct Command {
        const char* text;
        int shown, patient, ticked;
    };
    for (const Command& command :
         {Command{"Export to DICOM", kIdExportShown, kIdExportPatient, kIdExportTicked},
          Command{"Send to PACS", kIdSendShown, kIdSendPatient, kIdSendTicked}}) {
        QMenu* sub = menu.addMenu(command.text);
        // With no scopes for the current subject, both submenus are still listed but disabled.
        sub->menuAction()->setEnabled(!scopes.isEmpty());
        for (const DicomCommands::ScopeEntry& entry : scopes) {
            // Any scope other than Shown or Patient maps to the ticked command.
            const int id = entry.scope == DicomScope::Shown     ? command.shown
                           : entry.scope == DicomScope::Patient ? command.patient
                                                                : command.ticked;
            addCommand(*sub, id, entry.text);
        }
    }
    // The shortcut only displays Ctrl+D in the menu, which exists only while it is open.
    // keyPressEvent handles the key itself.
    addCommand(menu, kIdDicomSettings, "DICOM Settings...")
        ->setShortcut(QKeySequence(kDicomSettingsKey));
}

DicomSubject CImagerDlg::CurrentDicomSubject() const {
    // Ticked files are gathered from the checked cells in strip order, from first to last.
    DicomSubject subject{m_patientId, m_patientFolder, m_view->FileName(), {}};
    for (int i = 0; i < m_strip->GetThumbnailCount(); ++i)
        if (m_strip->IsChecked(i))
            subject.tickedFiles << m_strip->GetThumbnailInfo(i).path;
    return subject;
}

void CImagerDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (std::unique_ptr<QMenu> menu = MakeContextMenu(event->globalPos()))
        menu->exec(event->globalPos());
}

void CImagerDlg::keyPressEvent(QKeyEvent* event) {
    // The log mode key is checked before Ctrl+D and before the Enter and Escape handling.
    if (IsLogModeKey(event->key(), event->modifiers())) {
        m_link->ToggleLogMode();
        return;
    }
    if (QKeySequence(event->keyCombination()) == QKeySequence(kDicomSettingsKey)) {
        OnCommand(kIdDicomSettings);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Never OK or Cancel: the window ends only through Close and the close box.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool CImagerDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the strip or the view are taken. Everything else goes to the normal
    // handling.
    if (event->type() != QEvent::KeyPress || (watched != m_strip && watched != m_view))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Taken even at either end: the strip would scroll on the page keys instead.
    if ((key->modifiers() & ~Qt::KeypadModifier) || !mainwindow::IsImageKey(key->key()))
        return QDialog::eventFilter(watched, event);
    ClickCell(mainwindow::KeyedIndex(key->key(), SelectedIndex(), m_strip->GetThumbnailCount()));
    return true;
}

// DeviceLinkHost

void CImagerDlg::ShowProgressBar(bool show) {
    // Hiding resets the bar to its minimum, so the next transfer starts empty, and brings the
    // status label back.
    if (!show)
        m_progress->setValue(m_progress->minimum());
    m_progress->setVisible(show);
    m_statusLabel->setVisible(!show);
}

void CImagerDlg::SetProgressRange(int low, int high) {
    m_progress->setRange(low, high);
}

void CImagerDlg::SetProgressPos(int pos) {
    m_progress->setValue(pos);
}

void CImagerDlg::StepProgress() {
    m_progress->setValue(m_progress->value() + 1);
}

bool CImagerDlg::OpenProgressWindow(const QString& title, Animation animation) {
    return m_popup.Open(
        this, title, animation == Animation::Connecting ? kConnectingAnimation : kTransferAnimation,
        true);
}

bool CImagerDlg::IsProgressWindowOpen() const {
    return m_popup.IsOpen();
}

void CImagerDlg::SetProgressLine(int line, const QString& text) {
    m_popup.SetLine(line, text);
}

void CImagerDlg::ShowProgressWindow() {
    m_popup.Show();
}

void CImagerDlg::RefreshProgressWindow() {
    m_popup.Refresh();
}

void CImagerDlg::CloseProgressWindow() {
    m_popup.Close();
}

void CImagerDlg::SetLamp(bool on) {
    if (on)
        m_lamp->SwitchOn();
    else
        m_lamp->SwitchOff();
}

QString CImagerDlg::StoredIpAddress() const {
    return m_ports.settings.ReadText(SettingsStore::kIpAddress);
}

int CImagerDlg::DownloadSpeed() const {
    return m_ports.settings.DownloadSpeed();
}

std::optional<QString> CImagerDlg::RunConnectDialog() {
    // The address chosen is also stored in the app, and is returned to the link.
    std::optional<QString> address = m_ports.dialogs.ConnectAddress(this, m_link->DeviceAddress());
    if (address)
        m_app.SetIpAddress(*address);
    return address;
}

std::optional<DeviceLinkHost::DownloadChoice> CImagerDlg::RunDownloadDialog(int modelNumber) {
    const auto choice = m_ports.dialogs.Download(this, modelNumber, m_patientFolder, m_patientId);
    if (!choice)
        return std::nullopt;
    // Copies the dialog's first, last and folder into the host's own choice type.
    return DeviceLinkHost::DownloadChoice{choice->first, choice->last, choice->folder};
}

std::optional<int> CImagerDlg::RunUploadListDialog(int modelNumber) {
    return m_ports.dialogs.UploadList(this, m_uploadList, modelNumber);
}

// The stored counter wins. Without one, the user is asked for the suffix, and a cancel brings the
// alert and no counter, which stops the download.
std::optional<int> CImagerDlg::ReadSuffixCounter(const QString& folder) {
    if (const std::optional<int> counter = PatientStore::ReadSuffixCounter(folder, m_patientId))
        return counter;
    if (const std::optional<int> entered = m_ports.dialogs.EnterSuffix(this, folder, m_patientId))
        return entered;
    m_ports.boxes.Show("Download can't be performed!!!", "Alert", platform::MsgIcon::Information,
                       platform::MsgButtons::Ok);
    return std::nullopt;
}

QString CImagerDlg::ShownFile() const {
    return m_view->FileName();
}

void CImagerDlg::LoadPictureFile(const QString& path) {
    m_view->LoadPictureFile(path);
}

QByteArray CImagerDlg::LoadDeviceRaster(const QString& path) {
    // An empty array means the raster could not be loaded.
    return m_view->LoadDeviceRaster(path) ? m_view->DeviceRaster() : QByteArray();
}

void CImagerDlg::AddThumbnail(const QString& path) {
    m_strip->AddThumbnail(path);
}

void CImagerDlg::ScrollToEndAndNotify() {
    m_strip->ScrollToEndAndNotify();
}

void CImagerDlg::ClearThumbnailHighlight() {
    // Safe to call with nothing selected: it only drops the pointer.
    if (m_selected)
        m_selected->SetSelected(false);
    m_selected = nullptr;
}
