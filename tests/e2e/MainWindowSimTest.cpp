// The whole window over the real message loop and socket, against the simulator.
#include "imager/core/CommandIds.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/LinuxDeviceSocket.h"
#include "imager/ui/widgets/CIndicatorLamp.h"
#include "platform/qt/QtMessageLoop.h"
#include "tests/support/SimProcess.h"
#include "tests/widgets/MainWindowFixture.h"

#include <QLabel>
#include <QTest>

namespace {

// Built on MainWindowFixture with a plain QtMessageLoop and the patient Guest.
class MainWindowSim : public MainWindowFixture {
protected:
    void StartAgainst(const QStringList& simArguments) {
        sim = std::make_unique<SimProcess>(simArguments);
        ASSERT_TRUE(sim->Started()) << sim->Error().toStdString();
        // The simulator's port is published before Start so it is in place when the window comes
        // up.
        qputenv("ORVAN_DEVICE_PORT", QByteArray::number(sim->Port()));
        settings.WriteText("IPAddress", "127.0.0.1");
        dialogs.selectedPatients.push_back("Guest");
        Start(qtLoop, [] { return std::make_unique<LinuxDeviceSocket>(); });
    }
    // Members of the derived class die before the base, so the window is reset here while qtLoop
    // and sim, which it was started against, still exist.
    ~MainWindowSim() override { window.reset(); }
    // Cleared so later tests do not inherit this simulator's port.
    void TearDown() override { qunsetenv("ORVAN_DEVICE_PORT"); }

    QString StatusLineText() const { return window->findChild<QLabel*>("idc_1004")->text(); }
    bool LampLit() const { return window->findChild<CIndicatorLamp*>("idc_1092")->IsLit(); }

    platform::QtMessageLoop qtLoop;
    std::unique_ptr<SimProcess> sim;
};

} // namespace

TEST_F(MainWindowSim, ConnectIdentifiesTheControllerAndDisconnectCloses) {
    // The code is given in hex and the status line shows it in lowercase, "cc", beside the model
    // 32.
    StartAgainst({"--model", "32", "--code", "0xCC"});
    ASSERT_TRUE(window->StartupOk());
    window->OnCommand(ids::kConnect);
    // QTRY_COMPARE_WITH_TIMEOUT keeps processing events and rechecks for up to 3000 ms, since the
    // identification arrives over the socket.
    QTRY_COMPARE_WITH_TIMEOUT(StatusLineText(), QString("Model (cc) : 32"), 3000);
    EXPECT_TRUE(LampLit());
    EXPECT_TRUE(Button(ids::kDisconnect)->isEnabled());
    EXPECT_TRUE(Button(ids::kDownload)->isEnabled());
    EXPECT_FALSE(Button(ids::kConnect)->isEnabled());

    window->OnCommand(ids::kDisconnect);
    QTRY_COMPARE_WITH_TIMEOUT(StatusLineText(), QString("Connection Closed.."), 3000);
    EXPECT_FALSE(LampLit());
    EXPECT_TRUE(Button(ids::kConnect)->isEnabled());
    EXPECT_FALSE(Button(ids::kDisconnect)->isEnabled());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(MainWindowSim, ControllerThatGoesAwayLeavesConnectUsable) {
    StartAgainst({"--model", "32", "--code", "0x0A"});
    window->OnCommand(ids::kConnect);
    QTRY_COMPARE_WITH_TIMEOUT(StatusLineText(), QString("Model (0a) : 32"), 3000);
    // Telling the simulator to quit closes the link from the far side; the window must notice on
    // its own and leave Connect enabled.
    sim->WriteControl("quit");
    QTRY_COMPARE_WITH_TIMEOUT(StatusLineText(), QString("Connection Closed.."), 3000);
    EXPECT_FALSE(LampLit());
    EXPECT_TRUE(Button(ids::kConnect)->isEnabled());
}
