#include "tests/device/TransferFixture.h"

namespace {

using namespace ids;
using Pending = DeviceLink::Pending;

const QByteArray kAck = QByteArray::fromHex("3b000000");

class ImageUploadTest : public TransferFixture {
protected:
    void SetUp() override { Identified("5520cc"); }

    // Chunk frames sent, as (buffer, chunk).
    QList<std::pair<int, int>> Chunks() const {
        QList<std::pair<int, int>> chunks;
        for (const QByteArray& frame : socket.Sent())
            if (frame.size() == 1030 && frame[0] == ';')
                chunks.append({quint8(frame[1]), quint8(frame[2]) << 8 | quint8(frame[3])});
        return chunks;
    }
    // The raster a buffer received, from its chunk frames in order.
    QByteArray SentRaster(int buffer) const {
        QByteArray raster;
        for (const QByteArray& frame : socket.Sent())
            if (frame.size() == 1030 && frame[0] == ';' && quint8(frame[1]) == buffer)
                raster += frame.mid(4, 1024);
        return raster;
    }
    void AckAll(const QByteArray& reply = kAck) {
        while (link.PendingCommand() == Pending::UploadChunk)
            socket.Feed(reply);
    }
};

TEST_F(ImageUploadTest, ListIsSentFromItsEndIntoBuffersCountingDown) {
    const QStringList files{"/p/a.bmp", "/p/b.jpg", "/p/c.gif"};
    for (int i = 0; i < 3; ++i)
        host.rasters[files[i]] = QByteArray(bitmap::kRasterBytes, char('a' + i));
    host.uploadList = files;
    host.uploadStart = 5;
    transfers.Upload();
    EXPECT_EQ(upload().LastBuffer(), 7);
    CheckConnectionAnswered();
    EXPECT_EQ(host.popupTitle, "Please Wait..");
    EXPECT_EQ(host.popupLines[2], "Uploading...c.gif to Buffer 7");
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

TEST_F(ImageUploadTest, RefusedChunkIsReportedAndTheNextOneSent) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\x7F');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    CheckConnectionAnswered();
    socket.Feed(QByteArray::fromHex("21000000"));
    EXPECT_EQ(host.secondStatus, "Received error");
    EXPECT_EQ(Chunks().last(), std::make_pair(0, 1));
    AckAll(QByteArray::fromHex("21000000"));
    // A refused last chunk still ends the image: nothing more is sent, the window is free.
    EXPECT_EQ(Chunks().size(), 432);
    EXPECT_EQ(host.status, "Finished Uploading");
    EXPECT_TRUE(host.IsEnabled(kToOrvan));
}

TEST_F(ImageUploadTest, PictureRequestWithNothingOnScreenSendsTheTestImageToBufferZero) {
    link.SetPendingCommand(Pending::None);
    socket.Feed("Z~?\x17");
    CheckConnectionAnswered();
    EXPECT_EQ(host.loadedPaths, QStringList({bitmap::TestImagePath()}));
    EXPECT_TRUE(QFile::exists(bitmap::TestImagePath()));
    EXPECT_EQ(host.popupLines[2], "Uploading...Test image to Buffer 0");
    AckAll();
    EXPECT_EQ(Chunks().size(), 432);
    EXPECT_EQ(Chunks().last(), std::make_pair(0, 431));
    EXPECT_EQ(host.status, "Finished Uploading");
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
    host.uploadStart = 3;
    transfers.Upload();
    CheckConnectionAnswered();
    socket.Feed(kAck);
    link.Abort();
    // Second byte: upload index 0 - current image 3 + last buffer 4.
    ASSERT_EQ(socket.LastSent().size(), 774);
    EXPECT_EQ(socket.LastSent(),
              FrameCodec::Frame(QByteArray::fromHex("3b0101ff") + QByteArray(768, ';')));
    EXPECT_EQ(host.status, "Uploading aborted by user....");
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    EXPECT_TRUE(host.IsEnabled(kUpload));
    EXPECT_FALSE(host.popupOpen);
}

TEST_F(ImageUploadTest, PeerClosingDuringAnUploadEndsIt) {
    host.raster = QByteArray(bitmap::kRasterBytes, '\1');
    host.shownFile = "/p/shown.bmp";
    transfers.ToOrvan();
    CheckConnectionAnswered();
    socket.Feed(kAck);
    socket.PeerClose();
    EXPECT_EQ(host.status, "Connection Closed..");
    EXPECT_TRUE(host.timedStatuses.contains("Uploading aborted by user...."));
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_TRUE(host.IsEnabled(kConnect));
}

} // namespace
