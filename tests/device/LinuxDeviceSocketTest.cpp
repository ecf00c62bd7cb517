// The system socket adapter against a peer of the test's own on a loopback port the
// kernel gives.
#include "imager/device/LinuxDeviceSocket.h"

#include "tests/support/WaitUntil.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>

namespace {

// Takes what a notification offers, as the link does, and records the notifications.
class RecordingOwner : public DeviceSocketOwner {
public:
    explicit RecordingOwner(DeviceSocket& socket) : m_socket(socket) {}
    void OnSocketConnected() override { events << "connected"; }
    void OnSocketData() override {
        if (onData)
            onData();
        char buffer[4096];
        const qint64 got = m_socket.Receive(buffer, readSize);
        if (got > 0)
            received.append(buffer, got);
        events << "data";
    }
    void OnSocketClosed() override { events << "closed"; }

    QStringList events;
    QByteArray received;
    qint64 readSize = 4096;
    std::function<void()> onData;

private:
    DeviceSocket& m_socket;
};

class LinuxDeviceSocketTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        socket.SetOwner(&owner);
    }
    // Connects to the test's server and takes the accepted end.
    void ConnectToServer(const QString& host = "127.0.0.1") {
        ASSERT_TRUE(socket.Create());
        socket.Connect(host, server.serverPort());
        ASSERT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }));
        peer.reset(server.nextPendingConnection());
        ASSERT_TRUE(WaitUntil([&] { return owner.events.contains("connected"); }));
    }
    // A port on which nothing listens.
    static quint16 ClosedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QTcpServer server;
    LinuxDeviceSocket socket;
    RecordingOwner owner{socket};
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(LinuxDeviceSocketTest, BytesTravelBothWaysWhole) {
    ConnectToServer();
    // Far more than the kernel takes at once: the rest follows as it can.
    QByteArray big(8 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 % 251);
    EXPECT_EQ(socket.Send(big.constData(), big.size()), big.size());
    QByteArray atPeer;
    ASSERT_TRUE(WaitUntil([&] {
        atPeer += peer->readAll();
        return atPeer.size() >= big.size();
    }));
    EXPECT_EQ(atPeer, big);

    // More than one turn of the loop reads: the rest is read in the turns after.
    peer->write(big);
    ASSERT_TRUE(WaitUntil([&] { return owner.received.size() >= big.size(); }));
    EXPECT_EQ(owner.received, big);
    owner.received.clear();

    peer->write("reply one,reply two");
    owner.readSize = 4; // one small reply per notification, as the link reads them
    ASSERT_TRUE(WaitUntil([&] { return owner.received.size() == 19; }));
    EXPECT_EQ(owner.received, "reply one,reply two");
    EXPECT_EQ(socket.BytesAvailable(), 0);
    EXPECT_FALSE(owner.events.contains("closed"));
}

// A peer that sends faster than the owner takes waits in the kernel: the socket's own
// input never holds much more than its bound, and nothing is lost.
TEST_F(LinuxDeviceSocketTest, InputStaysBoundedWhileTheOwnerTakesLittle) {
    ConnectToServer();
    qint64 most = 0;
    owner.readSize = 4096;
    owner.onData = [&] { most = std::max(most, socket.BytesAvailable()); };
    QByteArray big(16 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 13 % 253);
    peer->write(big);
    ASSERT_TRUE(WaitUntil([&] { return owner.received.size() >= big.size(); }, 20000));
    EXPECT_EQ(owner.received, big);
    EXPECT_GE(most, LinuxDeviceSocket::kInputBound - 4096);
    EXPECT_LE(most, LinuxDeviceSocket::kInputBound + 64 * 1024);
}

TEST_F(LinuxDeviceSocketTest, IncompleteReplyWaitsWithoutSpinning) {
    ConnectToServer();
    owner.readSize = 0; // the owner takes nothing until its reply is complete
    peer->write("AB");
    ASSERT_TRUE(WaitUntil([&] { return owner.events.contains("data"); }));
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(owner.events.count("data"), 1);
    EXPECT_EQ(socket.BytesAvailable(), 2);
    peer->write("C");
    ASSERT_TRUE(WaitUntil([&] { return owner.events.count("data") == 2; }));
    EXPECT_EQ(socket.BytesAvailable(), 3);
}

TEST_F(LinuxDeviceSocketTest, PeerClosingDeliversItsLastBytesThenCloses) {
    ConnectToServer();
    peer->write("last words");
    peer->flush();
    peer->close();
    ASSERT_TRUE(WaitUntil([&] { return owner.events.contains("closed"); }));
    EXPECT_EQ(owner.received, "last words");
    EXPECT_EQ(owner.events.first(), "connected");
    EXPECT_EQ(owner.events.last(), "closed");
    EXPECT_EQ(owner.events.count("closed"), 1);
    // Sending now fails, with the number the status line shows.
    EXPECT_EQ(socket.Send("x", 1), DeviceSocket::kError);
    EXPECT_EQ(socket.LastError(), 10057);
}

// Sends go on before the loop has noticed the peer leaving: the kernel answers them with
// a reset and then a broken pipe, which must neither end the program nor be reported twice.
TEST_F(LinuxDeviceSocketTest, SendingToAPeerThatHasGoneNeitherKillsNorHangs) {
    for (const bool reset : {false, true}) {
        owner.events.clear();
        ConnectToServer();
        if (reset) {
            // Lingering off, the close sends a reset rather than an orderly end.
            const linger off{1, 0};
            ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
        }
        peer->abort();
        const QByteArray chunk(64 * 1024, 'x');
        for (int i = 0; i < 20; ++i) {
            socket.Send(chunk.constData(), chunk.size());
            QThread::msleep(5);
        }
        ASSERT_TRUE(WaitUntil([&] { return owner.events.contains("closed"); })) << reset;
        EXPECT_EQ(owner.events.count("closed"), 1) << reset;
        EXPECT_EQ(socket.Send("x", 1), DeviceSocket::kError) << reset;
    }
}

// The peer resets while most of a large send still waits for the kernel: the connection
// ends once, whichever of reading and writing notices first.
TEST_F(LinuxDeviceSocketTest, ResetWhileOutputWaitsEndsTheConnectionOnce) {
    ConnectToServer();
    const QByteArray big(16 * 1024 * 1024, 'x');
    EXPECT_EQ(socket.Send(big.constData(), big.size()), big.size());
    const linger off{1, 0};
    ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
    peer->abort();
    ASSERT_TRUE(WaitUntil([&] { return owner.events.contains("closed"); }));
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(owner.events.count("closed"), 1);
    EXPECT_EQ(socket.Send("x", 1), DeviceSocket::kError);
}

// Addresses are read as the address control writes them: decimal, zeros in front allowed.
TEST_F(LinuxDeviceSocketTest, LeadingZerosAreDecimal) {
    ConnectToServer(" 127.000.000.001 ");
    EXPECT_EQ(owner.events, QStringList{"connected"});
}

TEST_F(LinuxDeviceSocketTest, FailedConnectionsStaySilent) {
    for (const QString& host :
         {QStringLiteral("127.0.0.1"), QStringLiteral("not-an-address"),
          QStringLiteral("127.0.0.256"), QStringLiteral("127.0.1"), QStringLiteral("127.0.0.+1")}) {
        ASSERT_TRUE(socket.Create());
        socket.Connect(host, ClosedPort());
        WaitUntil([] { return false; }, 200);
        EXPECT_TRUE(owner.events.isEmpty()) << host.toStdString();
        EXPECT_EQ(socket.Send("x", 1), DeviceSocket::kError);
        EXPECT_EQ(socket.LastError(), 10057);
    }
}

TEST_F(LinuxDeviceSocketTest, CloseDropsWhatWasComingAndCanConnectAgain) {
    ConnectToServer();
    peer->write("unread");
    peer->flush();
    socket.Close();
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(owner.events, QStringList{"connected"});
    EXPECT_EQ(socket.BytesAvailable(), 0);
    owner.events.clear();
    ConnectToServer();
    EXPECT_EQ(owner.events, QStringList{"connected"});
}

} // namespace
