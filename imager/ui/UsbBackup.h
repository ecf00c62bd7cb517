#pragma once

#include "platform/DriveScanner.h"
#include "platform/MessageBoxes.h"

#include <QList>
#include <QSet>
#include <QString>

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
};

// Copies the images of the controller's storage drive into a patient folder and
// prepares a drive as that storage. The drive is only ever read, except for the
// marker file written by PrepareStorageDevice.
class UsbBackup {
public:
    static constexpr const char* kNoDrivesFound = "No drives found";
    static constexpr const char* kMarkerFileName = "ps.txt";

    UsbBackup(UsbBackupView& view, platform::MessageBoxes& boxes, const PatientStore& store);

    // "LABEL (root)" per readable removable drive, or the single "No drives found".
    static QList<DriveListItem> DriveList(const platform::DriveScanner& scanner);
    // The drive list, with the outcome in the status line.
    QList<DriveListItem> ScanRemovableDrives(const platform::DriveScanner& scanner);

    // Adds a thumbnail for every device image file in the drive's root folder, read
    // into a temporary copy. Files that vanish or cannot be read in full are skipped.
    // Returns the number of copies made.
    int ImportDriveImages(const QString& driveRoot);

    // Copies the ticked thumbnails into the destination patient's folder (the image
    // root itself for an empty ID), deletes their temporary copies and offers to take
    // them off the list. Returns the number of files copied.
    int StartTransfer(const QString& destinationId);

    // Writes the marker file that makes the controller take the drive as its storage.
    static bool PrepareStorageDevice(const QString& driveRoot, const QString& driveText,
                                     platform::MessageBoxes& boxes);

private:
    QString NewImportFolder() const;
    void DeleteTemporaryCopy(const QString& path);

    UsbBackupView& m_view;
    platform::MessageBoxes& m_boxes;
    const PatientStore& m_store;
    // Files this object made; the only files it ever deletes.
    QSet<QString> m_temporaryCopies;
};
