#pragma once

#include "imager/ui/UsbBackup.h"
#include "imager/ui/widgets/CWaitPopup.h"
#include "platform/MessageLoop.h"
#include "widgets/TemplateDialog.h"

#include <functional>
#include <optional>

class CThumbNailControl;
class PatientStore;
class QComboBox;
class QLabel;

// "USB": shows the images on the controller's storage drive as ticked thumbnails and
// copies the ticked ones into a patient folder. While files are copied a progress window
// with Abort stands over it.
class CUsbBackupDialog : public TemplateDialog,
                         public UsbBackupView,
                         public platform::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 223;
    static constexpr int kIdStartTransfer = 1099;
    static constexpr int kIdStrip = 1100;
    static constexpr int kIdChange = 1101;
    static constexpr int kIdDrives = 1103;
    static constexpr int kIdSelectAll = 1104;
    static constexpr int kIdDeselectAll = 1105;
    static constexpr int kIdDestination = 1106;
    static constexpr int kIdStatus = 1004;
    // Loads the first drive's images once the dialog is up.
    static constexpr int kLoadTimerId = 1;
    static constexpr int kLoadDelayMs = 300;

    // Asks for another destination patient, starting at the current one: the patient
    // selection with Create offered. None when the user cancels.
    using PatientChooser =
        std::function<std::optional<QString>(QWidget* owner, const QString& current)>;

    struct Services {
        const platform::DriveScanner& drives;
        platform::MessageBoxes& boxes;
        platform::MessageLoop& loop;
        platform::Worker& worker;
        const PatientStore& store;
        PatientChooser choosePatient;
    };

    CUsbBackupDialog(const QString& destination, Services services, QWidget* parent = nullptr);
    ~CUsbBackupDialog() override;

    // Lists the drives and starts the delayed load of the first; exec() runs it first.
    void OnInitDialog() override;

    // Fills a drive list and selects its first entry; true when a drive was found.
    static bool ShowDriveList(QComboBox* combo, const QList<DriveListItem>& items);

    const QString& Destination() const { return m_destination; }
    CThumbNailControl* Strip() const { return m_strip; }

    void OnDriveChosen();
    void OnChange();
    void OnStartTransfer();
    // Close and Esc while files are copied abort the copying instead.
    void reject() override;
    CWaitPopup& Progress() { return m_progress; }

    // UsbBackupView
    void SetStatus(const QString& text) override;
    void AddThumbnail(const QString& path) override;
    int ThumbnailCount() const override;
    bool IsChecked(int index) const override;
    QString ThumbnailCaption(int index) const override;
    QString ThumbnailPath(int index) const override;
    void RemoveThumbnail(int index) override;
    void ScrollToEnd() override;
    void ShowProgress(int done, int total) override;
    void EndProgress() override;

    // MessageTarget
    void OnTimer(int timerId) override;
    void OnMessage(int message, qintptr) override;

private:
    Services m_services;
    CWaitPopup m_progress;
    UsbBackup m_backup;
    QString m_destination;
    QComboBox* m_driveList;
    CThumbNailControl* m_strip;
    QLabel* m_destinationText;
    QLabel* m_status;
    bool m_loadPending = false;
};
