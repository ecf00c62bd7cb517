/*
 * Copies images between removable drives and the program's store, one file per step. An import
 * copies each device image file in a drive's root into a fresh temporary folder and adds a
 * thumbnail for each copy. A transfer copies the ticked thumbnails into a patient folder through
 * PatientStore, then deletes the temporary copies this object made. StartRun stores the run in
 * m_run, and CopyNext hands each piece to the worker. The worker's completion callback records the
 * outcome, advances `next` and calls CopyNext again, until FinishRun clears m_run and reports.
 * Abort only sets a flag that CopyNext checks between pieces.
 */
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
#include <memory>

namespace {

const QString kRemovableDisk = QStringLiteral("REMOVABLE DISK");
const QString kDrivesNotFound = QStringLiteral("USB drive(s) not found ...");
const QString kDrivesLoaded = QStringLiteral("USB drive(s) loaded successfully ...");
const QString kLoadingImages = QStringLiteral("Please wait...Loading images...");
const QString kFinishedLoading = QStringLiteral("Finished Loading Images.");
const QString kDone = QStringLiteral("Done.");
const QString kLoadingAborted = QStringLiteral("Loading aborted: %1 image(s) loaded.");
const QString kCopyingAborted = QStringLiteral("Copying aborted: %1 file(s) copied.");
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
    // Both the open and the seek past the header must succeed before anything is read.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(bitmap::kPixelOffset))
        return false;
    // The read fills the buffer's preset size; a file that yields fewer bytes fails here instead
    // of leaving zeros at the end.
    return file.read(raster.data(), raster.size()) == raster.size();
}

// A whole temporary copy of a drive image, or none.
bool CopyDriveImage(const QString& source, const QString& target) {
    // The zero-filled buffer sets the length ReadRaster must read; the target is written only when
    // the whole raster came in.
    QByteArray raster(bitmap::kRasterBytes, '\0');
    return ReadRaster(source, raster) && bitmap::WriteDeviceImageFile(target, raster);
}

} // namespace

UsbBackup::UsbBackup(UsbBackupView& view, platform::MessageBoxes& boxes, const PatientStore& store,
                     platform::Worker& worker)
    : m_view(view), m_boxes(boxes), m_store(store), m_worker(worker) {}

// A piece still on the worker would end in an object that is gone.
UsbBackup::~UsbBackup() {
    // Stopping the worker first keeps its completion callbacks, which capture `this`, from running
    // after the members are gone.
    m_worker.Stop();
}

QList<DriveListItem> UsbBackup::DriveList(const platform::DriveScanner& scanner) {
    QList<DriveListItem> items;
    for (const platform::RemovableDrive& drive : scanner.RemovableDrives()) {
        // An unlabelled drive at root "E:/" is listed as "REMOVABLE DISK (E:/)".
        const QString name = drive.label.isEmpty() ? kRemovableDisk : drive.label;
        items.append({QStringLiteral("%1 (%2)").arg(name, drive.root), drive.root});
    }
    // The placeholder entry with an empty root keeps the list non-empty, which ScanRemovableDrives
    // relies on when it reads first().
    if (items.isEmpty())
        items.append({QString::fromLatin1(kNoDrivesFound), QString()});
    return items;
}

QList<DriveListItem> UsbBackup::ScanRemovableDrives(const platform::DriveScanner& scanner) {
    const QList<DriveListItem> items = DriveList(scanner);
    // An empty root on the first entry can only be the placeholder, so that alone tells whether
    // any drive was found.
    m_view.SetStatus(items.first().root.isEmpty() ? kDrivesNotFound : kDrivesLoaded);
    return items;
}

void UsbBackup::ImportDriveImages(const QString& driveRoot) {
    if (IsBusy())
        return;
    m_view.SetStatus(kLoadingImages);
    QStringList names = platform::FileNames(driveRoot);
    // Natural order puts "img2" before "img10", so files are copied and their thumbnails added in
    // that order.
    SortNaturally(names);
    const QDir drive(driveRoot);
    Run run;
    // Each target holds only the file name at this point; it becomes a path in the import folder
    // below.
    for (const QString& name : names)
        if (const QString path = drive.filePath(name); bitmap::IsDeviceImageFile(path))
            run.pieces.append({path, name, name});
    // A folder is made only when there is something to import, so a drive without device images
    // leaves no folder behind.
    const QString folder = run.pieces.isEmpty() ? QString() : NewImportFolder();
    // If the folder cannot be made, the run is emptied; StartRun still starts it, and CopyNext
    // finishes it at once.
    if (folder.isEmpty())
        run.pieces.clear();
    for (Piece& piece : run.pieces)
        piece.target = folder + QLatin1Char('/') + piece.target;
    StartRun(std::move(run));
}

// Each import gets a folder of its own in the temp folder: two drives may hold files
// of the same name, and a drive file must never land on the program's working files.
QString UsbBackup::NewImportFolder() const {
    // QTemporaryDir replaces the XXXXXX with unique characters, so each import gets a new folder.
    QTemporaryDir dir(bitmap::TempPath() + QStringLiteral("orvan-usb-XXXXXX"));
    if (!dir.isValid())
        return {};
    // The folder must outlive this object; it is removed later, once empty, by DeleteTemporaryCopy
    // or FinishRun.
    dir.setAutoRemove(false);
    return dir.path();
}

void UsbBackup::StartTransfer(const QString& destinationId) {
    if (IsBusy())
        return;
    const QString folder =
        destinationId.isEmpty() ? m_store.ImageRoot() : m_store.PatientFolder(destinationId);
    Run run;
    run.import = false;
    run.destinationId = destinationId;
    // Only ticked thumbnails that have a path are taken; each piece's target is the whole folder
    // and its caption is the file name shown.
    for (int i = 0; i < m_view.ThumbnailCount(); ++i) {
        const QString path = m_view.ThumbnailPath(i);
        if (m_view.IsChecked(i) && !path.isEmpty())
            run.pieces.append({path, folder, m_view.ThumbnailCaption(i)});
    }
    StartRun(std::move(run));
}

void UsbBackup::Abort() {
    // The piece already on the worker still completes; CopyNext sees the flag before it starts the
    // next one.
    if (m_run)
        m_run->aborted = true;
}

void UsbBackup::StartRun(Run run) {
    // m_run must be set before CopyNext, which dereferences it.
    m_run = std::move(run);
    CopyNext();
}

void UsbBackup::CopyNext() {
    // Both reaching the end of the list and an abort end in FinishRun; an empty run ends here at
    // once.
    if (m_run->next == m_run->pieces.size() || m_run->aborted) {
        FinishRun();
        return;
    }
    // Copied by value so that both lambdas hold their own piece, independent of the list in m_run.
    const Piece piece = m_run->pieces[m_run->next];
    m_view.SetStatus(m_run->import ? piece.caption : QStringLiteral("Copying ") + piece.caption);
    m_view.ShowProgress(m_run->next, int(m_run->pieces.size()));
    // Shared between the work, which sets it on the worker, and the completion callback, which
    // reads it; the shared pointer keeps it alive for both.
    auto ok = std::make_shared<bool>(false);
    std::function<void()> work;
    if (m_run->import)
        work = [piece, ok] { *ok = CopyDriveImage(piece.source, piece.target); };
    else
        // A drive file whose name is taken comes in under the patient's next number.
        work = [piece, ok, id = m_run->destinationId] {
            *ok = PatientStore::AddImageFile(piece.source, piece.target, id, piece.caption)
                      .has_value();
        };
    // On completion the order is fixed: record the outcome, advance `next`, then start the next
    // piece.
    m_worker.Run(std::move(work), [this, piece, ok] {
        Copied(piece, *ok);
        ++m_run->next;
        CopyNext();
    });
}

void UsbBackup::Copied(const Piece& piece, bool ok) {
    if (ok)
        ++m_run->made;
    // For a transfer the source may be a copy this object made during an import;
    // DeleteTemporaryCopy removes it only in that case.
    if (!m_run->import) {
        DeleteTemporaryCopy(piece.source);
        return;
    }
    if (ok) {
        // Remembered so that a later transfer of this thumbnail may delete the file.
        m_temporaryCopies.insert(piece.target);
        m_view.AddThumbnail(piece.target);
    }
}

void UsbBackup::FinishRun() {
    // The run is moved out and m_run reset before any reporting, so IsBusy is already false while
    // the question box is open.
    const Run run = std::move(*m_run);
    m_run.reset();
    m_view.EndProgress();
    // Counts as stopped only when pieces were left undone; with 5 pieces and the abort during the
    // fifth, `next` ends at 5 and the run counts as finished.
    const bool stopped = run.aborted && run.next < run.pieces.size();
    if (run.import) {
        // With nothing imported, the import folder (the parent of the first target) is removed;
        // rmdir succeeds only on an empty folder.
        if (!run.pieces.isEmpty() && run.made == 0)
            QDir().rmdir(QFileInfo(run.pieces.first().target).path());
        m_view.SetStatus(stopped ? kLoadingAborted.arg(run.made) : kFinishedLoading);
        return;
    }
    if (stopped) {
        m_view.SetStatus(kCopyingAborted.arg(run.made));
        return;
    }
    m_view.SetStatus(kDone);
    // The question is asked only when at least one file was copied.
    if (run.made > 0 && m_boxes.Show(kDeleteQuestion, kDeleteCaption, platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes) {
        // Walking backwards keeps the indices not yet visited valid as thumbnails are removed.
        for (int i = m_view.ThumbnailCount() - 1; i >= 0; --i) {
            if (m_view.IsChecked(i))
                m_view.RemoveThumbnail(i);
        }
        m_view.ScrollToEnd();
    }
}

void UsbBackup::DeleteTemporaryCopy(const QString& path) {
    // Paths this object did not make are left alone.
    if (!m_temporaryCopies.remove(path))
        return;
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).path()); // only once the import's folder is empty
}

bool UsbBackup::PrepareStorageDevice(const QString& driveRoot, const QString& driveText,
                                     platform::MessageBoxes& boxes) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so the marker
    // appears either whole or not at all.
    QSaveFile marker(driveRoot + QLatin1Char('/') + QLatin1String(kMarkerFileName));
    const bool written = marker.open(QIODevice::WriteOnly) &&
                         marker.write(kMarkerLine) == kMarkerLine.size() && marker.commit();
    if (written)
        boxes.Show(kPrepared.arg(driveText), kPreparedCaption, platform::MsgIcon::Information,
                   platform::MsgButtons::Ok);
    else
        boxes.Show(kPrepareFailed, kPrepareFailedCaption, platform::MsgIcon::Information,
                   platform::MsgButtons::Ok);
    // Returns the same outcome the box reported.
    return written;
}
