/*
 * Checks the byte-level codec used to talk to the controller. Command payloads are framed with a
 * trailing 16-bit sum, high byte first. Upload payloads carry a header of marker, buffer and index
 * in front of their data. Replies are decoded into an identity or an unsolicited message.
 * Parameterised suites compare each command's frame with fixed bytes and split those bytes back
 * into payload and sum, while single tests pin the sum's wraparound, the chunk and abort layouts,
 * reply decoding and the framed-line check byte.
 */
#include "imager/device/FrameCodec.h"

#include <gtest/gtest.h>

namespace {

// Turns a hex literal into raw bytes. Comparisons convert back with toHex so that a failure prints
// readable hex.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

struct FrameCase {
    const char* name;
    QByteArray payload;
    const char* frameHex;
};

class CommandFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(CommandFrames, EncodeToExactBytes) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(FrameCodec::Frame(c.payload).toHex(), Hex(c.frameHex).toHex());
}

TEST_P(CommandFrames, FrameSplitsBackIntoPayloadAndSum) {
    const FrameCase& c = GetParam();
    const QByteArray frame = Hex(c.frameHex);
    const QByteArray payload = frame.first(frame.size() - 2);
    // The sum is the last two bytes, high byte first. For speed300 the payload sums to 6 × 0x3E +
    // 0x01 + 0x2C = 417 = 0x01A1, and 300 itself travels as 0x012C.
    const quint16 sum = quint16(quint8(frame[frame.size() - 2]) << 8 | quint8(frame.back()));
    EXPECT_EQ(payload, c.payload);
    EXPECT_EQ(FrameCodec::Checksum(payload), sum);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFrames,
    testing::Values(
        FrameCase{"identification", FrameCodec::IdentificationPayload(), "3a3a3a3a3a3a3a3a01d0"},
        FrameCase{"checkConnection", FrameCodec::CheckConnectionPayload(), "3a3a3a3a3a3a3a3a01d0"},
        FrameCase{"speed300", FrameCodec::SpeedPayload(300), "3e012c3e3e3e3e3e01a1"},
        // Only the low 16 bits of the speed travel.
        FrameCase{"speed65537", FrameCodec::SpeedPayload(65537), "3e00013e3e3e3e3e0175"},
        FrameCase{"imageRequestBuffer5Line0", FrameCodec::ImageRequestPayload(5, 0),
                  "3c0500003c3c3c3c0131"},
        FrameCase{"imageRequestBuffer300Line0x0102", FrameCodec::ImageRequestPayload(300, 0x0102),
                  "3c2c01023c3c3c3c015b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameCodecTest, ChecksumWrapsAtSixteenBits) {
    // 300 bytes of 0xFF sum to 76500, which is past 65535, so only 76500 − 65536 = 10964 is kept.
    EXPECT_EQ(FrameCodec::Checksum(QByteArray(300, '\xFF')), quint16((300 * 255) & 0xFFFF));
}

TEST(FrameCodecTest, UploadChunkCarriesItsSliceOfTheRaster) {
    // 442368 bytes are 432 slices of 1024. Each byte holds the low 8 bits of its slice index, so
    // neighbouring slices differ and a misplaced slice fails the comparison.
    QByteArray raster(442368, '\0');
    for (int i = 0; i < raster.size(); ++i)
        raster[i] = char(i / 1024);
    const QByteArray chunk = FrameCodec::UploadChunkPayload(7, 431, raster);
    ASSERT_EQ(chunk.size(), 1028);
    // The header is the marker, buffer 7, and chunk 431 as two bytes, high first (431 = 0x01AF).
    EXPECT_EQ(chunk.first(4).toHex(), "3b0701af");
    EXPECT_EQ(chunk.sliced(4), raster.sliced(431 * 1024, 1024));
    // 1028 payload bytes plus the two sum bytes give 1030, the largest frame the codec allows.
    EXPECT_EQ(FrameCodec::Frame(chunk).size(), FrameCodec::kMaxFrameSize);
}

TEST(FrameCodecTest, UploadAbortLayout) {
    const QByteArray payload = FrameCodec::UploadAbortPayload(1);
    // 4 header bytes plus 768 filler bytes. Framed, this is the 774-byte abort frame that the
    // upload tests look for.
    ASSERT_EQ(payload.size(), 772);
    EXPECT_EQ(payload.first(4).toHex(), "3b0101ff");
    EXPECT_EQ(payload.sliced(4), QByteArray(768, ';'));
    // The buffer byte is the low 8 bits of a value that may be negative.
    EXPECT_EQ(FrameCodec::UploadAbortPayload(-1).toHex().mid(2, 2), "ff");
}

TEST(FrameCodecTest, IdentityNeedsTheReplyMarker) {
    // An identity is three bytes: a leading byte that must match, then the model number and the
    // model code. A different first byte or a two-byte reply yields nothing.
    const auto identity = FrameCodec::DecodeIdentity(Hex("5520cc"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->modelNumber, 32);
    EXPECT_EQ(identity->modelCode, 0xCC);
    EXPECT_FALSE(FrameCodec::DecodeIdentity(Hex("5420cc")));
    EXPECT_FALSE(FrameCodec::DecodeIdentity(Hex("5520")));
}

TEST(FrameCodecTest, ModelStatusText) {
    EXPECT_EQ(FrameCodec::ModelStatusText({32, 0xCC}), "Model (cc) : 32");
    EXPECT_EQ(FrameCodec::ModelStatusText({64, 0x0A}), "Model (0a) : 64");
}

struct UnsolicitedCase {
    const char* hex;
    quint8 modelCode;
    FrameCodec::Unsolicited expected;
};

class Unsolicited : public testing::TestWithParam<UnsolicitedCase> {};

TEST_P(Unsolicited, Decodes) {
    const UnsolicitedCase& c = GetParam();
    EXPECT_EQ(FrameCodec::DecodeUnsolicited(Hex(c.hex), c.modelCode), c.expected);
}

using U = FrameCodec::Unsolicited;
// For model code 0xCC a message is four bytes, and a change to any of the last three bytes of a
// known message gives None. For other codes a single byte decides.
INSTANTIATE_TEST_SUITE_P(BothModelCodes, Unsolicited,
                         testing::Values(UnsolicitedCase{"5a7e3d15", 0xCC, U::SendKey},
                                         UnsolicitedCase{"5a7e3d16", 0xCC, U::None},
                                         UnsolicitedCase{"5a7e3f17", 0xCC, U::PictureRequest},
                                         UnsolicitedCase{"5a7d3d15", 0xCC, U::None},
                                         UnsolicitedCase{"5a7e4119", 0xCC, U::None},
                                         UnsolicitedCase{"3d", 0x00, U::SendKey},
                                         UnsolicitedCase{"3f", 0x01, U::PictureRequest},
                                         UnsolicitedCase{"5a", 0x00, U::None}));

TEST(FrameCodecTest, UnsolicitedSizeFollowsTheModelCode) {
    EXPECT_EQ(FrameCodec::UnsolicitedSize(0xCC), 4);
    EXPECT_EQ(FrameCodec::UnsolicitedSize(0x00), 1);
}

TEST(FrameCodecTest, FramedLineCheckByte) {
    // The check byte is the two line-number bytes plus 0x4C, kept to 8 bits. So 0x01 + 0x02 + 0x4C
    // = 0x4F, and 0xFF + 0xFF + 0x4C = 0x24A keeps only 0x4A.
    EXPECT_EQ(FrameCodec::FramedLineCheck(0x01, 0x02), 0x4F);
    EXPECT_EQ(FrameCodec::FramedLineCheck(0xFF, 0xFF), quint8(0xFF + 0xFF + 0x4C));
}

} // namespace
