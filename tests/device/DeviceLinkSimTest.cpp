// The link over a real loopback socket against the controller simulator.
#include "imager/device/LinuxDeviceSocket.h"
#include "platform/qt/QtMessageLoop.h"
#include "tests/device/DeviceLinkFixture.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitUntil.h"

#include <functional>

namespace {

class DeviceLinkSim : public testing::Test {
protected:
    // A check-connection before an upload is answered and lets the upload start.
    void ExpectCheckConnectionStartsAnUpload() {
        bool started = false;
        EXPECT_CALL(transfers, StartUpload()).WillOnce([&] { started = true; });
        link.SetCurrentOperation(DeviceLink::Operation::Uploading);
        link.SetRequestedOperation(DeviceLink::Requested::Upload);
        loop.PostMessage(ids::WM_ON_CHECK_CONNECTION, 0);
        EXPECT_TRUE(WaitUntil([&] { return started; }));
    }
    void Start(const QStringList& simArguments) {
        sim = std::make_unique<SimProcess>(simArguments);
        ASSERT_TRUE(sim->Started()) << sim->Error().toStdString();
        qputenv("ORVAN_DEVICE_PORT", QByteArray::number(sim->Port()));
        host.storedIp = "127.0.0.1";
        link.SetDeviceAddress("127.0.0.1");
        link.SetTransfers(&transfers);
        link.Connect();
    }
    void TearDown() override { qunsetenv("ORVAN_DEVICE_PORT"); }
    bool StatusBecomes(const QString& text) {
        return WaitUntil([&] { return host.status == text; });
    }

    platform::QtMessageLoop loop;
    LinuxDeviceSocket socket;
    ScriptedMessageBoxes boxes;
    RecordingLinkHost host;
    testing::NiceMock<MockTransfers> transfers;
    DeviceLink link{loop, socket, boxes, host};
    std::unique_ptr<SimProcess> sim;
};

struct SimCase {
    const char* name;
    QStringList arguments;
    const char* model;
};

class Identification : public DeviceLinkSim, public testing::WithParamInterface<SimCase> {};

TEST_P(Identification, ShowsModelAndHearsTheSendKey) {
    Start(GetParam().arguments);
    ASSERT_TRUE(StatusBecomes(GetParam().model)) << host.status.toStdString();
    EXPECT_TRUE(host.lamp);

    bool started = false;
    EXPECT_CALL(transfers, StartAutomaticDownload()).WillOnce([&] { started = true; });
    sim->WriteControl("sendkey");
    EXPECT_TRUE(WaitUntil([&] { return started; }));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ModelCodes, Identification,
    testing::Values(SimCase{"framed", {"--model", "32", "--code", "0xCC"}, "Model (cc) : 32"},
                    SimCase{"raw", {"--model", "64", "--code", "0x0A"}, "Model (0a) : 64"},
                    // Each reply byte in its own segment: the reply is taken whole.
                    SimCase{"split",
                            {"--model", "32", "--code", "0xCC", "--split", "1", "--gap", "30"},
                            "Model (cc) : 32"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the socket's notifications on their way to the link.
class CountingOwner : public DeviceSocketOwner {
public:
    explicit CountingOwner(DeviceLink& link) : m_link(link) {}
    void OnSocketConnected() override { m_link.OnSocketConnected(); }
    void OnSocketData() override {
        ++dataNotifications;
        m_link.OnSocketData();
    }
    void OnSocketClosed() override { m_link.OnSocketClosed(); }
    int dataNotifications = 0;

private:
    DeviceLink& m_link;
};

TEST_F(DeviceLinkSim, IncompleteReplyWaitsWithoutSpinning) {
    CountingOwner owner(link);
    socket.SetOwner(&owner);
    Start({"--model", "32", "--code", "0xCC", "--split", "2", "--gap", "200"});
    ASSERT_TRUE(StatusBecomes("Model (cc) : 32"));
    // One notification per arriving piece, not one per turn of the event loop.
    EXPECT_LE(owner.dataNotifications, 4);
    socket.SetOwner(&link);
}

TEST_F(DeviceLinkSim, PeerCloseIsReported) {
    Start({"--model", "32", "--code", "0xCC"});
    ASSERT_TRUE(StatusBecomes("Model (cc) : 32"));
    sim->WriteControl("quit");
    EXPECT_TRUE(StatusBecomes("Connection Closed.."));
    EXPECT_FALSE(host.lamp);
    EXPECT_TRUE(host.IsEnabled(ids::kConnect));
    EXPECT_FALSE(link.IsConnected());
}

// 50 MB of noise on the idle link: read at the pace the link takes it, dropped without a
// box, and the link answers again afterwards. Its memory is measured in bench/.
TEST_F(DeviceLinkSim, FloodOnTheIdleLinkIsDroppedAndTheLinkStaysUsable) {
    Start({"--model", "16", "--code", "0xCC", "--flood", "50000000"});
    ASSERT_TRUE(StatusBecomes("Model (cc) : 16"));
    ASSERT_TRUE(WaitUntil([&] { return sim->Log().contains("flood done"); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return socket.BytesAvailable() == 0; }, 30000));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    ExpectCheckConnectionStartsAnUpload();
}

TEST_F(DeviceLinkSim, CheckConnectionRoundTrip) {
    Start({"--model", "16", "--code", "0xCC"});
    ASSERT_TRUE(StatusBecomes("Model (cc) : 16"));
    ExpectCheckConnectionStartsAnUpload();
    EXPECT_EQ(socket.BytesAvailable(), 0);
}

} // namespace
