/*
 * Shared gtest fixture for DeviceLink tests. It wires a link to a virtual message loop, a fake
 * socket, scripted message boxes, a recording host and a mock of DeviceTransfers. Connected and
 * Identified bring the link to the connected and identified states. The link is declared last, so
 * the objects it references are built before it.
 */
#pragma once

#include "imager/core/CommandIds.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/DeviceTransfers.h"
#include "tests/support/FakeDeviceSocket.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Mocks the DeviceTransfers calls so tests can expect or forbid each transfer step the link
// triggers.
class MockTransfers : public DeviceTransfers {
public:
    MOCK_METHOD(void, StartDownload, (), (override));
    MOCK_METHOD(void, OnSpeedAccepted, (), (override));
    MOCK_METHOD(void, ReceiveImageLines, (), (override));
    MOCK_METHOD(void, OnDownloadTimeout, (), (override));
    MOCK_METHOD(void, OnResynchronised, (), (override));
    MOCK_METHOD(QString, AbortDownload, (TransferEnd why), (override));
    MOCK_METHOD(void, StartAutomaticDownload, (), (override));
    MOCK_METHOD(bool, AutomaticDownloadPending, (), (const, override));
    MOCK_METHOD(void, StartUpload, (), (override));
    MOCK_METHOD(void, ProcessUploadAck, (QByteArrayView reply), (override));
    MOCK_METHOD(void, ResendUploadChunk, (), (override));
    MOCK_METHOD(void, OnUploadAckTimeout, (), (override));
    MOCK_METHOD(QString, AbortUpload, (TransferEnd why), (override));
    MOCK_METHOD(void, StartAutomaticUpload, (), (override));
};

// A link over the fake socket, the recorder window and the virtual clock.
class DeviceLinkFixture : public testing::Test {
protected:
    static constexpr const char* kAddress = "10.0.0.5";
    static inline const QByteArray kIdentFrame = QByteArray::fromHex("3a3a3a3a3a3a3a3a01d0");

    DeviceLinkFixture() {
        // The stored address and the link's address are the same, so Connect needs no dialog.
        host.storedIp = kAddress;
        link.SetDeviceAddress(kAddress);
        link.SetTransfers(&transfers);
    }

    // Connect command and a completed connection; the identification is on the wire.
    void Connected() {
        link.Connect();
        socket.CompleteConnect();
        loop.Drain();
    }
    // The default reply is the one the protocol tests read as model 32 with code 0xCC.
    void Identified(const char* replyHex = "5520cc") {
        Connected();
        socket.Feed(QByteArray::fromHex(replyHex));
    }

    VirtualMessageLoop loop;
    FakeDeviceSocket socket;
    ScriptedMessageBoxes boxes;
    RecordingLinkHost host;
    // NiceMock keeps calls without an expectation from warning, since most tests expect only a few
    // transfer calls.
    testing::NiceMock<MockTransfers> transfers;
    DeviceLink link{loop, socket, boxes, host};
};
