/*
 * Drives image uploads through the transfer fixture. It checks the chunk frames written to the
 * simulated socket, the host's status, popup and buttons, and the boxes shown. Each picture goes
 * out as 432 chunk frames of 1030 bytes, and each chunk waits for a 4-byte acknowledgement before
 * the next is sent. The helpers read the sent frames back into (buffer, chunk) pairs and
 * per-buffer rasters. Uploads start from a list, from the shown thumbnail or from the controller's
 * picture request. Refusals, missing acknowledgements, aborts at each stage, peer closes,
 * reconnections and an out-of-range buffer each end the upload in a stated way.
 */
#include "tests/device/TransferFixture.h"

namespace {

using namespace ids;
using Pending = DeviceLink::Pending;

// This reply accepts a chunk. A different 4-byte reply counts as a refusal.
const QByteArray kAck = QByteArray::fromHex("3b000000");

class ImageUploadTest : public TransferFixture {
protected:
    void SetUp() override { Identified("5520cc"); }

    // Chunk frames sent, as (buffer, chunk).
    QList<std::pair<int, int>> Chunks() const {
        // Chunk frames are the 1030-byte frames that start with the chunk marker. Byte 1 is the
        // buffer, and bytes 2 and 3 are the chunk index, high byte first, as in the codec's chunk
        // layout.
        QList<std::pair<int, int>> chunks;
        for (const QByteArray& frame : socket.Sent())
            if (frame.size() == 1030 && frame[0] == ';')
                chunks.append({quint8(frame[1]), quint8(frame[2]) << 8 | quint8(frame[3])});
        return chunks;
    }
    // The raster a buffer received, from its chunk frames in order.
    QByteArray SentRaster(int buffer) const {
        QByteArray raster;
        // Appends the 1024 data bytes between the header and the sum, in the order the frames were
        // sent.
        for (const QByteArray& frame : socket.Sent())
            if (frame.size() == 1030 && frame[0] == ';' && quint8(frame[1]) == buffer)
                raster += frame.mid(4, 1024);
        return raster;
    }
    void AckAll(const QByteArray& reply = kAck) {
        // Keeps acknowledging while a chunk awaits its reply, and stops as soon as the upload
        // leaves that state for any reason.
        while (link.PendingCommand() == Pending::UploadChunk)
            socket.Feed(reply);
    }
};

TEST_F(ImageUploadTest, ListIsSentFromItsEndIntoBuffersCountingDown) {
    const QStringList files{"/p/a.bmp", "/p/b.jpg", "/p/c.gif"};
    for (int i = 0; i < 3; ++i)
        host.rasters[files[i]] = QByteArray(bitmap::kRasterBytes, char('a' + i));
    host.uploadList = files;
    // Start 5 with three files gives buffers 5 to 7. The last file goes first, to buffer 7, and
    // the buffers count down from there.
    host.uploadStart = 5;
    transfers.Upload();
    EXPECT_EQ(upload().LastBuffer(), 7);
    CheckConnectionAnswered();
    EXPECT_EQ(host.popupTitle, "Please Wait..");
    EXPECT_EQ(host.popupLines[2], "Uploading...c.gif to Buffer 7");
    // Files leave the list as they are taken for sending.
    EXPECT_EQ(host.uploadList, QStringList({"/p/a.bmp", "/p/b.jpg"}));
    AckAll();
    EXPECT_EQ(host.loadedPaths, QStringList({"/p/c.gif", "/p/b.jpg", "/p/a.bmp"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SentRaster(5 + i), host.rasters[files[i]]) << i;
    const QList<std::pair<int, int>> chunks = Chunks();
    ASSERT_EQ(chunks.size(), 3 * 432);
    EXPECT_EQ(chunks.first(), std::make_pair(7, 0));
    EXPECT_EQ(chunks[431], std::make_pair(7, 431));
    EXPECT_EQ(chunks.last(), std::make_pair(5, 431));
    EXPECT_EQ(host.status, "Finished Uploading");
    EXPECT_EQ(host.secondStatus, "Finished Uploading..");
    EXPECT_FALSE(link.TransferInProgress()); // so the status line resets again
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    EXPECT_TRUE(host.IsEnabled(kUpload));
    EXPECT_FALSE(host.IsEnabled(kAbort));
    EXPECT_FALSE(host.popupOpen);
    EXPECT_TRUE(host.uploadList.isEmpty());
}

// A buffer with a refused chunk holds no whole picture: the upload stops and says so.
TEST_F(ImageUploadTest, RefusedChunkEndsTheUploadWithAMessage) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\x7F');
    host.uploadList = QStringList{"/p/a.bmp", "/p/b.bmp"};
    host.uploadStart = 0;
    transfers.Upload();
    CheckConnectionAnswered();
    // 432 acknowledgements finish b.bmp in buffer 1, and three more accept chunks 0 to 2 of a.bmp
    // in buffer 0.
    for (int chunk = 0; chunk < 432 + 3; ++chunk)
        socket.Feed(kAck);
    // The reply to chunk 3 is not the acknowledgement, so the chunk counts as refused.
    socket.Feed(QByteArray::fromHex("21000003"));
    // The refused chunk is the last one sent: 432 + 4 in all.
    EXPECT_EQ(Chunks().size(), 432 + 4);
    EXPECT_EQ(socket.LastSent().size(), 774); // the upload abort frame
    EXPECT_EQ(host.status, "Upload stopped....");
    EXPECT_NE(host.status, "Finished Uploading");
    EXPECT_EQ(boxes.Texts(), QStringList{"The controller refused the picture a.bmp for buffer 0.\n"
                                         "The upload was stopped; 1 picture(s) before it were "
                                         "sent whole."});
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_TRUE(host.IsEnabled(kToOrvan));
    EXPECT_FALSE(loop.IsTimerRunning(kUploadAckTimer));
}

// The controller's own requests between acknowledgements are no acknowledgements.
TEST_F(ImageUploadTest, ControllerMessagesBetweenAcknowledgementsAreSkipped) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\x7F');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    CheckConnectionAnswered();
    while (link.PendingCommand() == Pending::UploadChunk)
        socket.Feed(QByteArray("Z~?\x17Z~=\x15") + kAck);
    EXPECT_EQ(Chunks().size(), 432);
    EXPECT_EQ(host.status, "Finished Uploading");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A controller gone silent before an acknowledgement (a picture request's upload included,
// which has no Abort of its own) costs eight tries, not a wait without end.
TEST_F(ImageUploadTest, MissingAcknowledgementIsAskedForAgainThenTheUploadEnds) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\x7F');
    // With no command pending, the picture request starts an upload.
    link.SetPendingCommand(Pending::None);
    socket.Feed("Z~?\x17");
    CheckConnectionAnswered();
    // Chunk 0 is acknowledged, so chunk 1 goes out and is never answered.
    socket.Feed(kAck);
    for (int retry = 1; retry <= DeviceLink::kRetryLimit; ++retry) {
        loop.Advance(DeviceLink::kReplyTimeoutMs);
        // Each reply timeout sends chunk 1 of buffer 0 again.
        EXPECT_EQ(Chunks().last(), std::make_pair(0, 1)) << retry;
    }
    // Chunk 0, the first send of chunk 1, and one resend per retry.
    EXPECT_EQ(Chunks().size(), 2 + DeviceLink::kRetryLimit);
    loop.Advance(DeviceLink::kReplyTimeoutMs);
    EXPECT_EQ(host.status, "Upload stopped....");
    EXPECT_EQ(boxes.Texts(),
              QStringList{"The controller did not acknowledge the picture Test image for buffer "
                          "0.\nThe upload was stopped; 0 picture(s) before it were sent whole."});
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
    loop.Advance(10 * DeviceLink::kReplyTimeoutMs);
    EXPECT_EQ(Chunks().size(), 2 + DeviceLink::kRetryLimit);
}

TEST_F(ImageUploadTest, PictureRequestWithNothingOnScreenSendsTheTestImageToBufferZero) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\x7F'); // the test image, as the view reads it
    link.SetPendingCommand(Pending::None);
    socket.Feed("Z~?\x17");
    CheckConnectionAnswered();
    // The test image is written to its path and then loaded from there.
    EXPECT_EQ(host.loadedPaths, QStringList({bitmap::TestImagePath()}));
    EXPECT_TRUE(QFile::exists(bitmap::TestImagePath()));
    EXPECT_EQ(host.popupLines[2], "Uploading...Test image to Buffer 0");
    AckAll();
    EXPECT_EQ(Chunks().size(), 432);
    EXPECT_EQ(Chunks().last(), std::make_pair(0, 431));
    EXPECT_EQ(host.status, "Finished Uploading");
}

// Without its test image the raster would still hold the picture sent before.
TEST_F(ImageUploadTest, TestImageThatCannotBeWrittenSendsNothing) {
    const QString path = bitmap::TestImagePath();
    QFile::remove(path);
    // A directory at the test image's path makes writing the file fail.
    ASSERT_TRUE(QDir().mkpath(path + "/in-the-way"));
    link.SetPendingCommand(Pending::None);
    socket.Feed("Z~?\x17");
    CheckConnectionAnswered();
    // The directory is removed so the path is free again.
    QDir(path).removeRecursively();
    EXPECT_TRUE(Chunks().isEmpty());
    EXPECT_EQ(host.status, "Upload stopped: the test image could not be written to " + path);
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
}

TEST_F(ImageUploadTest, ToOrvanWithNothingOnScreenSendsNothing) {
    transfers.ToOrvan();
    loop.Drain();
    EXPECT_EQ(host.status, "Please select an image from the Thumbnail view to upload.");
    EXPECT_TRUE(socket.Sent().isEmpty());
    EXPECT_FALSE(link.TransferInProgress());
}

TEST_F(ImageUploadTest, ToOrvanKeepsTheHighlightedThumbnail) {
    host.shownFile = "/p/shown.bmp";
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    transfers.ToOrvan();
    CheckConnectionAnswered();
    EXPECT_EQ(host.highlightClears, 0);
    EXPECT_FALSE(link.KeepSelection());
}

TEST_F(ImageUploadTest, AbortSendsTheAbortFrameAndFreesTheWindow) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.uploadList = QStringList{"/p/a.bmp", "/p/b.bmp"};
    // Start 3 with two files gives buffers 3 and 4, and the first picture goes to buffer 4.
    host.uploadStart = 3;
    transfers.Upload();
    CheckConnectionAnswered();
    // One chunk is acknowledged, so the abort comes while the next chunk is in flight.
    socket.Feed(kAck);
    link.Abort();
    // Second byte: upload index 0 - current image 3 + last buffer 4.
    ASSERT_EQ(socket.LastSent().size(), 774);
    EXPECT_EQ(socket.LastSent(),
              FrameCodec::Frame(QByteArray::fromHex("3b0101ff") + QByteArray(768, ';')));
    EXPECT_EQ(host.status, "Uploading aborted by user....");
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_TRUE(host.IsEnabled(kUpload));
    EXPECT_FALSE(host.popupOpen);
    // The acknowledgement of the chunk in flight is dropped.
    socket.Feed(kAck);
    loop.Advance(DeviceLink::kStaleQuietMs);
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    // The abort frame is still the last thing sent: the late acknowledgement sent nothing further.
    EXPECT_EQ(socket.LastSent().size(), 774);
}

TEST_F(ImageUploadTest, PeerClosingDuringAnUploadEndsIt) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    CheckConnectionAnswered();
    socket.Feed(kAck);
    socket.PeerClose();
    EXPECT_EQ(host.status, "Connection Closed..");
    // A close is not reported as a user abort.
    EXPECT_FALSE(host.timedStatuses.contains("Uploading aborted by user...."));
    EXPECT_EQ(boxes.Texts(),
              QStringList{"The controller closed the connection while the picture shown.bmp was "
                          "sent to buffer 0.\nThe upload was stopped; 0 picture(s) before it were "
                          "sent whole."});
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_TRUE(host.IsEnabled(kConnect));
    EXPECT_FALSE(host.IsEnabled(kToOrvan));
    EXPECT_FALSE(host.IsEnabled(kUpload));
}

// Abort in the 100 ms before the check-connection reply used to leave its timeout
// running: the reconnection it started restarted the aborted upload.
TEST_F(ImageUploadTest, AbortDuringTheCheckConnectionWaitStaysAborted) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    loop.Drain();
    ASSERT_EQ(link.PendingCommand(), Pending::CheckConnection);
    loop.PostMessage(WM_ON_DEVICE_ABORT, 0);
    loop.Drain();
    EXPECT_EQ(host.status, "Uploading aborted by user....");

    socket.Feed(ident); // the late reply is dropped
    loop.Advance(10000);
    // Ten seconds pass with no second socket, so no reconnection restarts the upload.
    EXPECT_EQ(socket.Creates(), 1);
    EXPECT_TRUE(Chunks().isEmpty());
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    EXPECT_TRUE(host.IsEnabled(kToOrvan));
}

// The reconnection shows the connecting window, whose Abort ends it for good.
TEST_F(ImageUploadTest, AbortDuringTheReconnectionStopsItAndNothingRestarts) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    loop.Drain();
    loop.Advance(100); // no check-connection reply: reconnect
    // A second socket shows that the reconnection began.
    ASSERT_EQ(socket.Creates(), 2);
    EXPECT_TRUE(host.popupOpen);
    EXPECT_EQ(host.popupTitle, "Connecting...");

    loop.PostMessage(WM_ON_DEVICE_ABORT, 0);
    loop.Drain();
    EXPECT_EQ(host.status, "Connection Aborted...");
    EXPECT_FALSE(host.popupOpen);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_TRUE(host.IsEnabled(kConnect));
    loop.Advance(10000);
    // No outcome of the stopped reconnection appears later.
    EXPECT_FALSE(host.timedStatuses.contains("Reconnection failed..."));
    EXPECT_EQ(host.status, "Connection Aborted...");
    EXPECT_TRUE(Chunks().isEmpty());
}

// A garbled check-connection reply reconnects; its 100 ms timeout used to run on and
// reconnect a second time mid-upload, and that restart sent the test image to buffer
// 0 - 1 = 0xFF.
TEST_F(ImageUploadTest, RestartAfterAReconnectionRepeatsExactlyWhatWasChosen) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    loop.Drain();
    // A garbled reply starts the reconnection, which creates the second socket.
    socket.Feed("XYZ");
    loop.Drain();
    ASSERT_EQ(socket.Creates(), 2);
    socket.CompleteConnect();
    loop.Drain();
    ASSERT_EQ(Chunks().size(), 1);
    // Each acknowledgement is followed by 5 ms, 500 ms in all, well past the 100 ms
    // check-connection timeout, which must not start another reconnection.
    for (int i = 0; i < 100; ++i) {
        socket.Feed(kAck);
        loop.Advance(5);
    }
    AckAll();
    // Still two sockets: exactly one reconnection took place.
    EXPECT_EQ(socket.Creates(), 2);
    EXPECT_EQ(host.loadedPaths, QStringList({"/p/shown.bmp"}));
    const QList<std::pair<int, int>> chunks = Chunks();
    ASSERT_EQ(chunks.size(), 432);
    for (const auto& [buffer, chunk] : chunks)
        ASSERT_EQ(buffer, 0) << chunk;
    EXPECT_EQ(host.status, "Finished Uploading");
}

// The list dialog keeps the list within the buffers; a start near the end that slips
// through still never names a buffer the controller lacks.
TEST_F(ImageUploadTest, NoChunkNamesABufferBeyondTheLast) {
    Identified("5504cc"); // four buffers: 0 .. 3
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.uploadList = QStringList{"/p/a.bmp", "/p/b.bmp"};
    // Start 3 with two files would need buffers 3 and 4. Buffer 4 does not exist, so nothing is
    // sent.
    host.uploadStart = 3;
    transfers.Upload();
    CheckConnectionAnswered();
    EXPECT_TRUE(Chunks().isEmpty());
    EXPECT_EQ(host.status, "Upload stopped: the controller has no buffer 4.");
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_TRUE(host.IsEnabled(kUpload));
    EXPECT_FALSE(host.popupOpen);
}

} // namespace
