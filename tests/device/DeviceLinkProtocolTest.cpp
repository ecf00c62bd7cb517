/*
 * Tests how DeviceLink reads and writes frames once it is connected. It covers the identification
 * reply, replies split over segments or packed into one, unsolicited messages passed to the
 * transfers, the speed command, upload acknowledgements and image lines. It also covers send
 * errors, paced sends, and the quiet period that drops stale bytes after an aborted download. Each
 * test feeds bytes into the fake socket and checks the status, the pending command, the bytes left
 * unread and the mock calls.
 */
#include "tests/device/DeviceLinkFixture.h"

namespace {

using namespace ids;
using Pending = DeviceLink::Pending;

class DeviceLinkProtocol : public DeviceLinkFixture {};

TEST_F(DeviceLinkProtocol, IdentificationShowsTheModel) {
    Identified("5520cc");
    EXPECT_EQ(host.status, "Model (cc) : 32");
    EXPECT_EQ(link.Identity().modelNumber, 32);
    EXPECT_EQ(link.Identity().modelCode, 0xCC);
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    // After a good reply the identify timer stops and the pending command clears, so no not-found
    // status follows later.
    EXPECT_FALSE(loop.IsTimerRunning(kIdentifyTimer));
    loop.Advance(30000);
    EXPECT_TRUE(host.timedStatuses.isEmpty());
}

TEST_F(DeviceLinkProtocol, ReplySplitOnePlusTwoWaitsForTheRest) {
    Connected();
    socket.Feed("U");
    EXPECT_EQ(host.status, "Connected to 10.0.0.5");
    // A lone first byte stays unread in the socket; the link consumes nothing until the whole
    // three-byte reply has arrived.
    EXPECT_EQ(socket.BytesAvailable(), 1);
    socket.Feed(QByteArray::fromHex("4001"));
    EXPECT_EQ(host.status, "Model (01) : 64");
    EXPECT_EQ(socket.BytesAvailable(), 0);
}

TEST_F(DeviceLinkProtocol, TwoRepliesInOneSegmentAreReadOneByOne) {
    Identified("552000");
    // With no command pending, both bytes are unsolicited messages, and each one starts its own
    // automatic transfer in turn.
    link.SetPendingCommand(Pending::None);
    EXPECT_CALL(transfers, StartAutomaticDownload()).Times(1);
    EXPECT_CALL(transfers, StartAutomaticUpload()).Times(1);
    socket.Feed("=?");
}

// A rejected identification used to leave the socket half up with Connect disabled.
TEST_F(DeviceLinkProtocol, GarbledIdentificationClosesTheLink) {
    Connected();
    socket.Feed("XYZ");
    EXPECT_EQ(boxes.LastText(), "Orvan not connected..");
    EXPECT_EQ(boxes.Shown().last().caption, "Error...");
    EXPECT_EQ(host.status, "Connection Closed..");
    EXPECT_TRUE(host.IsEnabled(kConnect));
    EXPECT_FALSE(host.IsEnabled(kDisconnect));
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_FALSE(host.lamp);
    // The identify timer is stopped as well, so no late not-found status follows.
    loop.Advance(30000);
    EXPECT_FALSE(host.timedStatuses.contains("Orvan not found...."));
}

// One unsolicited-message case: the identity reply that sets the model code, the bytes fed
// afterwards, and how many automatic downloads and uploads they must start.
struct ExtraCase {
    const char* identity;
    const char* messageHex;
    int downloads;
    int uploads;
};

class UnsolicitedMessages : public DeviceLinkProtocol,
                            public testing::WithParamInterface<ExtraCase> {};

TEST_P(UnsolicitedMessages, RouteToTheTransfers) {
    const ExtraCase& c = GetParam();
    Identified(c.identity);
    EXPECT_CALL(transfers, StartAutomaticDownload()).Times(c.downloads);
    EXPECT_CALL(transfers, StartAutomaticUpload()).Times(c.uploads);
    socket.Feed(QByteArray::fromHex(c.messageHex));
    EXPECT_EQ(socket.BytesAvailable(), 0);
}

// The first identity takes four-byte messages and the second takes single bytes. Cases with 0 and
// 0 check that an unrecognised message is still consumed.
INSTANTIATE_TEST_SUITE_P(
    BothModelCodes, UnsolicitedMessages,
    testing::Values(ExtraCase{"5520cc", "5a7e3d15", 1, 0}, ExtraCase{"5520cc", "5a7e3d16", 0, 0},
                    ExtraCase{"5520cc", "5a7e3f17", 0, 1}, ExtraCase{"552000", "3d", 1, 0},
                    ExtraCase{"552000", "3f", 0, 1}, ExtraCase{"552000", "41", 0, 0}));

TEST_F(DeviceLinkProtocol, FramedUnsolicitedMessageWaitsUntilWhole) {
    Identified("5520cc");
    EXPECT_CALL(transfers, StartAutomaticDownload()).Times(0);
    // Half of a framed message triggers nothing; the second half completes it and the download
    // starts.
    socket.Feed(QByteArray::fromHex("5a7e"));
    testing::Mock::VerifyAndClearExpectations(&transfers);
    EXPECT_CALL(transfers, StartAutomaticDownload()).Times(1);
    socket.Feed(QByteArray::fromHex("3d15"));
}

TEST_F(DeviceLinkProtocol, SpeedCommandAndReply) {
    Identified();
    host.downloadSpeed = 300;
    socket.ClearSent();
    link.SendSpeedCommand();
    EXPECT_EQ(socket.LastSent().toHex(), "3e012c3e3e3e3e3e01a1");
    // The lines per request are taken from the host's download speed.
    EXPECT_EQ(link.LinesPerRequest(), 300);

    EXPECT_CALL(transfers, OnSpeedAccepted()).Times(0);
    // The speed reply is three bytes long: two are not enough to accept it, and the pending
    // command stays Speed after the third.
    socket.Feed("ab");
    loop.Drain();
    testing::Mock::VerifyAndClearExpectations(&transfers);
    EXPECT_CALL(transfers, OnSpeedAccepted());
    socket.Feed("c");
    loop.Drain();
    EXPECT_EQ(link.PendingCommand(), Pending::Speed);
}

TEST_F(DeviceLinkProtocol, UploadAcknowledgementIsTakenWhole) {
    Identified();
    link.SetPendingCommand(Pending::UploadChunk);
    EXPECT_CALL(transfers, ProcessUploadAck(testing::_)).Times(0);
    // Three bytes of the acknowledgement do not reach the transfers, yet the link already counts
    // as uploading, with Abort enabled.
    socket.Feed(QByteArray::fromHex("3b0000"));
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Uploading);
    EXPECT_TRUE(host.IsEnabled(kAbort));
    testing::Mock::VerifyAndClearExpectations(&transfers);

    EXPECT_CALL(transfers, ProcessUploadAck(testing::Truly([](QByteArrayView reply) {
                    return reply.toByteArray().toHex() == "3b000001";
                })));
    // The fourth byte completes the acknowledgement, and the whole four-byte reply is passed on
    // along with a timed status.
    socket.Feed(QByteArray::fromHex("01"));
    EXPECT_EQ(host.timedStatuses.last(), "Sending Images...");
}

TEST_F(DeviceLinkProtocol, LinesGoToTheDownloadWithAbortEnabled) {
    Identified();
    link.SetPendingCommand(Pending::ImageRequest);
    EXPECT_CALL(transfers, ReceiveImageLines());
    // One byte while an image request is pending hands the reading over to the download and
    // enables Abort.
    socket.Feed("<");
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Downloading);
    EXPECT_TRUE(host.IsEnabled(kAbort));
}

TEST_F(DeviceLinkProtocol, SendWhileNotConnectedFails) {
    // Sending without a connection shows the not-connected box and writes nothing.
    EXPECT_FALSE(link.SendFrame(FrameCodec::IdentificationPayload()));
    EXPECT_EQ(boxes.LastText(), "Orvan not connected..");
    EXPECT_TRUE(socket.Sent().isEmpty());
}

TEST_F(DeviceLinkProtocol, SendErrorShowsCodeAndKeepsTimeout) {
    socket.FailSend(true);
    Connected();
    // The failing send is the identification after connecting. Its error code shows in the status,
    // while the identify timer still runs and the link stays connected.
    EXPECT_EQ(host.status, "There was an Error in Sending Data 10054");
    EXPECT_TRUE(loop.IsTimerRunning(kIdentifyTimer));
    EXPECT_TRUE(link.IsConnected());
}

TEST_F(DeviceLinkProtocol, EverySendIsPaced) {
    Connected();
    const qint64 before = loop.SleptMs();
    link.SendCheckConnection();
    // Each send sleeps 20 ms on the loop's clock.
    EXPECT_EQ(loop.SleptMs() - before, 20);
}

TEST_F(DeviceLinkProtocol, DownloadTimeoutGoesToTheDownload) {
    Identified();
    loop.SetTimer(kDownloadTimer, 20000);
    EXPECT_CALL(transfers, OnDownloadTimeout()).WillOnce([&] {
        // The download timer is already stopped when the transfers hear of the timeout.
        EXPECT_FALSE(loop.IsTimerRunning(kDownloadTimer));
    });
    loop.Advance(20000);
}

// A stalled controller sends no next line for the download to notice the request at.
TEST_F(DeviceLinkProtocol, AbortRequestDuringDownloadAbortsAtOnceAndDropsWhatStillComes) {
    Identified();
    link.SetRequestedOperation(DeviceLink::Requested::Download);
    link.SetCurrentOperation(DeviceLink::Operation::Downloading);
    link.SetPendingCommand(Pending::ImageRequest);
    link.SetKeepSelection(true);
    EXPECT_CALL(transfers, AbortDownload(testing::_));

    // The abort takes effect without waiting for another line: it clears the keep-selection flag
    // and leaves the socket open.
    link.OnAbortRequest();

    EXPECT_FALSE(link.KeepSelection());
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
    EXPECT_TRUE(socket.IsOpen());
    // Image bytes still on their way hold a send key ('=') and a picture request ('?').
    EXPECT_CALL(transfers, StartAutomaticDownload()).Times(0);
    EXPECT_CALL(transfers, StartAutomaticUpload()).Times(0);
    socket.Feed(QByteArray("<\x01\x02Z~=\x15Z~?\x17") + QByteArray(300, '='));
    // While the command is Stale, incoming bytes are read and discarded, and each arrival restarts
    // the quiet period. Two waits of kStaleQuietMs - 1 with bytes in between therefore stay Stale,
    // even though their total is longer than kStaleQuietMs.
    loop.Advance(DeviceLink::kStaleQuietMs - 1);
    socket.Feed("Z~=\x15");
    loop.Advance(DeviceLink::kStaleQuietMs - 1);
    EXPECT_EQ(link.PendingCommand(), Pending::Stale);
    EXPECT_EQ(socket.BytesAvailable(), 0);
    testing::Mock::VerifyAndClearExpectations(&transfers);

    // Once the controller has been quiet, its messages count again.
    loop.Advance(1);
    // A full kStaleQuietMs without bytes returns the pending command to None.
    EXPECT_EQ(link.PendingCommand(), Pending::None);
    EXPECT_CALL(transfers, StartAutomaticDownload());
    socket.Feed("Z~=\x15");
}

TEST_F(DeviceLinkProtocol, AbortRequestDuringUploadAbortsIt) {
    Identified();
    link.SetRequestedOperation(DeviceLink::Requested::Upload);
    link.SetCurrentOperation(DeviceLink::Operation::Uploading);
    link.SetPendingCommand(Pending::UploadChunk);
    EXPECT_CALL(transfers, AbortUpload(testing::_));
    link.OnAbortRequest();
    // An upload in progress is aborted the same way, and the link returns to Idle.
    EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
}

} // namespace
