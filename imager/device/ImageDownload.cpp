#include "imager/device/ImageDownload.h"

#include "imager/core/CommandIds.h"
#include "imager/core/PatientStore.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/DeviceLinkHost.h"
#include "imager/ui/BitmapFiles.h"

#include <algorithm>
#include <cstring>
#include <utility>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr int kFramedLineSize = FrameCodec::kFramedLineSize;
constexpr int kRawHeaderSize = 4;
constexpr quint8 kLineMarker = quint8(FrameCodec::kImageMarker);
// The first progress range is replaced at once; the bar counts the lines of one image.
constexpr int kProgressRows = 576;

quint8 Byte(const char* data, int i) {
    return quint8(data[i]);
}

} // namespace

ImageDownload::ImageDownload(DeviceLink& link, platform::MessageLoop& loop,
                             platform::MessageBoxes& boxes, DeviceLinkHost& host)
    : m_link(link), m_loop(loop), m_boxes(boxes), m_host(host), m_raster(bitmap::ClearedRaster()) {}

bool ImageDownload::Framed() const {
    return m_link.Identity().modelCode == FrameCodec::kFramedModelCode;
}

// Raw controllers with 32 or 64 buffers send each line behind a 4-byte header and only
// as many lines as one request asks for.
bool ImageDownload::PacedRawLines() const {
    const int model = m_link.Identity().modelNumber;
    return !Framed() && (model == 32 || model == 64);
}

void ImageDownload::ClearRaster() {
    std::fill(m_raster.begin(), m_raster.end(), '\0');
}

bool ImageDownload::PrepareCounter(const QString& folder) {
    const QString id = m_host.CurrentPatientId();
    // A backup patient's ID holds a backslash: its image names would point into a folder
    // that does not exist, and a backup is a copy that downloads must not mix into.
    if (id.startsWith(QLatin1String(PatientStore::kBackupPrefix))) {
        m_boxes.Show("Images cannot be downloaded into a backup patient.\n"
                     "Please open or create a patient first.",
                     "Alert", MsgIcon::Information, MsgButtons::Ok);
        return false;
    }
    const std::optional<int> counter = m_host.ReadSuffixCounter(folder);
    if (!counter)
        return false;
    m_suffixCounter = *counter;
    m_folder = folder;
    m_patientId = id;
    return true;
}

void ImageDownload::WriteCounter() const {
    // A counter left behind costs no image: a taken number is passed over at the next save.
    if (!m_folder.isEmpty())
        static_cast<void>(
            PatientStore::AdvanceSuffixCounter(m_folder, m_patientId, m_suffixCounter));
}

// ---------------------------------------------------------------------------------------
// Start

void ImageDownload::Download() {
    const std::optional<DeviceLinkHost::DownloadChoice> choice =
        m_host.RunDownloadDialog(m_link.Identity().modelNumber);
    if (!choice)
        return;
    // The counter comes first: a refused counter must leave no download half set up.
    if (!PrepareCounter(choice->folder))
        return;
    m_firstBuffer = m_currentBuffer = choice->first - 1;
    m_lastBuffer = choice->last - 1;
    m_link.SetAbortRequested(false);
    m_lineCounter = 0;
    m_link.SetCurrentOperation(DeviceLink::Operation::Downloading);
    m_link.SetRequestedOperation(DeviceLink::Requested::Download);
    m_loop.PostMessage(ids::WM_ON_CHECK_CONNECTION, 0);
}

void ImageDownload::BeginTransferState() {
    m_host.SetProgressRange(0, kProgressRows);
    m_host.SetProgressRange(0, kLinesPerImage);
    m_host.SetProgressPos(0);
}

void ImageDownload::BeginImage() {
    m_lineCounter = 0;
    m_errorShown = false;
}

void ImageDownload::StartDownload() {
    BeginTransferState();
    m_link.SendSpeedCommand();
    m_savedImages = 0;
    BeginImage();
    ClearRaster();
    m_link.SetTransferInProgress(true);
    m_host.ShowProgressBar(true);
    m_link.SetCurrentOperation(DeviceLink::Operation::Downloading);
    m_host.EnableItem(ids::kAbort, true);
    for (int id : {ids::kUpload, ids::kDownload, ids::kToOrvan})
        m_host.EnableItem(id, false);
    if (m_host.OpenProgressWindow("Please Wait...", DeviceLinkHost::Animation::Transfer)) {
        m_host.SetProgressLine(2, "High data rate. So, it is recommended, ");
        m_host.SetProgressLine(3, "to wait till the download completes...");
        m_host.RefreshProgressWindow();
    }
    m_link.SetAbortRequested(false);
    m_linesSinceRequest = 0;
    m_imageValid = true;
}

void ImageDownload::StartAutomaticDownload() {
    // Checked before anything changes: a refusal leaves the window as it was, never in a
    // download that Abort cannot end.
    if (!PrepareCounter(m_host.CurrentPatientFolder()))
        return;
    BeginTransferState();
    m_lastBuffer = m_host.ToPcMode() == 1 ? m_link.Identity().modelNumber - 1 : 0;
    m_firstBuffer = m_currentBuffer = 0;
    m_savedImages = 0;
    BeginImage();
    ClearRaster();
    m_link.SetTransferInProgress(true);
    m_host.ShowProgressBar(true);
    m_link.SetCurrentOperation(DeviceLink::Operation::Downloading);
    for (int id : {ids::kAbort, ids::kUpload, ids::kDownload, ids::kToOrvan})
        m_host.EnableItem(id, false);
    m_link.SetAbortRequested(false);
    m_linesSinceRequest = 0;
    m_automatic = true;
    m_imageValid = true;
    m_link.SendSpeedCommand();
}

void ImageDownload::OnSpeedAccepted() {
    m_host.EnableItem(ids::kAbort, false);
    m_linesSinceRequest = 0;
    RequestImageLines();
}

void ImageDownload::RequestImageLines() {
    m_host.SetStatusLine(QString::asprintf("Recieving : %d ----- Buffer Number : %d", m_lineCounter,
                                           m_currentBuffer));
    m_link.SetPendingCommand(DeviceLink::Pending::ImageRequest);
    m_carryCount = 0;
    m_carry.fill('\0');
    const bool sent =
        m_link.SendFrame(FrameCodec::ImageRequestPayload(m_currentBuffer, m_lineCounter));
    // After a send error the line timeout retries; a link found down has been torn down.
    if (sent || m_link.IsConnected())
        m_loop.SetTimer(ids::kDownloadTimer, kLineTimeoutMs);
}

// ---------------------------------------------------------------------------------------
// Lines

void ImageDownload::ReceiveImageLines() {
    if (!Framed()) {
        ReceiveRawLine();
        return;
    }
    // The controller's own messages between two lines are no line.
    if (m_carryCount == 0 && (!m_link.SkipUnsolicited() || !m_link.ReplyComplete(1)))
        return;
    if (ReceiveFramedLine() == LineResult::Failure)
        OnFailedPacket();
}

void ImageDownload::OnFailedPacket() {
    // The rest of the stream cannot be placed: without a short read the next packet would
    // start inside a line and fail too, one box after another.
    m_carryCount = 0;
    m_link.Resynchronise();
    if (!std::exchange(m_errorShown, true))
        m_link.ShowCommunicationError();
}

void ImageDownload::OnResynchronised() {
    if (m_link.RetryCount() >= DeviceLink::kRetryLimit) {
        GiveUp();
        return;
    }
    m_link.SetRetryCount(m_link.RetryCount() + 1);
    RequestImageLines();
    m_host.SetSecondStatus("Retrying Recieving Images...");
}

ImageDownload::LineResult ImageDownload::ReceiveFramedLine() {
    const int want = m_carryCount > 0 ? kFramedLineSize - m_carryCount : kFramedLineSize;
    const qint64 got = m_link.ReceiveBytes(want);
    const char* received = m_link.ReceiveBuffer().constData();
    const bool logging = m_link.Log().IsOn();

    if (got == want) {
        const char* packet = received;
        if (m_carryCount > 0) {
            std::memcpy(m_packet.data(), m_carry.data(), size_t(m_carryCount));
            std::memcpy(m_packet.data() + m_carryCount, received, size_t(got));
            packet = m_packet.data();
        }
        m_carryCount = 0;
        if (logging)
            m_link.WriteTransferLog(
                QString::asprintf("Recvd2:%d, 0x%02x, 0x%02x, 0x%02x, 0x%02x, Line: %ld\r\n",
                                  int(got), Byte(packet, 0), Byte(packet, 1), Byte(packet, 2),
                                  Byte(packet, 3), long(m_lineCounter))
                    .toLatin1());
        if (Byte(packet, 0) != kLineMarker) {
            m_link.WriteTransferLog("Header is incorrect.\r\n");
            return LineResult::Failure;
        }
        if (Byte(packet, 3) != FrameCodec::FramedLineCheck(Byte(packet, 1), Byte(packet, 2))) {
            m_link.WriteTransferLog("Checksum is incorrect.\r\n");
            return LineResult::Failure;
        }
        // Only the line the image needs next: a line out of order, repeated or beyond the
        // image would leave another one unwritten in an image saved as complete.
        if (Byte(packet, 1) * 256 + Byte(packet, 2) != m_lineCounter) {
            m_link.WriteTransferLog("Line Number is incorrect.\r\n");
            return LineResult::Failure;
        }
        StoreImageLine(packet + 4);
        m_link.SetRetryCount(0);
        return LineResult::Success;
    }

    if (logging)
        m_link.WriteTransferLog(
            QString::asprintf("Recvd1:%d, 0x%02x, 0x%02x, 0x%02x, 0x%02x, Line: %ld\r\n", int(got),
                              Byte(received, 0), Byte(received, 1), Byte(received, 2),
                              Byte(received, 3), long(m_lineCounter))
                .toLatin1());
    if (m_carryCount + got >= kCarryOverSize)
        return LineResult::Failure;
    int marker = -1;
    if (m_carryCount > 0) {
        marker = 0;
    } else if (got > 0) {
        const char* found = std::find(received, received + got, char(kLineMarker));
        if (found != received + got)
            marker = int(found - received);
    }
    if (logging)
        m_link.WriteTransferLog(
            QString::asprintf("Marker at %d, Back Buffer Count: %d\r\n", marker, m_carryCount)
                .toLatin1());
    // Bytes before the first marker of a fresh packet belong to no line.
    if (marker >= 0 && got > 0) {
        std::memcpy(m_carry.data() + m_carryCount, received + marker, size_t(got - marker));
        m_carryCount += int(got - marker);
    }
    if (m_link.AbortRequested()) {
        m_link.WriteTransferLog("Download Abort Detected..\r\n");
        m_link.AbortCurrentOperation();
        m_link.SetAbortRequested(false);
        m_host.ScrollToEndAndNotify();
        return LineResult::Aborted;
    }
    return LineResult::Success;
}

void ImageDownload::ReceiveRawLine() {
    const bool header = m_lineCounter == 0 || PacedRawLines();
    // Raw lines carry no marker to resynchronise on: each is taken only when whole.
    if (!m_link.ReplyComplete((header ? kRawHeaderSize : 0) + kLineBytes))
        return;
    if (header) {
        if (m_link.ReceiveBytes(kRawHeaderSize) == DeviceSocket::kError) {
            RetryRawRead();
            return;
        }
        m_rawHeaderOk = Byte(m_link.ReceiveBuffer().constData(), 0) == kLineMarker;
        m_loop.Sleep(kRawHeaderPaceMs);
    }
    if (m_link.ReceiveBytes(kLineBytes) == DeviceSocket::kError) {
        RetryRawRead();
        return;
    }
    StoreImageLine(m_link.ReceiveBuffer().constData());
    m_link.SetRetryCount(0);
}

void ImageDownload::RetryRawRead() {
    if (m_link.RetryCount() == DeviceLink::kRetryLimit) {
        m_link.ShowCommunicationError();
        m_link.SetRetryCount(0);
        return;
    }
    m_host.SetStatus("Retrying Recieving Images...");
    RequestImageLines();
    m_link.SetRetryCount(m_link.RetryCount() + 1);
}

void ImageDownload::StoreImageLine(const char* pixels) {
    if (PacedRawLines() && !m_rawHeaderOk) {
        // The image is fetched again once it is complete.
        m_linesSinceRequest = 0;
        m_imageValid = false;
        m_link.SetPendingCommand(DeviceLink::Pending::ImageRequest);
        return;
    }
    std::memcpy(m_raster.data() + LineOffset(m_lineCounter), pixels, kLineBytes);
    ++m_lineCounter;
    // The popup repaints on every change: its count moves in steps, the bar by lines.
    if (m_host.IsProgressWindowOpen() &&
        (m_lineCounter % kPopupLineEvery == 0 || m_lineCounter == kLinesPerImage))
        m_host.SetProgressLine(
            1, QString::asprintf("Downloading Image %d / %d", m_lineCounter, kLinesPerImage));
    m_host.StepProgress();

    const bool imageEnded = m_lineCounter >= kLinesPerImage;
    if (!imageEnded) {
        // The timeout measures the silence since the last line, not the length of an
        // image: a slow image is never requested a second time while it still flows.
        m_loop.SetTimer(ids::kDownloadTimer, kLineTimeoutMs);
    } else {
        m_loop.KillTimer(ids::kDownloadTimer);
        m_host.SetProgressPos(0);
        if (m_host.IsProgressWindowOpen())
            m_host.SetProgressLine(
                1, QString::asprintf("Saving Image %d / %d", m_currentBuffer, m_lastBuffer));
        if (!m_imageValid) {
            m_lineCounter = 0;
            m_imageValid = true;
            --m_currentBuffer;
        } else if (m_automatic) {
            m_automatic = false;
            SaveDownloadedImage();
        } else if (!m_link.AbortRequested()) {
            SaveDownloadedImage();
        }

        // At or past the last: a send-key download on a controller that reports no
        // buffers has -1 as its last buffer and ends after buffer 0.
        if (m_currentBuffer >= m_lastBuffer) {
            FinishDownload();
            return;
        }
        if (m_link.AbortRequested()) {
            m_link.AbortCurrentOperation();
            m_link.SetAbortRequested(false);
            m_host.ScrollToEndAndNotify();
            return;
        }
        if (m_host.IsProgressWindowOpen())
            m_host.SetProgressLine(1, QString::asprintf("Finished downloading Image %d / %d",
                                                        m_currentBuffer, m_lastBuffer));
        BeginImage();
        ++m_currentBuffer;
        m_linesSinceRequest = m_link.LinesPerRequest();
    }

    ++m_linesSinceRequest;
    if ((imageEnded || PacedRawLines()) && m_linesSinceRequest >= m_link.LinesPerRequest()) {
        m_linesSinceRequest = 0;
        RequestImageLines();
    }
    m_link.ClearReceiveBuffer();
    m_link.SetPendingCommand(DeviceLink::Pending::ImageRequest);
}

void ImageDownload::FinishDownload() {
    m_host.ShowProgressBar(false);
    // Nothing is running any more, so this text and later ones return to idle after 10 s.
    m_link.SetTransferInProgress(false);
    m_host.SetStatus("Finished downloading");
    m_link.SetCurrentOperation(DeviceLink::Operation::Idle);
    m_host.EnableItem(ids::kAbort, false);
    for (int id : {ids::kUpload, ids::kDownload, ids::kToOrvan})
        m_host.EnableItem(id, true);
    m_link.SetPendingCommand(DeviceLink::Pending::None);
    m_host.CloseProgressWindow();
    WriteCounter();
    m_host.ScrollToEndAndNotify();
}

void ImageDownload::SaveDownloadedImage() {
    m_lineCounter = 0;
    m_host.SetStatus("Finished Downloading...");
    // A number whose file exists (another workstation's download, a copy by hand) is
    // passed over: no image of the patient is ever replaced.
    const PatientStore::SavedImage saved = PatientStore::SaveNewImage(
        m_folder, m_patientId, QString(), m_suffixCounter,
        [&](const QString& scratch) { return bitmap::WriteDeviceImageFile(scratch, m_raster); });
    const QString& path = saved.path;
    if (saved.ok) {
        ++m_savedImages;
        m_lastSaved = path.mid(path.lastIndexOf('/') + 1);
        m_host.LoadPictureFile(path);
        m_host.AddThumbnail(path);
    } else {
        m_boxes.Show("The downloaded image could not be saved as\n" + path, "Error...",
                     MsgIcon::Information, MsgButtons::Ok);
    }
    // Written after every image: a download cut short by a crash never hands the same
    // numbers out again.
    WriteCounter();
    ClearRaster();
}

// ---------------------------------------------------------------------------------------
// Timeout and abort

void ImageDownload::OnDownloadTimeout() {
    if (m_link.RetryCount() >= DeviceLink::kRetryLimit) {
        GiveUp();
        return;
    }
    m_host.SetSecondStatus("Download timeout........");
    const bool speedUnanswered = m_link.PendingCommand() == DeviceLink::Pending::Speed;
    m_link.SetRetryCount(m_link.RetryCount() + 1);
    if (speedUnanswered)
        m_link.SendSpeedCommand();
    else
        // The request resumes at the line that did not come, also in the middle of an image.
        RequestImageLines();
}

void ImageDownload::GiveUp() {
    const QString text = "Cannot download the image properly...So aborting...";
    m_host.SetSecondStatus(text);
    m_link.SetRetryCount(0);
    // Also ends a controller-started download that never saved an image.
    m_link.AbortCurrentOperation(TransferEnd::Failed);
}

QString ImageDownload::DescribeEnd(TransferEnd why) const {
    const int image = m_currentBuffer - m_firstBuffer + 1;
    const int images = std::max(m_lastBuffer - m_firstBuffer + 1, 1);
    QString text =
        why == TransferEnd::ConnectionLost
            ? QString::asprintf("The controller closed the connection during image %d of %d "
                                "(image %d on the controller).\nThat image was not saved",
                                image, images, m_currentBuffer + 1)
            : QString::asprintf("Image %d of %d (image %d on the controller) arrived "
                                "incomplete: %d of %d lines.\nIt was not saved",
                                image, images, m_currentBuffer + 1, m_lineCounter, kLinesPerImage);
    if (m_savedImages == 0)
        return text + "; no image of this download was saved.";
    return text + QString::asprintf("; the %d image(s) before it were saved, the last as %s.",
                                    m_savedImages, qUtf8Printable(m_lastSaved));
}

QString ImageDownload::AbortDownload(TransferEnd why) {
    // Only a download that was receiving has an image to tell of.
    const QString report =
        why != TransferEnd::ByUser && m_link.TransferInProgress() ? DescribeEnd(why) : QString();
    if (why == TransferEnd::ByUser && m_host.IsProgressWindowOpen())
        m_host.SetProgressLine(1, "Downloading aborted by the user..");
    m_loop.KillTimer(ids::kDownloadTimer);
    ClearRaster();
    // The buffers stay as they are: a reconnection after a failed check restarts this
    // download, and must fetch what the user chose, not every buffer from 0.
    m_host.CloseProgressWindow();
    m_lineCounter = 0;
    m_automatic = false;
    m_link.SetPendingCommand(DeviceLink::Pending::None);
    m_link.SetTransferInProgress(false);
    m_host.ShowProgressBar(false);
    for (int id : {ids::kDownload, ids::kUpload, ids::kToOrvan})
        m_host.EnableItem(id, true);
    // A lost connection is told by the link's "Connection Closed..".
    if (why == TransferEnd::ByUser)
        m_host.SetStatus("Download aborted by user....");
    else if (why == TransferEnd::Failed)
        m_host.SetStatus("Cannot download the image properly...So aborting...");
    WriteCounter();
    return report;
}
