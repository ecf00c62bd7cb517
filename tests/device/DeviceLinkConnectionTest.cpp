/*
 * Covers the connection side of DeviceLink over the fake socket and the virtual clock. It tests
 * the connect attempt with its timeout, identification after completion, abort, peer close, and
 * the check-connection exchange that comes before a transfer and reconnects on silence or a bad
 * reply. Tests drive the link through its public calls, posted messages and socket events. They
 * then read the host's status, buttons, lamp and popup, the boxes shown, the frames sent and which
 * timers run.
 */
#include "tests/device/DeviceLinkFixture.h"

namespace {

using namespace ids;
using Operation = DeviceLink::Operation;

class DeviceLinkConnection : public DeviceLinkFixture {};

TEST_F(DeviceLinkConnection, ConnectStartsAttemptWithTimeout) {
    link.Connect();

    // Both status lines appear in this order. The connect timer starts at 5000 ms, and Connect
    // stays disabled until the attempt ends.
    EXPECT_EQ(host.statusHistory,
              QStringList({"Connecting to 10.0.0.5", "Trying to connect to 10.0.0.5"}));
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(socket.Host(), kAddress);
    // Port 20 is used when no environment override is set.
    EXPECT_EQ(socket.Port(), 20);
    EXPECT_TRUE(host.popupShown);
    EXPECT_EQ(host.popupTitle, "Connecting...");
    EXPECT_EQ(host.popupLines[1], "Please Wait...");
    EXPECT_EQ(host.popupLines[2], "Connecting to 10.0.0.5");
    EXPECT_EQ(host.popupLines[3], "This may take a few minutes.");
    EXPECT_FALSE(host.IsEnabled(kConnect));
    EXPECT_TRUE(host.IsEnabled(kAbort));
    EXPECT_EQ(link.CurrentOperation(), Operation::Connecting);
    EXPECT_EQ(loop.TimerPeriod(kConnectTimer), 5000);
}

TEST_F(DeviceLinkConnection, CompletionLightsLampAndSendsIdentification) {
    Connected();

    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(host.lamp);
    EXPECT_FALSE(host.popupOpen);
    EXPECT_EQ(host.statusHistory.last(), "Connected to 10.0.0.5");
    for (int id : {kDisconnect, kDownload, kUpload, kToOrvan})
        EXPECT_TRUE(host.IsEnabled(id)) << id;
    EXPECT_FALSE(host.IsEnabled(kAbort));
    // Completion stops the connect timer, sets a 128-byte receive buffer, sends the identification
    // frame once and waits up to 20000 ms for its reply.
    EXPECT_EQ(socket.ReceiveBufferSize(), 128);
    EXPECT_FALSE(loop.IsTimerRunning(kConnectTimer));
    EXPECT_EQ(socket.Sent(), QList<QByteArray>{kIdentFrame});
    EXPECT_EQ(link.PendingCommand(), DeviceLink::Pending::Identification);
    EXPECT_EQ(loop.TimerPeriod(kIdentifyTimer), 20000);
}

TEST_F(DeviceLinkConnection, PortComesFromEnvironmentWhenSet) {
    qputenv("ORVAN_DEVICE_PORT", "40123");
    link.Connect();
    // The variable is read inside Connect, so unsetting it right afterwards does not change the
    // port already used.
    qunsetenv("ORVAN_DEVICE_PORT");
    EXPECT_EQ(socket.Port(), 40123);
}

TEST_F(DeviceLinkConnection, RefusedWithoutPatient) {
    // An empty patient id stops Connect before any socket is created.
    host.patientId.clear();
    link.Connect();
    EXPECT_EQ(boxes.LastText(), "Please select a Patient Id or create a new one...");
    EXPECT_EQ(boxes.Shown().last().caption, "Alert");
    EXPECT_EQ(socket.Creates(), 0);
}

TEST_F(DeviceLinkConnection, EmptyAddressAsksConnectDialog) {
    // With no address the connect dialog runs. A cancelled dialog creates nothing; once it
    // answers, the link takes the address the dialog stored.
    link.SetDeviceAddress(QString());
    link.Connect();
    EXPECT_EQ(host.connectDialogRuns, 1);
    EXPECT_EQ(socket.Creates(), 0); // cancelled

    host.connectDialogAnswer = "192.168.1.9";
    host.storedIp = "192.168.1.9"; // the dialog wrote it
    link.Connect();
    EXPECT_EQ(socket.Host(), "192.168.1.9");
    EXPECT_EQ(link.DeviceAddress(), "192.168.1.9");
}

TEST_F(DeviceLinkConnection, SocketCreationFailureIsReported) {
    socket.FailCreate(true);
    link.Connect();
    EXPECT_EQ(boxes.LastText(), "Cannot create Socket");
    EXPECT_EQ(boxes.Shown().last().caption, "Error...");
    EXPECT_FALSE(loop.IsTimerRunning(kConnectTimer));
}

TEST_F(DeviceLinkConnection, TimesOutAfterFiveSeconds) {
    link.Connect();
    // Nothing happens one millisecond before the 5000 ms timeout.
    loop.Advance(4999);
    EXPECT_TRUE(boxes.Shown().isEmpty());

    loop.Advance(1);
    EXPECT_EQ(host.status, "Connection Timed Out....");
    EXPECT_EQ(boxes.LastText(), "Failed to connect...");
    EXPECT_EQ(boxes.Shown().last().caption, "Error...");
    EXPECT_TRUE(host.IsEnabled(kConnect));
    EXPECT_FALSE(host.popupOpen);
    EXPECT_FALSE(loop.IsTimerRunning(kConnectTimer));
    // The abandoned attempt cannot complete behind the user's back.
    socket.CompleteConnect();
    EXPECT_FALSE(link.IsConnected());
}

// true aborts through a posted message, as the progress window does, and false calls Abort
// directly; both must end the same way.
class AbortWhileConnecting : public DeviceLinkConnection,
                             public testing::WithParamInterface<bool> {};

TEST_P(AbortWhileConnecting, ClosesHalfOpenSocket) {
    link.Connect();
    if (GetParam()) {
        loop.PostMessage(WM_ON_DEVICE_ABORT, 0); // the progress window's Abort
        loop.Drain();
    } else {
        link.Abort();
    }
    EXPECT_EQ(host.status, "Connection Aborted...");
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_TRUE(host.IsEnabled(kConnect));
    EXPECT_FALSE(host.popupOpen);
    EXPECT_FALSE(loop.IsTimerRunning(kConnectTimer));
    EXPECT_FALSE(loop.IsTimerRunning(kIdentifyTimer));
    // Moving past both timeouts shows no late error, which proves that both timers were really
    // stopped.
    loop.Advance(10000);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ButtonOrProgressWindow, AbortWhileConnecting, testing::Bool());

TEST_F(DeviceLinkConnection, SilentControllerLeavesConnectionOpen) {
    Connected();
    // When no identification reply comes within 20000 ms, only a timed status is shown; the
    // connection, socket and lamp stay up.
    loop.Advance(19999);
    EXPECT_TRUE(host.timedStatuses.isEmpty());
    loop.Advance(1);
    EXPECT_EQ(host.timedStatuses, QStringList{"Orvan not found...."});
    EXPECT_FALSE(loop.IsTimerRunning(kIdentifyTimer));
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_TRUE(host.lamp);
}

TEST_F(DeviceLinkConnection, PeerCloseTearsDown) {
    Identified();
    // A running download is aborted when the peer closes, every transfer button is disabled and
    // the operation returns to Idle.
    link.SetCurrentOperation(Operation::Downloading);
    EXPECT_CALL(transfers, AbortDownload(testing::_));

    socket.PeerClose();

    EXPECT_EQ(host.status, "Connection Closed..");
    EXPECT_FALSE(host.lamp);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_TRUE(host.IsEnabled(kConnect));
    for (int id : {kDisconnect, kDownload, kUpload, kAbort, kToOrvan})
        EXPECT_FALSE(host.IsEnabled(id)) << id;
    EXPECT_FALSE(host.progressBarShown);
    EXPECT_EQ(link.CurrentOperation(), Operation::Idle);
}

TEST_F(DeviceLinkConnection, DisconnectWhileNotConnectedOnlyClosesProgressWindow) {
    link.Connect();
    const QStringList before = host.statusHistory;
    // A Disconnect before any connection closes the popup only: the pending attempt's socket stays
    // open and no status is added.
    link.Disconnect();
    EXPECT_FALSE(host.popupOpen);
    EXPECT_EQ(host.statusHistory, before);
    EXPECT_TRUE(socket.IsOpen());
}

// The transfer command has set the operations and asked for a check connection.
class CheckConnection : public DeviceLinkConnection {
protected:
    void StartTransfer(Operation operation, DeviceLink::Requested requested) {
        Identified();
        link.SetCurrentOperation(operation);
        link.SetRequestedOperation(requested);
        // Sent frames are cleared first, so after the drained message only the check frame is
        // seen; it is the identification frame sent again.
        socket.ClearSent();
        loop.PostMessage(WM_ON_CHECK_CONNECTION, 0);
        loop.Drain();
    }
};

TEST_F(CheckConnection, ReplyStartsTheTransfer) {
    StartTransfer(Operation::Uploading, DeviceLink::Requested::Upload);
    EXPECT_EQ(socket.Sent(), QList<QByteArray>{kIdentFrame});
    // The reply to the check is awaited for only 100 ms.
    EXPECT_EQ(loop.TimerPeriod(kCheckConnectionTimer), 100);

    EXPECT_CALL(transfers, StartUpload());
    // A valid reply starts the requested upload, stops the check timer and also updates the model
    // status.
    socket.Feed(QByteArray::fromHex("5540cc"));
    loop.Drain();
    EXPECT_EQ(host.status, "Model (cc) : 64");
    EXPECT_FALSE(loop.IsTimerRunning(kCheckConnectionTimer));
}

TEST_F(CheckConnection, SilenceReconnectsAndRestartsTheDownload) {
    StartTransfer(Operation::Downloading, DeviceLink::Requested::Download);
    EXPECT_CALL(transfers, AbortDownload(testing::_));

    // With no reply within 100 ms, the download is aborted, the socket is closed and created a
    // second time, and a 3000 ms reconnect timer starts.
    loop.Advance(100);

    EXPECT_TRUE(host.statusHistory.contains("Connection Closed.."));
    EXPECT_TRUE(host.statusHistory.contains("Reconnecting..."));
    EXPECT_EQ(host.status, "Trying to connect to 10.0.0.5");
    EXPECT_EQ(socket.Creates(), 2);
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(loop.TimerPeriod(kReconnectTimer), 3000);
    EXPECT_FALSE(host.IsEnabled(kConnect));
    EXPECT_TRUE(host.IsEnabled(kAbort));

    // Back without a new check-connection exchange.
    EXPECT_CALL(transfers, StartDownload());
    socket.ClearSent();
    // Once reconnected, the requested download restarts at once and nothing is sent.
    socket.CompleteConnect();
    loop.Drain();
    EXPECT_FALSE(loop.IsTimerRunning(kReconnectTimer));
    EXPECT_TRUE(host.lamp);
    EXPECT_TRUE(socket.Sent().isEmpty());
}

TEST_F(CheckConnection, GarbledReplyReconnects) {
    StartTransfer(Operation::Downloading, DeviceLink::Requested::Download);
    // Bytes that are not a valid reply reconnect at once, without waiting for the timer.
    socket.Feed("XYZ");
    loop.Drain();
    EXPECT_EQ(socket.Creates(), 2);
    EXPECT_EQ(host.status, "Trying to connect to 10.0.0.5");
}

TEST_F(CheckConnection, ReconnectionTimesOut) {
    StartTransfer(Operation::Uploading, DeviceLink::Requested::Upload);
    // The first Advance lets the check time out; the reconnect timer then fires exactly 3000 ms
    // after that.
    loop.Advance(100);
    loop.Advance(2999);
    EXPECT_FALSE(host.timedStatuses.contains("Reconnection failed..."));

    // Failure closes the socket and returns the buttons and the operation to their idle state.
    loop.Advance(1);
    EXPECT_EQ(host.timedStatuses.last(), "Reconnection failed...");
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_TRUE(host.IsEnabled(kConnect));
    for (int id : {kDisconnect, kDownload, kUpload, kAbort})
        EXPECT_FALSE(host.IsEnabled(id)) << id;
    EXPECT_FALSE(loop.IsTimerRunning(kReconnectTimer));
    EXPECT_EQ(link.CurrentOperation(), Operation::Idle);
}

TEST_F(DeviceLinkConnection, AbortDoesNothingWhileFirstAutomaticImageIsPending) {
    Identified();
    link.SetCurrentOperation(Operation::Downloading);
    // While the first automatic image is pending, Abort leaves the download running and aborts
    // nothing.
    ON_CALL(transfers, AutomaticDownloadPending()).WillByDefault(testing::Return(true));
    EXPECT_CALL(transfers, AbortDownload(testing::_)).Times(0);
    link.Abort();
    EXPECT_EQ(link.CurrentOperation(), Operation::Downloading);
}

} // namespace
