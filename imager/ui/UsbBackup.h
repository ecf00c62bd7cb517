#pragma once

#include "platform/DriveScanner.h"
#include "platform/MessageBoxes.h"
#include "platform/Worker.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class PatientStore;

// One entry of a drive list: the text shown and the drive's root folder; the root is
// empty for the "No drives found" entry.
struct DriveListItem {
    QString text;
    QString root;

    bool operator==(const DriveListItem&) const = default;
};

// What the USB dialog shows: its status line and its strip of ticked thumbnails.
class UsbBackupView {
public:
    virtual ~UsbBackupView() = default;
    virtual void SetStatus(const QString& text) = 0;
    virtual void AddThumbnail(const QString& path) = 0;
    virtual int ThumbnailCount() const = 0;
    virtual bool IsChecked(int index) const = 0;
    // The file name shown under the thumbnail and the full path of its file.
    virtual QString ThumbnailCaption(int index) const = 0;
    virtual QString ThumbnailPath(int index) const = 0;
    virtual void RemoveThumbnail(int index) = 0;
    virtual void ScrollToEnd() = 0;
    // A run of copies is under way, `done` of its `total` files finished; shown, with its
    // Abort, until EndProgress.
    virtual void ShowProgress(int done, int total) = 0;
    virtual void EndProgress() = 0;
};

// Copies the images of the controller's storage drive into a patient folder and
// prepares a drive as that storage. The drive is only ever read, except for the
// marker file written by PrepareStorageDevice. Copies run one file at a time on the
// worker, each waiting for the disk there, so the dialog answers meanwhile; a file counts
// as copied only once it is whole at its place.
class UsbBackup {
public:
    static constexpr const char* kNoDrivesFound = "No drives found";
    static constexpr const char* kMarkerFileName = "ps.txt";

    UsbBackup(UsbBackupView& view, platform::MessageBoxes& boxes, const PatientStore& store,
              platform::Worker& worker);
    ~UsbBackup();

    // "LABEL (root)" per readable removable drive, or the single "No drives found".
    static QList<DriveListItem> DriveList(const platform::DriveScanner& scanner);
    // The drive list, with the outcome in the status line.
    QList<DriveListItem> ScanRemovableDrives(const platform::DriveScanner& scanner);

    // Adds a thumbnail for every device image file in the drive's root folder, read
    // into a temporary copy. Files that vanish or cannot be read in full are skipped.
    // Ignored while a run is under way.
    void ImportDriveImages(const QString& driveRoot);

    // Copies the ticked thumbnails into the destination patient's folder (the image
    // root itself for an empty ID), deletes their temporary copies and offers to take
    // them off the list. Ignored while a run is under way.
    void StartTransfer(const QString& destinationId);

    // Ends the run once the file being copied is whole at its place or gone.
    void Abort();
    bool IsBusy() const { return m_run.has_value(); }

    // Writes the marker file that makes the controller take the drive as its storage.
    static bool PrepareStorageDevice(const QString& driveRoot, const QString& driveText,
                                     platform::MessageBoxes& boxes);

private:
    // One file of a run: from where to where (for a transfer, the patient's folder) and
    // the name it is shown by.
    struct Piece {
        QString source;
        QString target;
        QString caption;
    };
    struct Run {
        bool import = true;
        QList<Piece> pieces;
        QString destinationId;
        int next = 0;
        int made = 0;
        bool aborted = false;
    };

    void StartRun(Run run);
    void CopyNext();
    void Copied(const Piece& piece, bool ok);
    void FinishRun();
    QString NewImportFolder() const;
    void DeleteTemporaryCopy(const QString& path);

    UsbBackupView& m_view;
    platform::MessageBoxes& m_boxes;
    const PatientStore& m_store;
    platform::Worker& m_worker;
    std::optional<Run> m_run;
    // Files this object made; the only files it ever deletes.
    QSet<QString> m_temporaryCopies;
};
