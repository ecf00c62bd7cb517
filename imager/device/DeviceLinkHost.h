#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Everything of the main window that the device link uses. CImagerDlg implements it;
// tests implement it with a recorder. Message boxes come through platform::MessageBoxes.
class DeviceLinkHost {
public:
    enum class Animation { Connecting, Transfer };
    struct DownloadChoice {
        int first = 0; // 1-based image numbers as the Download dialog returns them
        int last = 0;
        QString folder;
    };

    virtual ~DeviceLinkHost() = default;

    // Status line (1004): SetStatus restarts the 10-second reset unless a transfer is in
    // progress (DeviceLink::TransferInProgress); SetStatusLine only replaces the text.
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetStatusLine(const QString& text) = 0;
    // The small second status text (1049).
    virtual void SetSecondStatus(const QString& text) = 0;
    virtual void EnableItem(int id, bool on) = 0;

    // Progress bar (1034). Hiding it sets its position to 0 and shows the status line.
    virtual void ShowProgressBar(bool show) = 0;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void StepProgress() = 0;

    // Progress window (CWaitPopup). Open returns false when it could not be opened.
    virtual bool OpenProgressWindow(const QString& title, Animation animation) = 0;
    virtual bool IsProgressWindowOpen() const = 0;
    virtual void SetProgressLine(int line, const QString& text) = 0; // lines 1 to 3
    virtual void ShowProgressWindow() = 0;
    virtual void RefreshProgressWindow() = 0;
    virtual void CloseProgressWindow() = 0;

    // Connection indicator (1092).
    virtual void SetLamp(bool on) = 0;

    // Settings the window reads from the store or keeps for the run.
    virtual QString StoredIpAddress() const = 0; // "IPAddress", read afresh
    virtual int DownloadSpeed() const = 0;       // "DownloadSpeed", read afresh
    virtual int ToPcMode() const = 0;            // 0 image on screen, 1 all images
    virtual QString CurrentPatientId() const = 0;
    virtual QString CurrentPatientFolder() const = 0;

    // Transfer dialogs. The Connect dialog writes the address to the store on OK and
    // returns it; the Upload list dialog replaces UploadList() and returns the start
    // buffer.
    virtual std::optional<QString> RunConnectDialog() = 0;
    virtual std::optional<DownloadChoice> RunDownloadDialog(int modelNumber) = 0;
    virtual std::optional<int> RunUploadListDialog(int modelNumber) = 0;
    virtual QStringList& UploadList() = 0;
    // The patient's suffix counter; a missing counter file goes through the Enter
    // Suffix dialog, and none means the user refused it (the refusal box is shown).
    virtual std::optional<int> ReadSuffixCounter(const QString& folder) = 0;

    // Image view and thumbnail strip.
    virtual QString ShownFile() const = 0;
    virtual void LoadPictureFile(const QString& path) = 0;
    // Loads the picture into the view's 768 x 576 device raster and returns a copy
    // (empty when it could not be read).
    virtual QByteArray LoadDeviceRaster(const QString& path) = 0;
    virtual void AddThumbnail(const QString& path) = 0;
    virtual void ScrollToEndAndNotify() = 0;
    virtual void ClearThumbnailHighlight() = 0;
};
