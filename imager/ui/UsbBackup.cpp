#include "imager/ui/UsbBackup.h"

#include "imager/core/FileCopy.h"
#include "imager/core/NaturalOrder.h"
#include "imager/core/PatientStore.h"
#include "imager/ui/BitmapFiles.h"
#include "platform/FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QString kRemovableDisk = QStringLiteral("REMOVABLE DISK");
const QString kDrivesNotFound = QStringLiteral("USB drive(s) not found ...");
const QString kDrivesLoaded = QStringLiteral("USB drive(s) loaded successfully ...");
const QString kLoadingImages = QStringLiteral("Please wait...Loading images...");
const QString kFinishedLoading = QStringLiteral("Finished Loading Images.");
const QString kDone = QStringLiteral("Done.");
const QString kDeleteQuestion = QStringLiteral(
    "Finished copying all file(s).\nDo you want to delete these files from the list ?\n\n"
    "Click 'Yes' to delete.\nClick 'No' to keep them.");
const QString kDeleteCaption = QStringLiteral("Delete ?");
const QByteArray kMarkerLine = QByteArrayLiteral("ORVANBOX Internal Permanent Storage\r\n");
const QString kPrepared =
    QStringLiteral("%1 was successfully made compatible for ORVANBOX Internal Backup.");
const QString kPreparedCaption = QStringLiteral("Success");
const QString kPrepareFailed =
    QStringLiteral("Operation Failed.\nError: Cannot create on USB Disk.");
const QString kPrepareFailedCaption = QStringLiteral("Failed");

// The pixels of a device image file; false when the file cannot be opened or is
// shorter than its length promised.
bool ReadRaster(const QString& path, QByteArray& raster) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(bitmap::kPixelOffset))
        return false;
    return file.read(raster.data(), raster.size()) == raster.size();
}

} // namespace

UsbBackup::UsbBackup(UsbBackupView& view, platform::MessageBoxes& boxes, const PatientStore& store)
    : m_view(view), m_boxes(boxes), m_store(store) {}

QList<DriveListItem> UsbBackup::DriveList(const platform::DriveScanner& scanner) {
    QList<DriveListItem> items;
    for (const platform::RemovableDrive& drive : scanner.RemovableDrives()) {
        const QString name = drive.label.isEmpty() ? kRemovableDisk : drive.label;
        items.append({QStringLiteral("%1 (%2)").arg(name, drive.root), drive.root});
    }
    if (items.isEmpty())
        items.append({QString::fromLatin1(kNoDrivesFound), QString()});
    return items;
}

QList<DriveListItem> UsbBackup::ScanRemovableDrives(const platform::DriveScanner& scanner) {
    const QList<DriveListItem> items = DriveList(scanner);
    m_view.SetStatus(items.first().root.isEmpty() ? kDrivesNotFound : kDrivesLoaded);
    return items;
}

int UsbBackup::ImportDriveImages(const QString& driveRoot) {
    m_view.SetStatus(kLoadingImages);
    QString folder;
    int imported = 0;
    QByteArray raster(bitmap::kRasterBytes, '\0');
    QStringList names = platform::FileNames(driveRoot);
    SortNaturally(names);
    const QDir drive(driveRoot);
    for (const QString& name : names) {
        const QString path = drive.filePath(name);
        if (!bitmap::IsDeviceImageFile(path))
            continue;
        m_view.SetStatus(name);
        if (!ReadRaster(path, raster))
            continue;
        if (folder.isEmpty())
            folder = NewImportFolder();
        const QString copy = folder + QLatin1Char('/') + name;
        if (!folder.isEmpty() && bitmap::WriteDeviceImageFile(copy, raster)) {
            m_temporaryCopies.insert(copy);
            m_view.AddThumbnail(copy);
            ++imported;
        }
        raster.fill('\0');
    }
    m_view.SetStatus(kFinishedLoading);
    return imported;
}

// Each import gets a folder of its own in the temp folder: two drives may hold files
// of the same name, and a drive file must never land on the program's working files.
QString UsbBackup::NewImportFolder() const {
    QTemporaryDir dir(bitmap::TempPath() + QStringLiteral("orvan-usb-XXXXXX"));
    if (!dir.isValid())
        return {};
    dir.setAutoRemove(false);
    return dir.path();
}

int UsbBackup::StartTransfer(const QString& destinationId) {
    const QString folder =
        destinationId.isEmpty() ? m_store.ImageRoot() : m_store.PatientFolder(destinationId);
    int copied = 0;
    for (int i = 0; i < m_view.ThumbnailCount(); ++i) {
        const QString path = m_view.ThumbnailPath(i);
        if (!m_view.IsChecked(i) || path.isEmpty())
            continue;
        const QString caption = m_view.ThumbnailCaption(i);
        m_view.SetStatus(QStringLiteral("Copying ") + caption);
        // A drive file whose name is taken comes in under the patient's next number.
        if (PatientStore::AddImageFile(path, folder, destinationId, caption))
            ++copied;
        DeleteTemporaryCopy(path);
    }
    m_view.SetStatus(kDone);
    if (copied > 0 && m_boxes.Show(kDeleteQuestion, kDeleteCaption, platform::MsgIcon::Question,
                                   platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes) {
        for (int i = m_view.ThumbnailCount() - 1; i >= 0; --i) {
            if (m_view.IsChecked(i))
                m_view.RemoveThumbnail(i);
        }
        m_view.ScrollToEnd();
    }
    return copied;
}

void UsbBackup::DeleteTemporaryCopy(const QString& path) {
    if (!m_temporaryCopies.remove(path))
        return;
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).path()); // only once the import's folder is empty
}

bool UsbBackup::PrepareStorageDevice(const QString& driveRoot, const QString& driveText,
                                     platform::MessageBoxes& boxes) {
    QSaveFile marker(driveRoot + QLatin1Char('/') + QLatin1String(kMarkerFileName));
    const bool written = marker.open(QIODevice::WriteOnly) &&
                         marker.write(kMarkerLine) == kMarkerLine.size() && marker.commit();
    if (written)
        boxes.Show(kPrepared.arg(driveText), kPreparedCaption, platform::MsgIcon::Information,
                   platform::MsgButtons::Ok);
    else
        boxes.Show(kPrepareFailed, kPrepareFailedCaption, platform::MsgIcon::Information,
                   platform::MsgButtons::Ok);
    return written;
}
