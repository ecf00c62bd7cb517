/*
 * Drives image downloads through the transfer fixture's simulated socket, event loop and host. It
 * checks what reaches the raster, the patient folder, the counter file, the status lines and the
 * message boxes. A framed line is a 4-byte header carrying the line number and a check byte,
 * followed by 128 pixel bytes; 3456 lines complete an image, which is saved under the next free
 * suffix before the counter is written. A bad or missing line puts the link into a resync. Once
 * the controller is quiet, the image is asked for again from the first missing line, up to the
 * retry limit, after which the download ends and names the lost image. Other tests cover
 * controller messages mixed into the stream, aborts, peer closes, refused starts, send-key
 * downloads, and models identified with code 0x00.
 */
#include "tests/device/TransferFixture.h"

namespace {

using namespace ids;
using Operation = DeviceLink::Operation;
using Pending = DeviceLink::Pending;

class ImageDownloadTest : public TransferFixture {
protected:
    // Each test starts from a controller with model number 32 and model code 0xCC, decoded as in
    // the codec test.
    void SetUp() override { Identified("5520cc"); }
    // Reads the text log as written so far. Tests that check it switch logging on first.
    QString Log() const { return QString::fromLatin1(ReadFileBytes(link.Log().TextLogPath())); }
};

struct Placement {
    int line;
    int offset;
};
class LinePlacement : public ImageDownloadTest, public testing::WithParamInterface<Placement> {};

TEST_P(LinePlacement, LineLandsAtItsRowAndColumn) {
    EXPECT_EQ(ImageDownload::LineOffset(GetParam().line), GetParam().offset);
    StartDownload(0, 0);
    // Earlier lines hold 0x01, so only the line under test holds 0x5A, which the count below
    // relies on.
    for (int line = 0; line < GetParam().line; ++line)
        socket.Feed(FramedLine(line, QByteArray(128, '\1')));
    const QByteArray pixels(128, '\x5A');
    socket.Feed(FramedLine(GetParam().line, pixels));
    // The last line ends the image, which is saved and cleared: the offset alone tells.
    if (GetParam().line == 3455)
        return;
    EXPECT_EQ(download().Raster().mid(GetParam().offset, 128), pixels);
    // Exactly 128 bytes of 0x5A show that the line was written once and nowhere else.
    EXPECT_EQ(download().Raster().count('\x5A'), 128);
    // The counter then names the next line expected.
    EXPECT_EQ(download().LineCounter(), GetParam().line + 1);
}
INSTANTIATE_TEST_SUITE_P(Lines, LinePlacement,
                         testing::Values(Placement{0, 575 * 768}, Placement{5, 575 * 768 + 640},
                                         Placement{6, 574 * 768}, Placement{3454, 512},
                                         Placement{3455, 640}));

struct BadPacket {
    const char* name;
    QByteArray packet;
    const char* logLine;
};
class RejectedLine : public ImageDownloadTest, public testing::WithParamInterface<BadPacket> {};

// Lines 0 and 1 have arrived; the packet after them is not line 2.
TEST_P(RejectedLine, IsLoggedNotStoredAndAskedForAgain) {
    link.Log().SetOn(true);
    StartDownload(0, 0);
    FeedFramedImage(0, 0, 2);
    // The raster is copied first, so any byte the bad packet wrote would show as a difference.
    const QByteArray before = download().Raster();
    // What follows the bad packet in the same stream is dropped with it.
    socket.Feed(GetParam().packet + FramedLine(2, QByteArray(128, '\1')));
    EXPECT_TRUE(Log().contains(GetParam().logLine)) << Log().toStdString();
    EXPECT_EQ(download().Raster(), before);
    EXPECT_EQ(download().LineCounter(), 2);
    // One box is shown whatever kind of bad packet arrived.
    EXPECT_EQ(boxes.Texts(), QStringList{"Communication to Orvan is not possible..."});
    EXPECT_EQ(link.PendingCommand(), Pending::Resync);
    // Once the controller is quiet, the image is asked for again from the missing line.
    socket.Feed(FramedLine(3, QByteArray(128, '\1')));
    loop.Advance(DeviceLink::kStaleQuietMs);
    EXPECT_EQ(ImageRequests().last(), std::make_pair(0, 2));
    EXPECT_EQ(link.RetryCount(), 1);
    FeedFramedImage(0, 2);
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna1.bmp")), ExpectedFile(0));
    EXPECT_EQ(boxes.Shown().size(), 1);
    ExpectDownloadEnded();
}
INSTANTIATE_TEST_SUITE_P(
    Packets, RejectedLine,
    testing::Values(BadPacket{"BadCheckByte",
                              QByteArray::fromHex("3c00024f") + QByteArray(128, '\1'),
                              "Checksum is incorrect.\r\n"},
                    BadPacket{"LineBeyondTheImage",
                              TransferFixture::FramedLine(3456, QByteArray(128, '\1')),
                              "Line Number is incorrect.\r\n"},
                    BadPacket{"LineAhead", TransferFixture::FramedLine(3000, QByteArray(128, '\1')),
                              "Line Number is incorrect.\r\n"},
                    BadPacket{"LineRepeated", TransferFixture::FramedLine(1, QByteArray(128, '\1')),
                              "Line Number is incorrect.\r\n"},
                    BadPacket{"NoHeader", QByteArray(132, '\1'), "Header is incorrect.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines 0-99, then 3000 onwards: nothing of it is saved until the gap is filled.
TEST_F(ImageDownloadTest, AGapIsAskedForAgainAndTheImageSavedOnlyWhole) {
    StartDownload(0, 0);
    FeedFramedImage(0, 0, 100);
    FeedFramedImage(0, 3000);
    EXPECT_FALSE(QFile::exists(PatientFile("Anna1.bmp")));
    loop.Advance(DeviceLink::kStaleQuietMs);
    EXPECT_EQ(ImageRequests().last(), std::make_pair(0, 100));
    FeedFramedImage(0, 100);
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna1.bmp")), ExpectedFile(0));
    EXPECT_EQ(host.status, "Finished downloading");
}

// The controller never sends the missing lines: the image is not saved, the user is told
// which one, and the images before it stay.
TEST_F(ImageDownloadTest, AGapThatIsNeverFilledEndsTheDownloadNamingTheImage) {
    // With the counter at 7, the first saved image is named Anna8.
    host.suffixCounter = 7;
    StartDownload(2, 4);
    FeedFramedImage(2);
    FeedFramedImage(3, 0, 100);
    for (int attempt = 0; attempt <= DeviceLink::kRetryLimit; ++attempt) {
        FeedFramedImage(3, 3000, 3010);
        loop.Advance(DeviceLink::kStaleQuietMs);
    }
    // Two first requests, for buffers 2 and 3, plus one per retry.
    EXPECT_EQ(ImageRequests().size(), 2 + DeviceLink::kRetryLimit);
    // The first box comes from the first bad stream. The second names buffer 3 as image 2 of the
    // range 2 to 4, and as image 4 on the controller, one above the buffer number.
    EXPECT_EQ(boxes.Texts(),
              QStringList({"Communication to Orvan is not possible...",
                           "Image 2 of 3 (image 4 on the controller) arrived incomplete: 100 of "
                           "3456 lines.\nIt was not saved; the 1 image(s) before it were saved, "
                           "the last as Anna8.bmp."}));
    EXPECT_EQ(host.status, "Cannot download the image properly...So aborting...");
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna8.bmp")), ExpectedFile(2));
    EXPECT_FALSE(QFile::exists(PatientFile("Anna9.bmp")));
    // The counter stays at the last saved image, 8. The lost image does not advance it.
    EXPECT_EQ(CounterFile(), "8");
    loop.Advance(DeviceLink::kStaleQuietMs);
    ExpectDownloadEnded();
}

// The controller's send key and picture requests between lines and before the speed
// reply are neither lines nor replies, and start nothing.
TEST_F(ImageDownloadTest, ControllerMessagesDuringADownloadAreNotTakenForItsReplies) {
    const QByteArray sendKey("Z~=\x15"), picture("Z~?\x17");
    // The choice {1, 1} leads to requests for buffer 0, as in the other tests, so the numbers
    // chosen here are one above the buffers.
    host.downloadChoice = DeviceLinkHost::DownloadChoice{1, 1, host.patientFolder};
    transfers.Download();
    loop.Drain();
    // The send-key message arrives in the same read as the check-connection reply, ahead of it. It
    // must be skipped, not taken as the reply or as a new download.
    socket.Feed(sendKey + ident);
    loop.Drain();
    // Likewise, the picture request comes ahead of the speed reply in one read.
    socket.Feed(picture + QByteArray::fromHex("3e0001"));
    loop.Drain();
    const QByteArray raster = orvansim::PatternRaster(0);
    for (int line = 0; line < orvansim::kLinesPerImage; ++line) {
        const QByteArray packet =
            FramedLine(line, QByteArrayView(raster).sliced(orvansim::LineOffset(line), 128));
        socket.Feed(line % 500 == 7 ? sendKey + packet : packet);
    }
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna1.bmp")), ExpectedFile(0));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(socket.Sent().size(), 3); // check connection, speed, one image request
    EXPECT_EQ(host.status, "Finished downloading");
}

// After the first bad packet a flood of them costs no further box: the log keeps them.
TEST_F(ImageDownloadTest, OneBoxPerImageWhateverTheControllerSends) {
    // Each round feeds 50 unframed 132-byte packets, then waits out the quiet period.
    StartDownload(0, 1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (int i = 0; i < 50; ++i)
            socket.Feed(QByteArray(132, char(i)));
        loop.Advance(DeviceLink::kStaleQuietMs);
    }
    EXPECT_EQ(boxes.Shown().size(), 1);
    // Each round counts as one retry, not one per packet.
    EXPECT_EQ(link.RetryCount(), 5);
}

TEST_F(ImageDownloadTest, UnansweredSpeedCommandIsSentAgainThenTheDownloadEnds) {
    host.downloadChoice = DeviceLinkHost::DownloadChoice{1, 1, host.patientFolder};
    transfers.Download();
    CheckConnectionAnswered();
    // Counts the frames sent so far whose first byte marks a speed command, so each resend shows
    // as one more.
    const auto speedCommands = [&] {
        return std::count_if(socket.Sent().begin(), socket.Sent().end(),
                             [](const QByteArray& frame) { return frame[0] == '>'; });
    };
    for (int retry = 1; retry <= DeviceLink::kRetryLimit; ++retry) {
        loop.Advance(DeviceLink::kReplyTimeoutMs);
        // After retry n there are 1 + n speed commands in all.
        EXPECT_EQ(speedCommands(), 1 + retry);
    }
    // One timeout past the limit ends the download, with one box and the aborting status.
    loop.Advance(DeviceLink::kReplyTimeoutMs);
    EXPECT_EQ(host.status, "Cannot download the image properly...So aborting...");
    EXPECT_EQ(boxes.Texts().size(), 1);
    loop.Advance(DeviceLink::kStaleQuietMs);
    ExpectDownloadEnded();
}

TEST_F(ImageDownloadTest, SplitLineIsReassembledWithItsLogLines) {
    link.Log().SetOn(true);
    StartDownload(0, 0);
    FeedFramedImage(0, 0, 0x102);
    const QByteArray packet = FramedLine(0x102, QByteArray(128, '\x33'));
    // Only 100 of the packet's 132 bytes arrive. They are held as carry-over, and the socket is
    // left with nothing unread.
    socket.Feed(packet.first(100));
    EXPECT_EQ(download().CarryOverCount(), 100);
    EXPECT_EQ(socket.BytesAvailable(), 0);
    // The remaining 32 bytes complete the packet, which is stored and leaves no carry-over.
    socket.Feed(packet.sliced(100));
    EXPECT_EQ(download().CarryOverCount(), 0);
    EXPECT_EQ(download().Raster().mid(ImageDownload::LineOffset(0x102), 128), packet.sliced(4));
    EXPECT_TRUE(Log().endsWith("Recvd1:100, 0x3c, 0x01, 0x02, 0x4f, Line: 258\r\n"
                               "Marker at 0, Back Buffer Count: 0\r\n"
                               "Recvd2:32, 0x3c, 0x01, 0x02, 0x4f, Line: 258\r\n"))
        << Log().toStdString();
}

TEST_F(ImageDownloadTest, LineSplitAtAnyPlaceIsReassembled) {
    StartDownload(0, 0);
    socket.Feed(FramedLine(0, QByteArray(128, '\0')));
    for (int cut = 1; cut < 132; ++cut) {
        const QByteArray packet = FramedLine(cut, QByteArray(128, char(cut)));
        socket.Feed(packet.first(cut));
        socket.Feed(packet.sliced(cut));
        EXPECT_EQ(download().Raster().mid(ImageDownload::LineOffset(cut), 128), packet.sliced(4))
            << cut;
        EXPECT_EQ(download().CarryOverCount(), 0) << cut;
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(ImageDownloadTest, BytesBeforeTheFirstMarkerAreDropped) {
    StartDownload(0, 0);
    const QByteArray packet = FramedLine(0, QByteArray(128, '\x44'));
    // The three bytes before the marker are discarded, so only the 40 packet bytes are carried
    // over.
    socket.Feed("xyz" + packet.first(40));
    EXPECT_EQ(download().CarryOverCount(), 40);
    socket.Feed(packet.sliced(40));
    EXPECT_EQ(download().Raster().mid(ImageDownload::LineOffset(0), 128), packet.sliced(4));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(ImageDownloadTest, RangeIsSavedAsNumberedImagesAndTheCounterKept) {
    host.suffixCounter = 7;
    // Buffers 2 to 4 become Anna8, Anna9 and Anna10, and the counter ends at 10.
    StartDownload(2, 4);
    for (int buffer = 2; buffer <= 4; ++buffer)
        FeedFramedImage(buffer);
    const QStringList names{"Anna8.bmp", "Anna9.bmp", "Anna10.bmp"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFileBytes(PatientFile(names[i])), ExpectedFile(2 + i))
            << names[i].toStdString();
    EXPECT_EQ(CounterFile(), "10");
    EXPECT_EQ(host.thumbnails,
              QStringList({PatientFile(names[0]), PatientFile(names[1]), PatientFile(names[2])}));
    // The last image saved is the one shown.
    EXPECT_EQ(host.shownFile, PatientFile("Anna10.bmp"));
    EXPECT_EQ(ImageRequests(), (QList<std::pair<int, int>>{{2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(host.status, "Finished downloading");
    ExpectDownloadEnded();
    EXPECT_FALSE(host.popupOpen);
}

// Another workstation (or a copy by hand) has already used the next numbers: they are
// passed over, the files stay as they were, and the counter moves past them.
TEST_F(ImageDownloadTest, AnImageOfTheSameNumberIsNeverReplaced) {
    host.suffixCounter = 7;
    WriteFileBytes(PatientFile("Anna8.bmp"), "taken by another workstation");
    WriteFileBytes(PatientFile("Anna9.bmp"), "and this one");
    StartDownload(2, 2);
    // Suffixes 8 and 9 are taken, so the image goes to 10 and the counter moves to 10, not 8.
    FeedFramedImage(2);
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna8.bmp")), "taken by another workstation");
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna9.bmp")), "and this one");
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna10.bmp")), ExpectedFile(2));
    EXPECT_EQ(host.thumbnails, QStringList{PatientFile("Anna10.bmp")});
    EXPECT_EQ(CounterFile(), "10");
    EXPECT_EQ(QDir(host.patientFolder).entryList(QDir::Files).size(), 4); // no scratch left
}

TEST_F(ImageDownloadTest, CounterIsWrittenAfterEverySavedImage) {
    host.suffixCounter = 7;
    StartDownload(2, 4);
    FeedFramedImage(2);
    EXPECT_EQ(CounterFile(), "8");
    FeedFramedImage(3, 0, 100);
    // A partial image 3 leaves the counter at 8.
    EXPECT_EQ(CounterFile(), "8");
}

TEST_F(ImageDownloadTest, AbortMidImageKeepsSavedImagesAndWritesTheCounter) {
    host.suffixCounter = 7;
    StartDownload(2, 4);
    FeedFramedImage(2);
    FeedFramedImage(3, 0, 50);
    // The abort is posted as a message and takes effect when the loop drains.
    loop.PostMessage(WM_ON_DEVICE_ABORT, 0);
    loop.Drain();
    EXPECT_EQ(host.status, "Download aborted by user....");
    // The rest of the request is dropped, not taken for lines or controller messages.
    FeedFramedImage(3, 50, 60);
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna8.bmp")), ExpectedFile(2));
    EXPECT_FALSE(QFile::exists(PatientFile("Anna9.bmp")));
    EXPECT_EQ(CounterFile(), "8");
    loop.Advance(DeviceLink::kStaleQuietMs);
    ExpectDownloadEnded();
    EXPECT_FALSE(host.progressBarShown);
}

TEST_F(ImageDownloadTest, StalledLinesAreRequestedAgainEightTimesThenAborted) {
    host.suffixCounter = 3;
    StartDownload(0, 1);
    FeedFramedImage(0);
    FeedFramedImage(1, 0, 700);
    const qsizetype before = ImageRequests().size();
    for (int retry = 1; retry <= DeviceLink::kRetryLimit; ++retry) {
        loop.Advance(ImageDownload::kLineTimeoutMs);
        EXPECT_EQ(host.secondStatus, "Download timeout........");
        EXPECT_EQ(ImageRequests().last(), std::make_pair(1, 700)) << retry;
    }
    EXPECT_EQ(ImageRequests().size(), before + DeviceLink::kRetryLimit);
    // The next timeout is past the limit and aborts the download.
    loop.Advance(ImageDownload::kLineTimeoutMs);
    EXPECT_EQ(host.secondStatus, "Cannot download the image properly...So aborting...");
    EXPECT_TRUE(host.timedStatuses.contains("Cannot download the image properly...So aborting..."));
    // Nobody pressed Abort: the status says what happened, the box which image it cost.
    EXPECT_EQ(host.status, "Cannot download the image properly...So aborting...");
    EXPECT_EQ(boxes.Texts(),
              QStringList{"Image 2 of 2 (image 2 on the controller) arrived incomplete: 700 of "
                          "3456 lines.\nIt was not saved; the 1 image(s) before it were saved, "
                          "the last as Anna4.bmp."});
    // Image 0 was saved as Anna4 from counter 3. The lost image 1 does not advance the counter.
    EXPECT_EQ(CounterFile(), "4");
    EXPECT_EQ(link.CurrentOperation(), Operation::Idle);
    EXPECT_FALSE(loop.IsTimerRunning(kDownloadTimer));
    // Ten more timeouts send nothing, since the download timer has stopped.
    loop.Advance(10 * ImageDownload::kLineTimeoutMs);
    EXPECT_EQ(ImageRequests().size(), before + DeviceLink::kRetryLimit);
}

TEST_F(ImageDownloadTest, ALineBeforeTheTimeoutResetsTheRetries) {
    StartDownload(0, 0);
    loop.Advance(ImageDownload::kLineTimeoutMs);
    EXPECT_EQ(link.RetryCount(), 1);
    socket.Feed(FramedLine(0, QByteArray(128, '\1')));
    // A good line brings the retry count back to 0.
    EXPECT_EQ(link.RetryCount(), 0);
}

TEST_F(ImageDownloadTest, PeerClosingMidImageAbortsTellsWhatWasKeptAndKeepsTheCounter) {
    host.suffixCounter = 1;
    StartDownload(0, 2);
    FeedFramedImage(0);
    FeedFramedImage(1, 0, 10);
    socket.PeerClose();
    // Image 0 was saved as Anna2 before the close. Image 1 had only 10 lines and is lost.
    EXPECT_EQ(CounterFile(), "2");
    EXPECT_TRUE(QFile::exists(PatientFile("Anna2.bmp")));
    EXPECT_TRUE(host.IsEnabled(kConnect));
    // Nothing is connected: no transfer can be started until Connect.
    for (int id : {kDownload, kUpload, kToOrvan, kDisconnect, kAbort})
        EXPECT_FALSE(host.IsEnabled(id)) << id;
    EXPECT_FALSE(loop.IsTimerRunning(kDownloadTimer));
    EXPECT_EQ(host.status, "Connection Closed..");
    EXPECT_EQ(boxes.Texts(),
              QStringList{"The controller closed the connection during image 2 of 3 (image 2 on "
                          "the controller).\nThat image was not saved; the 1 image(s) before it "
                          "were saved, the last as Anna2.bmp."});
}

TEST_F(ImageDownloadTest, BackupPatientIsRefusedBeforeAnythingIsSent) {
    const Operation before = link.CurrentOperation();
    // A patient id under Backup is refused before any command goes out.
    host.patientId = "Backup\\Smith";
    host.downloadChoice = DeviceLinkHost::DownloadChoice{1, 1, host.patientFolder};
    transfers.Download();
    loop.Drain();
    EXPECT_EQ(boxes.LastText(), "Images cannot be downloaded into a backup patient.\n"
                                "Please open or create a patient first.");
    EXPECT_EQ(boxes.Shown().last().caption, "Alert");
    link.SetPendingCommand(Pending::None);
    // A send key arriving afterwards is refused too, showing a second box while still sending
    // nothing.
    socket.Feed("Z~=\x15");
    loop.Drain();
    EXPECT_EQ(boxes.Shown().size(), 2);
    EXPECT_TRUE(socket.Sent().isEmpty());
    EXPECT_EQ(link.CurrentOperation(), before);
    EXPECT_FALSE(link.TransferInProgress());
}

TEST_F(ImageDownloadTest, RefusedCounterLeavesEverythingAsItWas) {
    const Operation before = link.CurrentOperation();
    // Without a counter value the download never starts, so nothing is sent and no file is made.
    host.suffixCounter.reset();
    host.downloadChoice = DeviceLinkHost::DownloadChoice{1, 1, host.patientFolder};
    transfers.Download();
    loop.Drain();
    EXPECT_TRUE(socket.Sent().isEmpty());
    EXPECT_EQ(link.CurrentOperation(), before);
    EXPECT_FALSE(QFile::exists(PatientFile("Annaset")));
}

TEST_F(ImageDownloadTest, SendKeyDownloadCannotBeAbortedBeforeItsFirstImage) {
    // Mode 1 makes the send key download the model's whole buffer range.
    host.toPcMode = 1;
    host.suffixCounter = 0;
    link.SetPendingCommand(Pending::None);
    // With no command pending, the send key starts the download at once. The range ends at buffer
    // 31, the last of the model's 32.
    socket.Feed("Z~=\x15");
    EXPECT_EQ(socket.Sent().size(), 1); // the speed command, no check connection
    EXPECT_EQ(download().LastBuffer(), 31);
    socket.Feed(QByteArray::fromHex("3e0001"));
    loop.Drain();
    FeedFramedImage(0, 0, 20);
    // Before the first image completes, Abort is disabled and the call changes nothing.
    link.Abort();
    EXPECT_FALSE(host.IsEnabled(kAbort));
    EXPECT_TRUE(link.TransferInProgress());
    // Completing image 0 saves it and clears the pending automatic download, so the next Abort
    // takes effect.
    FeedFramedImage(0, 20);
    EXPECT_TRUE(QFile::exists(PatientFile("Anna1.bmp")));
    EXPECT_FALSE(download().AutomaticDownloadPending());
    link.Abort();
    EXPECT_EQ(host.status, "Download aborted by user....");
    EXPECT_EQ(CounterFile(), "1");
}

// The first image can no longer come once the link is gone: the download ends with it,
// instead of timing out into "Orvan not connected.." and leaving Abort dead for good.
TEST_F(ImageDownloadTest, PeerClosingBeforeTheFirstSendKeyImageEndsThatDownload) {
    host.toPcMode = 1;
    host.suffixCounter = 0;
    link.SetPendingCommand(Pending::None);
    SendKeyAccepted();
    FeedFramedImage(0, 0, 20);
    socket.PeerClose();
    // The close ends the automatic download as well: nothing is pending, the link is idle and the
    // timer has stopped.
    EXPECT_FALSE(download().AutomaticDownloadPending());
    EXPECT_EQ(link.CurrentOperation(), Operation::Idle);
    EXPECT_FALSE(link.TransferInProgress());
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    EXPECT_FALSE(loop.IsTimerRunning(kDownloadTimer));
    EXPECT_EQ(host.status, "Connection Closed..");
    loop.Advance(ImageDownload::kLineTimeoutMs);
    // After a further line timeout only the close box exists. No timeout message is added.
    EXPECT_EQ(boxes.Texts(),
              QStringList{"The controller closed the connection during image 1 of 32 (image 1 on "
                          "the controller).\nThat image was not saved; no image of this download "
                          "was saved."});
}

// A controller that reports no buffers still ends the send-key download after buffer 0,
// instead of counting through buffers that never end it.
TEST_F(ImageDownloadTest, SendKeyOnAControllerWithoutBuffersEndsAfterBufferZero) {
    host.toPcMode = 1;
    host.suffixCounter = 0;
    link.SetPendingCommand(Pending::CheckConnection);
    // Re-identifying with model number 0 leaves the controller with no buffers.
    socket.Feed(QByteArray::fromHex("5500cc"));
    loop.Drain();
    link.SetPendingCommand(Pending::None);
    SendKeyAccepted();
    FeedFramedImage(0);
    EXPECT_EQ(host.status, "Finished downloading");
    EXPECT_EQ(link.CurrentOperation(), Operation::Idle);
    // Only buffer 0 is requested, and the download finishes after it.
    EXPECT_EQ(ImageRequests(), (QList<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(CounterFile(), "1");
}

TEST_F(ImageDownloadTest, SendKeyWithImageOnScreenModeFetchesBufferZeroOnly) {
    // Mode 0 fetches buffer 0 only.
    host.toPcMode = 0;
    link.SetPendingCommand(Pending::None);
    SendKeyAccepted();
    FeedFramedImage(0);
    EXPECT_EQ(host.status, "Finished downloading");
    EXPECT_EQ(ImageRequests(), (QList<std::pair<int, int>>{{0, 0}}));
}

class RawDownloadTest : public TransferFixture {
protected:
    // A header alone: a framed line with no pixels, four bytes long.
    static QByteArray Header(int line) { return FramedLine(line, {}); }
};

TEST_F(RawDownloadTest, StreamedLinesHaveOneHeaderPerImage) {
    // With model code 0x00 and model number 16, one header followed by the 3456 bare 128-byte
    // lines makes a whole image.
    Identified("551000");
    StartDownload(1, 1);
    const QByteArray raster = orvansim::PatternRaster(1);
    socket.Feed(Header(0));
    for (int line = 0; line < orvansim::kLinesPerImage; ++line)
        socket.Feed(raster.mid(orvansim::LineOffset(line), 128));
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna1.bmp")), ExpectedFile(1));
    EXPECT_EQ(host.status, "Finished downloading");
}

TEST_F(RawDownloadTest, PacedModelsRequestEveryLinesPerRequestAndRefetchABadImage) {
    // Model number 32 with code 0x00: every line carries a header, and a new request goes out
    // every downloadSpeed lines.
    Identified("552000");
    host.downloadSpeed = 1000;
    host.downloadChoice = DeviceLinkHost::DownloadChoice{1, 1, host.patientFolder};
    transfers.Download();
    CheckConnectionAnswered();
    // The speed reply 0x03E8 is 1000, matching downloadSpeed.
    socket.Feed(QByteArray::fromHex("3e03e8"));
    loop.Drain();
    const QByteArray raster = orvansim::PatternRaster(0);
    const auto feedLine = [&](int line, char marker) {
        QByteArray header = Header(line);
        header[0] = marker;
        socket.Feed(header + raster.mid(orvansim::LineOffset(line), 128));
    };
    for (int line = 0; line < 1000; ++line)
        feedLine(line, '<');
    EXPECT_EQ(ImageRequests(), (QList<std::pair<int, int>>{{0, 0}, {0, 1000}}));
    // Each header costs at least kRawHeaderPaceMs of sleep, for 1000 headers here.
    EXPECT_GE(loop.SleptMs(), 1000 * ImageDownload::kRawHeaderPaceMs);
    // A line without its marker spoils the image: it is fetched again once complete.
    feedLine(1000, 'x');
    loop.Advance(ImageDownload::kLineTimeoutMs);
    for (int line = 1000; line < orvansim::kLinesPerImage; ++line)
        feedLine(line, '<');
    EXPECT_FALSE(QFile::exists(PatientFile("Anna1.bmp")));
    EXPECT_EQ(ImageRequests().last(), std::make_pair(0, 0));
    for (int line = 0; line < orvansim::kLinesPerImage; ++line)
        feedLine(line, '<');
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna1.bmp")), ExpectedFile(0));
    // Only the second, clean pass is saved.
    EXPECT_FALSE(QFile::exists(PatientFile("Anna2.bmp")));
}

} // namespace
