// The controller simulator seen from the wire: a plain socket client against the real
// orvan-sim process on a free loopback port.
#include "tests/support/SandboxDir.h"
#include "tests/support/SimProcess.h"
#include "tools/orvan-sim/FloodBytes.h"
#include "tools/orvan-sim/SimImage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace orvansim;

namespace {

// Each of these is a whole framed request, checksum included. The eight 0x3A bytes of kIdentify
// sum to 464 = 0x01D0, its last two bytes. The payload of kSpeedTwo sums to 6 * 0x3E + 2 = 374 =
// 0x0176.
const QByteArray kIdentify = QByteArray::fromHex("3a3a3a3a3a3a3a3a01d0");
const QByteArray kSpeedTwo = QByteArray::fromHex("3e00023e3e3e3e3e0176");

// The 16-bit sum of the payload, high byte first, after the payload.
QByteArray Frame(const QByteArray& payload) {
    // The sum is held in 16 bits, so a payload whose bytes add past 65535 wraps around. Each byte
    // is read as unsigned so bytes above 0x7F add their full value.
    quint16 sum = 0;
    for (const char byte : payload)
        sum = quint16(sum + uchar(byte));
    return payload + char(sum >> 8) + char(sum & 0xFF);
}

QByteArray ImageRequest(int buffer, int line) {
    return Frame(QByteArray(1, '<') + char(buffer) + char(line >> 8) + char(line & 0xFF) +
                 QByteArray(4, '<'));
}

// ';', the buffer, the chunk number high byte first, then that chunk's slice of the raster and the
// sum. A chunk past the raster's end gets a short or empty slice from mid().
QByteArray Chunk(int buffer, int chunk, const QByteArray& raster) {
    return Frame(QByteArray(1, ';') + char(buffer) + char(chunk >> 8) + char(chunk & 0xFF) +
                 raster.mid(chunk * kChunkBytes, kChunkBytes));
}

// The pixels of line `line` of `raster` behind a header that carries `number`.
QByteArray NumberedLine(int number, int line, const QByteArray& raster) {
    const char check = char((number >> 8) + (number & 0xFF) + 0x4C);
    return QByteArray(1, '<') + char(number >> 8) + char(number & 0xFF) + check +
           raster.mid(LineOffset(line), kLineBytes);
}

QByteArray FramedLine(int line, const QByteArray& raster) {
    return NumberedLine(line, line, raster);
}

// Both ends are included, so FramedLines(3452, 3455) holds four lines.
QByteArray FramedLines(int first, int last, const QByteArray& raster) {
    QByteArray lines;
    for (int line = first; line <= last; ++line)
        lines += FramedLine(line, raster);
    return lines;
}

// Blocking client with no event loop; each wait gives up after two seconds by default rather than
// failing the test itself.
class SimClient {
public:
    explicit SimClient(quint16 port) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(2000);
    }
    bool Connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void Send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(2000);
    }
    // Exactly `count` bytes, or what came before the time ran out.
    QByteArray Read(qsizetype count, int timeoutMs = 2000) {
        // Waits in turns until `count` bytes are buffered or the deadline passes. The remaining
        // time is raised to at least 1 ms so a nearly spent deadline never becomes a zero wait.
        // read() then returns at most `count` bytes, fewer on timeout, which the callers compare
        // against.
        const QDeadlineTimer deadline(timeoutMs);
        while (m_socket.bytesAvailable() < count && !deadline.hasExpired() &&
               m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
        }
        return m_socket.read(count);
    }
    // What one arrival brings.
    QByteArray ReadSome(int timeoutMs = 2000) {
        // Waits only when nothing is buffered yet, so bytes already held are returned at once
        // without a further arrival.
        if (m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(timeoutMs);
        return m_socket.readAll();
    }
    // Whatever arrives within a short while; empty when the peer stays silent.
    QByteArray Silence() { return ReadSome(200); }
    // The state check comes first because Qt's waitForDisconnected reports false on a socket that
    // is already unconnected.
    bool WaitClosed() {
        return m_socket.state() == QAbstractSocket::UnconnectedState ||
               m_socket.waitForDisconnected(2000);
    }

private:
    QTcpSocket m_socket;
};

// The ASSERT returns from the enclosing test body, so the macro can only be used where that body
// returns void.
#define START_SIM(sim, ...)                                                                        \
    SimProcess sim(QStringList{__VA_ARGS__});                                                      \
    ASSERT_TRUE(sim.Started()) << qPrintable(sim.Error())

struct IdentCase {
    QStringList arguments;
    const char* reply;
};

// Names each parameter by its command line in gtest's output.
void PrintTo(const IdentCase& c, std::ostream* os) {
    *os << qPrintable(c.arguments.join(' '));
}

class OrvanSimIdentTest : public ::testing::TestWithParam<IdentCase> {};

// The reply's second byte follows --model and its third --code. Defaults give 0x20 and 0xCC, model
// 8 with code 0x11 gives 08 11, and model 64 with code 204 gives 40 cc.
TEST_P(OrvanSimIdentTest, AnswersWithModelNumberAndCode) {
    SimProcess sim(GetParam().arguments);
    ASSERT_TRUE(sim.Started()) << qPrintable(sim.Error());
    SimClient client(sim.Port());
    client.Send(kIdentify);
    EXPECT_EQ(client.Read(3).toHex(), GetParam().reply);
    EXPECT_TRUE(sim.Log().contains("identification"));
}

INSTANTIATE_TEST_SUITE_P(Codes, OrvanSimIdentTest,
                         ::testing::Values(IdentCase{{}, "5520cc"},
                                           IdentCase{{"--model", "8", "--code", "0x11"}, "550811"},
                                           IdentCase{{"--model", "64", "--code", "204"},
                                                     "5540cc"}));

// Each case must keep the simulator from starting, and its error text must contain the expected
// message.
TEST(OrvanSimTest, RefusesToStartOnBadArguments) {
    const QList<QPair<QStringList, QString>> cases{
        {{"--model", "0"}, "--model: expected a number from 1 to 255"},
        {{"--code", "0x1CC"}, "--code: expected a number from 0 to 255"},
        {{"--images", "/nonexistent/orvan"}, "--images: no such folder"},
        {{"--split"}, "Missing value after '--split'"},
        {{"--drop-lines", "9-3"}, "--drop-lines: expected lines A-B from 0 to 3455"},
        {{"stray"}, "unexpected argument: stray"}};
    for (const auto& [arguments, message] : cases) {
        SimProcess sim(arguments);
        EXPECT_FALSE(sim.Started());
        EXPECT_TRUE(sim.Error().contains(message)) << qPrintable(sim.Error());
    }
}

TEST(OrvanSimTest, SplitReplyArrivesInPieces) {
    // With the reply split, the first arrival holds fewer than its three bytes; the rest is read
    // to make it whole.
    START_SIM(sim, "--split", "1", "--gap", "100");
    SimClient client(sim.Port());
    client.Send(kIdentify);
    const QByteArray first = client.ReadSome();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), 3);
    EXPECT_EQ((first + client.Read(3 - first.size())).toHex(), "5520cc");
}

TEST(OrvanSimTest, FramedRequestStreamsFromTheLineToTheEndOfTheImage) {
    START_SIM(sim);
    SimClient client(sim.Port());
    const QByteArray request = ImageRequest(2, 3454);
    ASSERT_EQ(request.toHex(), "3c020d7e3c3c3c3c01b9");
    client.Send(request);
    const QByteArray raster = PatternRaster(2);
    const QByteArray lines = client.Read(2 * 132);
    EXPECT_EQ(lines.left(4).toHex(), "3c0d7ed7");
    EXPECT_EQ(lines, FramedLine(3454, raster) + FramedLine(3455, raster));
    EXPECT_TRUE(client.Silence().isEmpty());
}

TEST(OrvanSimTest, BadCheckCorruptsOnlyThatLine) {
    START_SIM(sim, "--bad-check", "1");
    SimClient client(sim.Port());
    client.Send(ImageRequest(0, 0));
    const QByteArray lines = client.Read(3 * 132);
    ASSERT_EQ(lines.size(), 3 * 132);
    EXPECT_EQ(lines.mid(0, 4).toHex(), "3c00004c");
    EXPECT_EQ(lines.mid(132, 4).toHex(), "3c00014e"); // 0x4D expected
    EXPECT_EQ(lines.mid(264, 4).toHex(), "3c00024e");
}

TEST(OrvanSimTest, RawLinesCarryAHeaderOnlyBeforeLineZero) {
    START_SIM(sim, "--model", "8", "--code", "0x11");
    SimClient client(sim.Port());
    client.Send(ImageRequest(1, 0));
    const QByteArray raster = PatternRaster(1);
    const QByteArray head = client.Read(4 + 3 * kLineBytes);
    EXPECT_EQ(head.left(4).toHex(), "3c00004c");
    EXPECT_EQ(head.mid(4), raster.mid(LineOffset(0), kLineBytes) +
                               raster.mid(LineOffset(1), kLineBytes) +
                               raster.mid(LineOffset(2), kLineBytes));
    EXPECT_EQ(client.Read(4 + kLinesPerImage * kLineBytes - head.size()).size(),
              4 + kLinesPerImage * kLineBytes - head.size());
}

TEST(OrvanSimTest, RawModel32SendsSpeedLinesPerRequestEachWithAHeader) {
    START_SIM(sim, "--model", "32", "--code", "0x11");
    SimClient client(sim.Port());
    client.Send(kSpeedTwo);
    EXPECT_EQ(client.Read(3).toHex(), "3e0002");
    client.Send(ImageRequest(1, 10));
    const QByteArray raster = PatternRaster(1);
    EXPECT_EQ(client.Read(2 * 132), FramedLine(10, raster) + FramedLine(11, raster));
    EXPECT_TRUE(client.Silence().isEmpty());
}

// An accepted chunk is answered with ';', the buffer and the chunk number. Bumping the last sum
// byte makes the frame's sum wrong, and the reply then starts with 0x21 instead. Buffer 40 is 0x28
// in the refusal.
TEST(OrvanSimTest, UploadChunksAreAcknowledgedOrRefused) {
    START_SIM(sim);
    SimClient client(sim.Port());
    const QByteArray raster = PatternRaster(9);
    client.Send(Chunk(5, 0, raster));
    EXPECT_EQ(client.Read(4).toHex(), "3b050000");
    QByteArray corrupt = Chunk(5, 1, raster);
    corrupt[corrupt.size() - 1] = char(corrupt.back() + 1);
    client.Send(corrupt);
    EXPECT_EQ(client.Read(4).toHex(), "21050001");
    client.Send(Chunk(40, 2, raster)); // model 32: no buffer 40
    EXPECT_EQ(client.Read(4).toHex(), "21280002");
}

TEST(OrvanSimTest, CompletedUploadIsWrittenAndServedBack) {
    SandboxDir out;
    START_SIM(sim, "--upload-dir", out.Path());
    SimClient client(sim.Port());
    const QByteArray raster = PatternRaster(200);
    // The chunks go from last to first, one acknowledgement read per chunk.
    for (int chunk = kChunksPerImage - 1; chunk >= 0; --chunk) { // any order completes it
        client.Send(Chunk(5, chunk, raster));
        ASSERT_EQ(client.Read(4).left(1), ";") << chunk;
    }
    // The file is read only after the simulator reports it stored, so the test never sees a
    // half-written file.
    ASSERT_TRUE(sim.WaitForOutput("stored buffer 5"));
    QFile file(out.File("buffer05.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A BMP file: the 14-byte header, then the 40-byte info header with width 0x300 = 768, height
    // 0x240 = 576, one plane and 8 bits per pixel. Its size is 54 + 256 * 4 palette bytes + 768 *
    // 576 = 443446.
    EXPECT_EQ(bytes.size(), 443446);
    EXPECT_EQ(bytes.left(14).toHex(), "424d36c406000000000036040000");
    EXPECT_EQ(bytes.mid(14, 16).toHex(), "28000000000300004002000001000800");
    // Palette entry 0x80 starts at 54 + 4 * 0x80 and has equal blue, green and red.
    EXPECT_EQ(bytes.mid(54 + 4 * 0x80, 4).toHex(), "80808000"); // grey palette
    EXPECT_EQ(bytes, DeviceImageFile(raster));

    // The stored buffer is then served from the uploaded raster, not from the generated pattern.
    client.Send(ImageRequest(5, 3455));
    EXPECT_EQ(client.Read(132), FramedLine(3455, raster));
}

TEST(OrvanSimTest, UploadAbortDiscardsTheUnfinishedImage) {
    SandboxDir out;
    START_SIM(sim, "--upload-dir", out.Path());
    SimClient client(sim.Port());
    const QByteArray raster = PatternRaster(3);
    // Every chunk but the last is sent before any reply is read; all their acknowledgements are
    // then read together.
    for (int chunk = 0; chunk < kChunksPerImage - 1; ++chunk)
        client.Send(Chunk(1, chunk, raster));
    ASSERT_EQ(client.Read(4 * (kChunksPerImage - 1)).size(), 4 * (kChunksPerImage - 1));
    // This frame is sent between the chunks and the last chunk. Only one four-byte reply is read
    // after both, and no file may appear, so the earlier chunks did not complete an image.
    client.Send(Frame(QByteArray::fromHex("3b0101ff") + QByteArray(768, ';')));
    client.Send(Chunk(1, kChunksPerImage - 1, raster));
    EXPECT_EQ(client.Read(4).toHex(), "3b0101af");
    EXPECT_TRUE(sim.Log().contains("upload abort"));
    EXPECT_FALSE(QFile::exists(out.File("buffer01.bmp")));
}

TEST(OrvanSimTest, CloseAfterDropsTheLinkOnceAfterThatManyLines) {
    // Four lines are asked for but three arrive before the close. A second connection is then
    // answered normally, so the close happens only once.
    START_SIM(sim, "--close-after", "3");
    {
        SimClient client(sim.Port());
        client.Send(ImageRequest(0, 0));
        EXPECT_EQ(client.Read(4 * 132).size(), 3 * 132);
        EXPECT_TRUE(client.WaitClosed());
    }
    SimClient again(sim.Port());
    again.Send(kIdentify);
    EXPECT_EQ(again.Read(3).toHex(), "5520cc");
}

TEST(OrvanSimTest, StallAfterGoesSilentUntilTheClientReconnects) {
    // After two lines even the identification goes unanswered while the socket stays connected. A
    // new connection ends the stall.
    START_SIM(sim, "--stall-after", "2");
    {
        SimClient client(sim.Port());
        client.Send(ImageRequest(0, 0));
        EXPECT_EQ(client.Read(2 * 132).size(), 2 * 132);
        client.Send(kIdentify);
        EXPECT_TRUE(client.Silence().isEmpty());
        EXPECT_TRUE(client.Connected());
    }
    SimClient again(sim.Port());
    again.Send(kIdentify);
    EXPECT_EQ(again.Read(3).toHex(), "5520cc");
}

TEST(OrvanSimTest, NoIdentLeavesIdentificationUnanswered) {
    START_SIM(sim, "--no-ident");
    SimClient client(sim.Port());
    client.Send(kIdentify);
    EXPECT_TRUE(client.Silence().isEmpty());
    EXPECT_TRUE(sim.Log().contains("identification (not answered)"));
}

struct UnsolicitedCase {
    const char* code;
    const char* command;
    const char* bytes;
};

void PrintTo(const UnsolicitedCase& c, std::ostream* os) {
    *os << c.code << ' ' << c.command;
}

class OrvanSimUnsolicitedTest : public ::testing::TestWithParam<UnsolicitedCase> {};

TEST_P(OrvanSimUnsolicitedTest, ControlCommandSendsTheControllersRequest) {
    START_SIM(sim, "--code", GetParam().code);
    SimClient client(sim.Port());
    // The identification reply is read first so the control command lands in a running session.
    client.Send(kIdentify); // the session is up once this is answered
    ASSERT_EQ(client.Read(3).size(), 3);
    sim.WriteControl(GetParam().command);
    EXPECT_TRUE(sim.WaitForOutput(QString(GetParam().command) + " sent"));
    // The expected bytes are written in hex, so their count is half the text's length.
    EXPECT_EQ(client.Read(qstrlen(GetParam().bytes) / 2).toHex(), GetParam().bytes);
}

// Code 0xCC gives a four-byte request and 0x11 a single byte.
INSTANTIATE_TEST_SUITE_P(BothLineFormats, OrvanSimUnsolicitedTest,
                         ::testing::Values(UnsolicitedCase{"0xCC", "sendkey", "5a7e3d15"},
                                           UnsolicitedCase{"0xCC", "picture", "5a7e3f17"},
                                           UnsolicitedCase{"0x11", "sendkey", "3d"},
                                           UnsolicitedCase{"0x11", "picture", "3f"}));

struct FaultCase {
    const char* name;
    QStringList arguments;
    QByteArray sent;     // everything the client sends, at once
    QByteArray expected; // every byte the simulator answers, in order
    const char* logged;  // the log line of the fault
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FaultCase> FaultCases() {
    const QByteArray pattern0 = PatternRaster(0);
    const QByteArray upload = PatternRaster(9);
    const QByteArray sendKey = QByteArray::fromHex("5a7e3d15");
    const QByteArray lastFour = ImageRequest(0, 3452);
    QByteArray chunks;
    QByteArray refusals;
    for (int chunk = 0; chunk < kChunksPerImage; ++chunk) {
        chunks += Chunk(5, chunk, upload);
        refusals += QByteArray::fromHex("2105") + char(chunk >> 8) + char(chunk & 0xFF);
    }
    // In Storm the send key comes before replies 2, 4 and 6. That counts the identification as
    // reply 1, the lines for 3453, 3454 and 3455 as replies 2 to 4, the acknowledgement as 5 and
    // the speed echo as 6.
    return {
        {"Flood",
         {"--flood", "300001"},
         kIdentify,
         QByteArray::fromHex("5520cc") + FloodBytes().Next(300001),
         "flood done 300001 bytes"},
        {"DropLines",
         {"--drop-lines", "3453-3454", "--drop-times", "2"},
         lastFour.repeated(3),
         (FramedLine(3452, pattern0) + FramedLine(3455, pattern0)).repeated(2) +
             FramedLines(3452, 3455, pattern0),
         "lines 3453 to 3454 left out (gap 2)"},
        {"Misnumber",
         {"--misnumber", "3454"},
         lastFour.repeated(2),
         FramedLines(3452, 3453, pattern0) + NumberedLine(3455, 3454, pattern0) +
             FramedLine(3455, pattern0) + FramedLines(3452, 3455, pattern0),
         "line 3454 sent numbered 3455"},
        {"RefuseUploads",
         {"--refuse-uploads"},
         chunks + ImageRequest(5, 3455),
         refusals + FramedLine(3455, PatternRaster(5)),
         "every upload is refused"},
        // Replies 1 to 6: identification, three lines, acknowledgement, speed.
        {"Storm",
         {"--storm", "2"},
         kIdentify + ImageRequest(0, 3453) + Chunk(5, 0, upload) + kSpeedTwo,
         QByteArray::fromHex("5520cc") + sendKey + FramedLines(3453, 3454, pattern0) + sendKey +
             FramedLine(3455, pattern0) + QByteArray::fromHex("3b050000") + sendKey +
             QByteArray::fromHex("3e0002"),
         "storm: send key before reply 6"},
    };
}

class OrvanSimFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OrvanSimFaultTest, ShowsOnTheWire) {
    SimProcess sim(GetParam().arguments);
    ASSERT_TRUE(sim.Started()) << qPrintable(sim.Error());
    SimClient client(sim.Port());
    client.Send(GetParam().sent);
    const QByteArray& expected = GetParam().expected;
    const QByteArray got = client.Read(expected.size());
    // The sizes are checked first so std::mismatch never walks past the end of `expected`. An
    // offset equal to the size means every byte matched; otherwise the failure prints the offset
    // of the first byte that differs.
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin(),
              got.size())
        << "the first byte that differs";
    EXPECT_TRUE(client.Silence().isEmpty());
    EXPECT_TRUE(sim.WaitForLog(GetParam().logged)) << qPrintable(sim.Log());
}

// Each instance is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Faults, OrvanSimFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return info.param.name; });

TEST(OrvanSimTest, GarbageIsSkippedAndLogged) {
    START_SIM(sim);
    SimClient client(sim.Port());
    QByteArray garbage(64 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same garbage on every run.
    QRandomGenerator random(7);
    for (char& byte : garbage)
        do
            byte = char(random.bounded(256));
        while (byte == ';'); // a ';' starts an upload chunk, which waits for 1030 bytes
    // Only one identification reply may come back, with silence after it, and the skipped bytes
    // must be logged.
    client.Send(garbage + QByteArray::fromHex("3a3a3a3a3a3a3a3a0000") + kIdentify);
    EXPECT_EQ(client.Read(3).toHex(), "5520cc");
    EXPECT_TRUE(client.Silence().isEmpty());
    EXPECT_TRUE(sim.Log().contains("make no command"));
}

// A file named for a buffer fills that buffer, while another valid file lands in buffer 0 here and
// a file that is not a device image is skipped. The dump then writes all four buffers of model 4.
// Buffer 1, filled from no file, holds the generated pattern.
TEST(OrvanSimTest, BuffersComeFromImageFilesAndDumpWritesThemBack) {
    SandboxDir images;
    SandboxDir dump;
    const QByteArray named = PatternRaster(77);
    const QByteArray unnamed = PatternRaster(78);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(images.File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("buffer03.bmp", DeviceImageFile(named));
    write("a.bmp", DeviceImageFile(unnamed));
    write("b.bmp", "not a device image");
    START_SIM(sim, "--model", "4", "--images", images.Path());
    SimClient client(sim.Port());
    client.Send(ImageRequest(3, 3455));
    EXPECT_EQ(client.Read(132), FramedLine(3455, named));
    client.Send(ImageRequest(0, 3455));
    EXPECT_EQ(client.Read(132), FramedLine(3455, unnamed));
    EXPECT_TRUE(sim.Log().contains("b.bmp skipped"));

    sim.WriteControl("dump " + dump.Path());
    ASSERT_TRUE(sim.WaitForOutput("dumped 4 buffers"));
    QFile file(dump.File("buffer03.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), DeviceImageFile(named));
    QFile generated(dump.File("buffer01.bmp"));
    ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
    EXPECT_EQ(RasterOfDeviceImageFile(generated.readAll()), PatternRaster(1));
}

} // namespace
