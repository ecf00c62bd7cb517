#pragma once

#include "imager/core/StartupHost.h"
#include "imager/core/StatusLine.h"
#include "imager/core/widgets/DicomCommands.h"
#include "imager/core/widgets/MainWindowPorts.h"
#include "imager/device/DeviceLinkHost.h"
#include "imager/ui/widgets/CImageView.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "imager/ui/widgets/CWaitPopup.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>

class CImagerApp;
class CIndicatorLamp;
class CThumbNailControl;
class DeviceLink;
class DeviceSocket;
class ImageTransfers;
class MainWindowDialogs;
class PatientStore;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class SettingsStore;

// The one window of the program: patients, thumbnails, the image view and the hub of the
// controller link. Its life is one modal run; start-up (Startup) prepares the test image,
// checks the image root and lets the user choose the patient.
class CImagerDlg : public QDialog,
                   public platform::MessageTarget,
                   public StartupHost,
                   public DeviceLinkHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;

    // Controls and commands.
    static constexpr int kIdNew = 32781;
    static constexpr int kIdOpen = 32774;
    static constexpr int kIdUsb = 1099;
    static constexpr int kIdLamp = 1092;
    static constexpr int kIdAdd = 1096;
    static constexpr int kIdSettings = 1086;
    static constexpr int kIdAbout = 32775;
    static constexpr int kIdClose = 32773;
    static constexpr int kIdPrevious = 1111;
    static constexpr int kIdNext = 1110;
    static constexpr int kIdStrip = 1002;
    static constexpr int kIdView = 1003;
    static constexpr int kIdStatus = 1004;
    static constexpr int kIdProgress = 1034;
    static constexpr int kIdSecondStatus = 1049;
    static constexpr int kIdSave = 32772;
    static constexpr int kIdSetDir = 32771;
    static constexpr int kIdClearImage = 32778;
    static constexpr int kIdToPcSettings = 32783;
    static constexpr int kIdSetSpeed = 32786;
    static constexpr int kIdDelete = 32789;
    // The context menu's DICOM entries: export and send of the shown image, the patient's
    // images or the ticked ones, and the settings (also Ctrl+D).
    static constexpr int kIdExportShown = 32800;
    static constexpr int kIdSendShown = 32801;
    static constexpr int kIdDicomSettings = 32802;
    static constexpr int kIdExportPatient = 32803;
    static constexpr int kIdSendPatient = 32804;
    static constexpr int kIdExportTicked = 32805;
    static constexpr int kIdSendTicked = 32806;

    static constexpr int kProgressMax = 3456;
    static constexpr int kThumbsAnimation = 221;
    static constexpr int kConnectingAnimation = 222;
    static constexpr int kTransferAnimation = 158;

    using SocketFactory = MainWindowPorts::SocketFactory;
    using Ports = MainWindowPorts;
    // `app` has been started; the window runs its start-up folder check.
    CImagerDlg(Ports ports, CImagerApp& app, QWidget* parent = nullptr);
    ~CImagerDlg() override;

    // Start-up: controls, test image, folder check, then either the closing notice or the
    // window shown and the start-up Open.
    void Startup();
    // Startup and the run until the window is closed; the run's exit code. The start-up
    // Open comes once the window has been drawn.
    int RunModal();

    // Every command, by id, as the buttons and the context menu send them.
    void OnCommand(int id);

    // Operations used by the device link and the commands.
    void SetStatus(const QString& text) override;
    void EnableItem(int id, bool on) override;
    void ClearImage();
    bool LoadFolderThumbnails(const QString& folder);

    // A thumbnail was clicked (or pressed by the program).
    void OnThumbnailClicked(CThumbnailButton* cell);
    // The image view's context menu for a right click at `globalPos`; none outside the
    // view. An empty view offers the DICOM entries alone.
    std::unique_ptr<QMenu> MakeContextMenu(const QPoint& globalPos);

    // State for the exit and for tests.
    bool StartupOk() const { return m_startupOk; }
    const QString& ImageRoot() const { return m_imageRoot; }
    QString CurrentPatientId() const override { return m_patientId; }
    QString CurrentPatientFolder() const override { return m_patientFolder; }
    QStringList& UploadList() override { return m_uploadList; }
    int ToPcMode() const override { return m_toPcMode; }
    CThumbnailButton* SelectedThumbnail() const { return m_selected; }
    const QString& StatusText() const { return m_status.Text(); }
    DeviceLink& Link() { return *m_link; }
    ImageTransfers& Transfers() { return *m_transfers; }
    CImageView& View() { return *m_view; }
    CThumbNailControl& Strip() { return *m_strip; }
    const CWaitPopup& ProgressPopup() const { return m_popup; }

    // platform::MessageTarget: the selected image (2024) and the closing notice (2049).
    void OnTimer(int timerId) override;
    void OnMessage(int message, qintptr wparam) override;

    // StartupHost
    void ShowPatientTitle(const QString& id) override;
    std::optional<QString> RebuildPatientList(const QString& imageRoot) override;

    // DeviceLinkHost
    void SetStatusLine(const QString& text) override;
    void SetSecondStatus(const QString& text) override;
    void ShowProgressBar(bool show) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int pos) override;
    void StepProgress() override;
    bool OpenProgressWindow(const QString& title, Animation animation) override;
    bool IsProgressWindowOpen() const override;
    void SetProgressLine(int line, const QString& text) override;
    void ShowProgressWindow() override;
    void RefreshProgressWindow() override;
    void CloseProgressWindow() override;
    void SetLamp(bool on) override;
    QString StoredIpAddress() const override;
    int DownloadSpeed() const override;
    std::optional<QString> RunConnectDialog() override;
    std::optional<DeviceLinkHost::DownloadChoice> RunDownloadDialog(int modelNumber) override;
    std::optional<int> RunUploadListDialog(int modelNumber) override;
    std::optional<int> ReadSuffixCounter(const QString& folder) override;
    QString ShownFile() const override;
    void LoadPictureFile(const QString& path) override;
    QByteArray LoadDeviceRaster(const QString& path) override;
    void AddThumbnail(const QString& path) override;
    void ScrollToEndAndNotify() override;
    void ClearThumbnailHighlight() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Keys move through the images while the strip or the view has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    // The start-up Open has been answered and the chosen patient is shown.
    void StartupDone();

private:
    // Start-up up to the window shown; false when the closing notice is shown instead.
    bool ShowStartupWindow();
    // The start-up Open and the link's settings that follow it.
    void OpenStartupPatient();

    void CreateControls();
    QPushButton* AddButton(int id, const QString& text, int x, int y, int w, int h,
                           bool shown = true);
    void SetToolTips();
    void PrepareTestImage();
    void SetCurrentPatient(const QString& id);
    void ShowClosingNotice();
    void ShowSelectedImage();
    // Keeps one fill message on its way while the strip has cells without pictures.
    void ContinueFilling();
    // The strip dropped a cell it could not fill; a selected one hands the selection on
    // to the cell now in its place, else the one before it.
    void OnThumbnailDropped(CThumbnailButton* cell, int index);

    void OnNewPatient();
    void OnSelectPatient();
    // Shows `id`'s images, the strip filled from its folder.
    void OpenPatient(const QString& id);
    void OnSaveImage();
    void OnSetDirectory();
    void OnDeleteImage();
    void OnAddToUploadList();
    void OnNeighbour(int step);
    std::optional<int> SelectedIndex() const;
    // Clicks the cell at `index`, if any, as a person would.
    void ClickCell(std::optional<int> index);
    void OnSetSpeed();
    void OnToPcSettings();
    // The patient, the shown image and the ticked ones, for the DICOM commands.
    DicomSubject CurrentDicomSubject() const;
    void AddDicomEntries(QMenu& menu);

    Ports m_ports;
    CImagerApp& m_app;
    std::map<int, std::function<void()>> m_commands;
    std::map<int, QWidget*> m_controls;

    CThumbNailControl* m_strip = nullptr;
    CImageView* m_view = nullptr;
    CIndicatorLamp* m_lamp = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_secondStatus = nullptr;
    QProgressBar* m_progress = nullptr;

    StatusLine m_status;
    CWaitPopup m_popup;
    std::unique_ptr<DeviceSocket> m_socket;
    std::unique_ptr<DeviceLink> m_link;
    // Download and upload; attached to the link, so made after it and gone before it.
    std::unique_ptr<ImageTransfers> m_transfers;
    std::unique_ptr<PatientStore> m_store;
    std::unique_ptr<DicomCommands> m_dicom;
    // The test image, written and converted beside the making of the window.
    std::future<CImageView::Prepared> m_testImage;

    QString m_imageRoot;
    QString m_patientId;
    QString m_patientFolder;
    QStringList m_uploadList;
    int m_toPcMode = 0;
    QPointer<CThumbnailButton> m_selected;
    QString m_selectedPath;
    bool m_startupOk = false;
    bool m_startupOpen = false;
    bool m_fillPosted = false;
};
