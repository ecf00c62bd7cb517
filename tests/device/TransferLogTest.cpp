/*
 * Tests the transfer log: how its two file paths come from the image root, which key combination
 * toggles log mode, and what the link writes with logging on or off. The key cases are
 * parameterized over the IsLogModeKey predicate. The fixture tests point the image root into a
 * sandbox and then drive the link through Identified, bytes fed to the fake socket and direct log
 * writes. They pin four rules: the received-bytes file grows by the count asked of ReceiveBytes,
 * protocol events become CRLF-ended lines, each file is bounded, and one previous part is kept as
 * ".1".
 */
#include "tests/device/DeviceLinkFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The root's trailing slash is not kept and no separator is added, so "/data/OrvanImages/" yields
// files beside the OrvanImages folder in /data, not inside it.
TEST(TransferLogNames, AreAppendedToTheImageRootDirectly) {
    TransferLog log;
    log.SetImageRoot("/data/OrvanImages/");
    EXPECT_EQ(log.TextLogPath(), "/data/OrvanImagesLOG.TXT");
    EXPECT_EQ(log.ReceivedBytesPath(), "/data/OrvanImagesRECV_LOG.HEX");
}

// One key with its modifiers, and whether IsLogModeKey must accept that pair.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool toggles;
};

class LogModeKey : public testing::TestWithParam<KeyCase> {};

TEST_P(LogModeKey, NeedsCtrlShiftF4) {
    EXPECT_EQ(IsLogModeKey(GetParam().key, GetParam().modifiers), GetParam().toggles);
}

// Adding Alt to Ctrl+Shift still toggles, so extra modifiers are allowed; Ctrl or Shift alone, or
// the wrong function key, never toggle.
INSTANTIATE_TEST_SUITE_P(
    Keys, LogModeKey,
    testing::Values(KeyCase{Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier, true},
                    KeyCase{Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier,
                            true},
                    KeyCase{Qt::Key_F4, Qt::ControlModifier, false},
                    KeyCase{Qt::Key_F4, Qt::ShiftModifier, false},
                    KeyCase{Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier, false}));

class TransferLogging : public DeviceLinkFixture {
protected:
    // The root is set before any test turns logging on, so every log file lands in this test's own
    // sandbox.
    TransferLogging() { link.Log().SetImageRoot(sandbox.File("OrvanImages")); }
    qint64 ReceivedSize() const { return QFileInfo(link.Log().ReceivedBytesPath()).size(); }
    QByteArray Text() const { return ReadFileBytes(link.Log().TextLogPath()); }

    SandboxDir sandbox;
};

TEST_F(TransferLogging, ToggleTwiceRestoresAndReports) {
    link.ToggleLogMode();
    EXPECT_TRUE(link.Log().IsOn());
    link.ToggleLogMode();
    EXPECT_FALSE(link.Log().IsOn());
    // Each toggle reports its new state as a timed status, in order.
    EXPECT_EQ(host.timedStatuses, QStringList({"Log Mode Enabled...", "Log Mode Disabled..."}));
}

TEST_F(TransferLogging, OffWritesNothing) {
    Identified();
    EXPECT_FALSE(QFile::exists(link.Log().TextLogPath()));
    EXPECT_FALSE(QFile::exists(link.Log().ReceivedBytesPath()));
}

// Worked sizes: the 3-byte identification gives 3, the 4-byte chunk reply gives 7, and a read
// asking 132 bytes that gets only 100 still adds 132, giving 139.
TEST_F(TransferLogging, ReceivedBytesGrowByRequestedSizes) {
    link.ToggleLogMode();
    Identified("5520cc");
    EXPECT_EQ(ReceivedSize(), 3);
    EXPECT_EQ(ReadFileBytes(link.Log().ReceivedBytesPath()).toHex(), "5520cc");

    link.SetPendingCommand(DeviceLink::Pending::UploadChunk);
    socket.Feed(QByteArray::fromHex("3b000001"));
    EXPECT_EQ(ReceivedSize(), 7);

    // A short read still records the requested count.
    link.SetPendingCommand(DeviceLink::Pending::ImageRequest);
    socket.Feed(QByteArray(100, '<'));
    EXPECT_EQ(link.ReceiveBytes(132), 100);
    EXPECT_EQ(ReceivedSize(), 7 + 132);
}

TEST_F(TransferLogging, ProtocolEventsAreLogged) {
    link.ToggleLogMode();
    Identified("5520cc");
    // After the identification line, each of the two fed frames adds a ProcessExtraCommands line
    // followed by a line naming its command.
    socket.Feed(QByteArray::fromHex("5a7e3d15"));
    socket.Feed(QByteArray::fromHex("5a7e3f17"));
    EXPECT_EQ(Text(), "ProcessOrvanIdentificationCmd\r\n"
                      "ProcessExtraCommands\r\nAUTOMATICDATAFRMPC\r\n"
                      "ProcessExtraCommands\r\nAUTOMATICDATATOORVAN\r\n");
}

// A controller that floods the link fills no disk: past the bound the file starts anew,
// and the one before is kept beside it.
TEST_F(TransferLogging, EachFileIsBoundedKeepingOnePreviousPart) {
    // Twenty-five 1 MiB writes, each of a different letter, so any byte shows which write it came
    // from.
    link.ToggleLogMode();
    const QString path = link.Log().TextLogPath();
    const QByteArray block(1024 * 1024, 'a');
    for (char c = 'a'; c < 'a' + 25; ++c)
        link.WriteTransferLog(QByteArray(block.size(), c));
    EXPECT_LE(QFileInfo(path).size(), TransferLog::kMaxFileBytes);
    EXPECT_LE(QFileInfo(path + ".1").size(), TransferLog::kMaxFileBytes);
    // The newest bytes are in the file itself, the ones just before in its previous part.
    EXPECT_EQ(ReadFileBytes(path).back(), char('a' + 24));
    // The current file starts with the write right after the last one in ".1", so a file starts
    // anew only between whole writes.
    EXPECT_EQ(ReadFileBytes(path + ".1").back(), ReadFileBytes(path).front() - 1);
}

TEST_F(TransferLogging, StartUpDeletesBothFilesAndTheirPreviousParts) {
    link.ToggleLogMode();
    // This text line and the identification bytes make both files exist; the ".1" part is then
    // made by hand, so DeleteFiles must remove all three.
    link.WriteTransferLog("x\r\n");
    Identified();
    const QString previous = link.Log().TextLogPath() + ".1";
    WriteFileBytes(previous, "older");
    link.Log().DeleteFiles();
    EXPECT_FALSE(QFile::exists(link.Log().TextLogPath()));
    EXPECT_FALSE(QFile::exists(link.Log().ReceivedBytesPath()));
    EXPECT_FALSE(QFile::exists(previous));
}

} // namespace
