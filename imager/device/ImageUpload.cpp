/*
 * Sends pictures from the host's upload list to the controller one chunk at a time, each chunk
 * waiting for its acknowledgement before the next goes out. Upload, ToOrvan and
 * StartAutomaticUpload reset the counters and post a connection check. StartUpload then calls
 * PrepareNextUploadImage, which takes the list's last file, loads its raster and sends the first
 * chunk. Each good acknowledgement sends the next chunk until 432 are done, and EndOfImage then
 * either finishes or moves on to the next picture. A timeout resends the same chunk until the
 * link's retry limit, and AbortUpload stops midway and describes the interrupted picture.
 */
#include "imager/device/ImageUpload.h"

#include "imager/core/CommandIds.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/DeviceLinkHost.h"
#include "imager/ui/BitmapFiles.h"

#include <QFile>
#include <algorithm>

// Starts from a cleared raster, so Raster() has its full size before any picture is loaded; Reset
// and AbortUpload zero it in place without resizing it.
ImageUpload::ImageUpload(DeviceLink& link, platform::MessageLoop& loop, DeviceLinkHost& host)
    : m_link(link), m_loop(loop), m_host(host), m_raster(bitmap::ClearedRaster()) {}

void ImageUpload::Reset(int firstBuffer, int lastBuffer) {
    m_currentImage = firstBuffer;
    m_lastBuffer = lastBuffer;
    // Minus one because BeginImage increments before each picture: the first picture gets index 0,
    // so TargetBuffer() is the last buffer.
    m_uploadIndex = -1;
    m_chunkCounter = 0;
    m_sentPictures = 0;
    m_raster.fill('\0');
    // AbortUpload builds a report for the user only while this flag is set.
    m_link.SetTransferInProgress(true);
    m_link.SetCurrentOperation(DeviceLink::Operation::Uploading);
    m_link.SetRequestedOperation(DeviceLink::Requested::Upload);
}

// ---------------------------------------------------------------------------------------
// Set-up

void ImageUpload::Upload() {
    const int model = m_link.Identity().modelNumber;
    const std::optional<int> start = m_host.RunUploadListDialog(model);
    if (!start)
        return;
    const int count = int(m_host.UploadList().size());
    // The last buffer is the start plus the list size less one, capped at the model number:
    // starting at buffer 2 with 3 files on model 8 gives buffers 2 to 4.
    Reset(*start, std::min(*start + count - 1, model));
    // Only a connection check is posted here; the chunks go out from StartUpload.
    m_loop.PostMessage(ids::WM_ON_CHECK_CONNECTION, 0);
}

void ImageUpload::ToOrvan() {
    const QString shown = m_host.ShownFile();
    if (shown.isEmpty()) {
        m_host.SetStatus("Please select an image from the Thumbnail view to upload.");
        return;
    }
    m_host.ShowProgressBar(true);
    // The transfer commands stay off until EndUpload or AbortUpload turns them back on.
    m_host.EnableItem(ids::kToOrvan, false);
    m_host.EnableItem(ids::kAbort, true);
    m_host.EnableItem(ids::kUpload, false);
    m_host.EnableItem(ids::kDownload, false);
    // First and last buffer are both 0, so EndOfImage finishes after at most one picture.
    Reset(0, 0);
    m_host.UploadList().append(shown);
    // Keeps the thumbnail highlight through StartUpload, which otherwise clears it and resets this
    // flag after one use.
    m_link.SetKeepSelection(true);
    m_loop.PostMessage(ids::WM_ON_CHECK_CONNECTION, 0);
}

void ImageUpload::StartAutomaticUpload() {
    const QString shown = m_host.ShownFile();
    if (!shown.isEmpty())
        m_host.UploadList().append(shown);
    Reset(0, 0);
    m_loop.PostMessage(ids::WM_ON_CHECK_CONNECTION, 0);
}

void ImageUpload::StartUpload() {
    m_link.SetCurrentOperation(DeviceLink::Operation::Uploading);
    m_link.SetRequestedOperation(DeviceLink::Requested::Upload);
    m_host.EnableItem(ids::kAbort, true);
    for (int id : {ids::kUpload, ids::kDownload, ids::kToOrvan})
        m_host.EnableItem(id, false);
    if (!m_link.KeepSelection())
        m_host.ClearThumbnailHighlight();
    m_link.SetKeepSelection(false);
    // The bar counts the chunks of one picture; BeginImage sets it back to zero for each one.
    m_host.SetProgressRange(0, kChunkCount);
    m_host.SetProgressPos(0);
    PrepareNextUploadImage();
}

// ---------------------------------------------------------------------------------------
// Images

bool ImageUpload::LoadRaster(const QString& path) {
    const QByteArray raster = m_host.LoadDeviceRaster(path);
    if (raster.size() != bitmap::kRasterBytes)
        return false;
    m_raster = raster;
    return true;
}

void ImageUpload::BeginImage() {
    m_host.SetStatus("Finished processing...");
    m_chunkCounter = 0;
    m_host.SetProgressPos(0);
    m_host.ShowProgressBar(true);
    m_loop.Sleep(kPrepareBeforeMs);
    ++m_uploadIndex;
    m_loop.Sleep(kPrepareAfterMs);
}

void ImageUpload::OpenProgressWindow(const QString& what) {
    if (!m_host.OpenProgressWindow("Please Wait..", DeviceLinkHost::Animation::Transfer))
        return;
    m_host.ShowProgressWindow();
    m_host.SetProgressLine(1, "Please Wait.....");
    m_host.SetProgressLine(2, "Uploading..." + what);
    m_host.SetProgressLine(3, "This may take a few minutes.");
    m_host.RefreshProgressWindow();
}

void ImageUpload::PrepareNextUploadImage() {
    QStringList& list = m_host.UploadList();
    // An exhausted list does not end the upload: each buffer still due gets the test image,
    // because EndOfImage stops only at the last buffer.
    if (list.isEmpty()) {
        PrepareTestImage();
        return;
    }
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
    m_host.ShowProgressBar(false);
    // With files a, b, c for buffers 1 to 3, c goes to buffer 3 first and a goes to buffer 1 last.
    const QString path = list.last();
    m_host.SetStatus("Processing " + path);
    if (!LoadRaster(path)) {
        // The view has said why; the file's buffer is left as it is and the next goes on.
        list.removeLast();
        // Advancing the index keeps files and buffers paired: the skipped file's buffer is passed
        // over, and the next file still lands one buffer lower.
        ++m_uploadIndex;
        EndOfImage();
        return;
    }
    BeginImage();
    // Keeps the text after the last slash of either kind, so "C:\img\a.bmp" gives "a.bmp"; a path
    // with neither slash is kept whole.
    m_pictureName = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    OpenProgressWindow(
        QString::asprintf("%s to Buffer %d", qUtf8Printable(m_pictureName), TargetBuffer()));
    // Removed once the picture is loaded, so the next call takes the file listed before it.
    list.removeLast();
    SendUploadChunk();
}

void ImageUpload::PrepareTestImage() {
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
    const QString path = bitmap::TestImagePath();
    QFile::remove(path);
    m_host.ShowProgressBar(false);
    m_host.SetStatus("Processing test image");
    // Without it the raster still holds the picture before, which must not be sent.
    if (!bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, path) || !LoadRaster(path)) {
        EndUpload("Upload stopped: the test image could not be written to " + path);
        return;
    }
    BeginImage();
    m_pictureName = "Test image";
    OpenProgressWindow(QString::asprintf("Test image to Buffer %d", TargetBuffer()));
    SendUploadChunk();
}

// ---------------------------------------------------------------------------------------
// Chunks

void ImageUpload::SendUploadChunk() {
    // Nothing is sent once all chunks are done; ProcessUploadAck relies on this when it calls here
    // after the last acknowledgement.
    if (m_chunkCounter >= kChunkCount)
        return;
    // Buffer 0 always exists, as for downloads; no chunk names a buffer beyond the last.
    const int target = TargetBuffer();
    // With model number 4, buffers 0 to 3 pass and buffer 4 stops the upload; a model number of 0
    // still allows buffer 0.
    if (target < 0 || target >= std::max<int>(m_link.Identity().modelNumber, 1)) {
        EndUpload(QString::asprintf("Upload stopped: the controller has no buffer %d.", target));
        return;
    }
    m_link.SetPendingCommand(DeviceLink::Pending::UploadChunk);
    m_link.SendFrame(FrameCodec::UploadChunkPayload(TargetBuffer(), m_chunkCounter, m_raster));
    // Bounded like a download line: a controller gone silent must not hold the upload.
    m_loop.SetTimer(ids::kUploadAckTimer, DeviceLink::kReplyTimeoutMs);
    m_host.SetSecondStatus("Sending data");
}

void ImageUpload::ProcessUploadAck(QByteArrayView reply) {
    m_link.WriteTransferLog("ProcessSendImgDataToOrvan\r\n");
    m_host.SetSecondStatus(QString::asprintf(
        "Sending %d of %d", m_uploadIndex + m_lastBuffer - m_currentImage, m_lastBuffer + 1));
    if (reply.isEmpty() || reply[0] != FrameCodec::kChunkMarker) {
        // The buffer would hold a picture with holes: the upload stops here.
        m_host.SetSecondStatus("Received error");
        m_link.AbortCurrentOperation(TransferEnd::Refused);
        return;
    }
    m_host.StepProgress();
    // The counter moves before the call so that the next chunk goes out; after the 432nd
    // acknowledgement the call sends nothing and the picture is counted as sent whole.
    ++m_chunkCounter;
    SendUploadChunk();
    if (m_chunkCounter >= kChunkCount) {
        ++m_sentPictures;
        EndOfImage();
    }
}

void ImageUpload::OnAckTimeout() {
    // The retry count lives on the link; it is set back to zero before the abort, so the next
    // operation starts with all its retries.
    if (m_link.RetryCount() >= DeviceLink::kRetryLimit) {
        m_link.SetRetryCount(0);
        m_link.AbortCurrentOperation(TransferEnd::Failed);
        return;
    }
    m_host.SetStatus("Retrying Sending Images...");
    m_link.SetRetryCount(m_link.RetryCount() + 1);
    // m_chunkCounter is unchanged, so the chunk that went unanswered is sent again.
    SendUploadChunk();
}

void ImageUpload::EndOfImage() {
    // m_currentImage runs from the first buffer to the last, one step per picture whether it was
    // sent or skipped, so buffers 1 to 3 give three pictures.
    if (m_currentImage >= m_lastBuffer) {
        FinishUpload();
        return;
    }
    ++m_currentImage;
    PrepareNextUploadImage();
}

void ImageUpload::FinishUpload() {
    EndUpload("Finished Uploading");
    m_host.SetSecondStatus("Finished Uploading..");
}

void ImageUpload::EndUpload(const QString& status) {
    // Stops the acknowledgement timer so that no retry fires after the upload has ended.
    m_loop.KillTimer(ids::kUploadAckTimer);
    m_host.ShowProgressBar(false);
    m_host.CloseProgressWindow();
    m_link.SetCurrentOperation(DeviceLink::Operation::Idle);
    m_host.EnableItem(ids::kAbort, false);
    for (int id : {ids::kUpload, ids::kDownload, ids::kToOrvan})
        m_host.EnableItem(id, true);
    // Nothing is running any more, so this text and later ones return to idle after 10 s.
    m_link.SetTransferInProgress(false);
    m_host.SetStatus(status);
    m_link.SetPendingCommand(DeviceLink::Pending::None);
}

QString ImageUpload::DescribeEnd(TransferEnd why) const {
    // Refused and Failed have their own texts; any other reason gets the closed-connection text,
    // since AbortUpload never asks here for a user abort.
    const char* what = why == TransferEnd::Refused
                           ? "The controller refused the picture %s for buffer %d."
                       : why == TransferEnd::Failed
                           ? "The controller did not acknowledge the picture %s for buffer %d."
                           : "The controller closed the connection while the picture %s was sent "
                             "to buffer %d.";
    return QString::asprintf(what, qUtf8Printable(m_pictureName), TargetBuffer()) +
           QString::asprintf("\nThe upload was stopped; %d picture(s) before it were sent whole.",
                             m_sentPictures);
}

QString ImageUpload::AbortUpload(TransferEnd why) {
    m_loop.KillTimer(ids::kUploadAckTimer);
    // No report for a user abort, nor when no transfer is marked running, as after EndUpload has
    // cleared the flag.
    const QString report =
        why != TransferEnd::ByUser && m_link.TransferInProgress() ? DescribeEnd(why) : QString();
    // Tells the controller to drop the picture it holds in part; a closed link takes nothing.
    if (why != TransferEnd::ConnectionLost)
        m_link.SendFrame(
            FrameCodec::UploadAbortPayload(m_uploadIndex - m_currentImage + m_lastBuffer));
    m_link.SetTransferInProgress(false);
    // Buffers and counters stay: a reconnection after a failed check restarts this upload
    // into the buffers the user chose. Every new upload sets them afresh.
    m_chunkCounter = 0;
    m_raster.fill('\0');
    m_link.SetPendingCommand(DeviceLink::Pending::None);
    m_host.ShowProgressBar(false);
    for (int id : {ids::kDownload, ids::kUpload, ids::kToOrvan})
        m_host.EnableItem(id, true);
    m_host.CloseProgressWindow();
    if (why == TransferEnd::ByUser)
        m_host.SetStatus("Uploading aborted by user....");
    else if (why != TransferEnd::ConnectionLost)
        m_host.SetStatus("Upload stopped....");
    return report;
}
