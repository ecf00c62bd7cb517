#pragma once

#include "imager/device/DeviceLinkHost.h"

#include <QStringList>
#include <map>

// The main window as the device link sees it: records what the link shows and answers
// with values the test sets.
class RecordingLinkHost : public DeviceLinkHost {
public:
    void SetStatus(const QString& text) override;
    void SetStatusLine(const QString& text) override;
    void SetSecondStatus(const QString& text) override { secondStatus = text; }
    void EnableItem(int id, bool on) override { enabled[id] = on; }
    // An id never passed to EnableItem counts as disabled.
    bool IsEnabled(int id) const;

    void ShowProgressBar(bool show) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int pos) override { progressPos = pos; }
    void StepProgress() override { ++progressPos; }

    bool OpenProgressWindow(const QString& title, Animation animation) override;
    bool IsProgressWindowOpen() const override { return popupOpen; }
    void SetProgressLine(int line, const QString& text) override;
    void ShowProgressWindow() override { popupShown = true; }
    void RefreshProgressWindow() override {}
    void CloseProgressWindow() override;

    void SetLamp(bool on) override { lamp = on; }

    QString StoredIpAddress() const override { return storedIp; }
    int DownloadSpeed() const override { return downloadSpeed; }
    int ToPcMode() const override { return toPcMode; }
    QString CurrentPatientId() const override { return patientId; }
    QString CurrentPatientFolder() const override { return patientFolder; }

    std::optional<QString> RunConnectDialog() override;
    // The int argument is ignored and the same downloadChoice comes back on each call.
    std::optional<DownloadChoice> RunDownloadDialog(int) override { return downloadChoice; }
    std::optional<int> RunUploadListDialog(int) override { return uploadStart; }
    // Returns the field itself, so the link's changes to the list are visible to the test.
    QStringList& UploadList() override { return uploadList; }
    std::optional<int> ReadSuffixCounter(const QString&) override { return suffixCounter; }

    QString ShownFile() const override { return shownFile; }
    void LoadPictureFile(const QString& path) override { shownFile = path; }
    // The same raster comes back for any path.
    QByteArray LoadDeviceRaster(const QString&) override { return raster; }
    void AddThumbnail(const QString& path) override { thumbnails.append(path); }
    void ScrollToEndAndNotify() override { ++scrolls; }
    void ClearThumbnailHighlight() override { ++highlightClears; }

    // What the link showed.
    QString status;            // the status line now
    QStringList statusHistory; // every text put into the status line, in order
    QStringList timedStatuses; // the texts that went through SetStatus
    QString secondStatus;
    std::map<int, bool> enabled;
    bool progressBarShown = false;
    // ShowProgressBar(false) resets progressPos to 0; the range is kept.
    int progressLow = 0, progressHigh = 0, progressPos = 0;
    bool popupOpen = false;
    bool popupShown = false;
    int popupOpens = 0;
    QString popupTitle;
    // Meaningful only after a successful OpenProgressWindow.
    Animation popupAnimation = Animation::Connecting;
    // Indexed by SetProgressLine's line argument, 1 to 3; index 0 is not written by the link.
    QString popupLines[4];
    bool lamp = false;
    int connectDialogRuns = 0;
    QStringList thumbnails;
    int scrolls = 0;
    int highlightClears = 0;

    // What the window answers.
    bool popupCanOpen = true;
    QString storedIp = "127.0.0.1";
    int downloadSpeed = 1;
    int toPcMode = 0;
    QString patientId = "Guest";
    QString patientFolder;
    // Empty by default, unlike suffixCounter, which starts engaged with 0.
    std::optional<QString> connectDialogAnswer;
    std::optional<DownloadChoice> downloadChoice;
    std::optional<int> uploadStart;
    QStringList uploadList;
    // An engaged 0, so ReadSuffixCounter finds a counter unless the test resets it to
    // std::nullopt.
    std::optional<int> suffixCounter = 0;
    QString shownFile;
    QByteArray raster;
};
