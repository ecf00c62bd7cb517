// The billboard's animation: AVI files from ffmpeg, from our own build, made-up RLE8 clips and
// damaged files; the player on the virtual clock.
#include "setup/core/AviReader.h"

#include "setup/widgets/CAnimateCtrl.h"
#include "tests/support/FileBytes.h"
#include "tests/support/VirtualMessageLoop.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Fixtures are found through the ORVAN_SOURCE_DIR macro, so the tests do not depend on the working
// directory.
QString Fixture(const QString& name) {
    return QStringLiteral(ORVAN_SOURCE_DIR "/tests/setup/fixtures/avi/") + name;
}

// Every RIFF size and header number is a little-endian 32-bit field.
QByteArray Le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
// A RIFF chunk is its four-character code, the body size, the body, and one pad byte when the size
// is odd so the next chunk starts at an even offset; the stored size leaves the pad out.
QByteArray Chunk(const char* fourcc, const QByteArray& body) {
    return QByteArray(fourcc, 4) + Le32(body.size()) + body + QByteArray(body.size() & 1, '\0');
}
// A LIST chunk's body starts with its own four-character list type, which the stored size
// includes.
QByteArray List(const char* type, const QByteArray& body) {
    return Chunk("LIST", QByteArray(type, 4) + body);
}

// A minimal 8-bit clip: the header fields the reader looks at, a grey palette and the frames.
QByteArray Clip(int width, int height, quint32 compression, const QList<QByteArray>& frames,
                quint32 usPerFrame = 100000) {
    // The main header begins with microseconds per frame; the default 100000 is 100 ms a frame.
    QByteArray avih = Le32(usPerFrame) + QByteArray(36, '\0');
    QByteArray strh = QByteArray("vidsDIB ") + QByteArray(48, '\0');
    // A 40-byte bitmap info header: width, height, one plane, 8 bits per pixel, then the
    // compression code (0 uncompressed, 1 RLE8).
    QByteArray strf = Le32(40) + Le32(width) + Le32(height) + QByteArray("\x01\x00\x08\x00", 4) +
                      Le32(compression) + QByteArray(20, '\0');
    // Palette entries are blue, green, red and a reserved byte, all equal, so index i is grey
    // level i and a pixel's red value gives back the index it was drawn with.
    for (int i = 0; i < 256; ++i)
        strf += QByteArray(3, char(i)) + '\0';
    QByteArray movi;
    for (const QByteArray& frame : frames)
        movi += Chunk(compression == 1 ? "00dc" : "00db", frame);
    return Chunk("RIFF",
                 "AVI " +
                     List("hdrl", Chunk("avih", avih) +
                                      List("strl", Chunk("strh", strh) + Chunk("strf", strf))) +
                     List("movi", movi));
}

TEST(AviReader, ReadsWhatFfmpegWrote) {
    for (const char* name : {"bgr24", "pal8"}) {
        const auto clip = AviReader::ReadFile(Fixture(QString("%1-lavf.avi").arg(name)));
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->frames.size(), 4);
        EXPECT_EQ(clip->frameMs, 200);
        const QImage expected = QImage(Fixture(QString("%1-frame0.png").arg(name)))
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(clip->frames[0].size(), QSize(16, 12));
        // Both the 24-bit and the palette clip must decode to the same RGB32 pixels as the
        // reference image taken from frame 0.
        EXPECT_EQ(clip->frames[0], expected) << name;
        EXPECT_NE(clip->frames[0], clip->frames[1]) << "the test pattern moves";
    }
}

TEST(AviReader, ReadsThePackagesOwnAnimation) {
    const auto clip = AviReader::ReadFile(ORVAN_SETUP_ANIMATION);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames.size(), 12);
    EXPECT_EQ(clip->frameMs, 83);
    EXPECT_EQ(clip->frames[0].pixel(0, 0), qRgb(0, 25, 255));
}

TEST(AviReader, DecodesRle8RunsLiteralsMovesAndDeltaFrames) {
    // 4 x 3, stored bottom row first. Frame 1: bottom row a run of 7, middle row the
    // literal 1 2 3, a move up one row, then a single 9 at (3, top).
    const QByteArray first("\x04\x07\x00\x00\x00\x03\x01\x02\x03\x00\x00\x02\x00\x01\x01\x09"
                           "\x00\x01",
                           18);
    // Frame 2 changes one pixel of the first: move to (3, bottom), one 5, end of picture.
    const QByteArray second("\x00\x02\x03\x00\x01\x05\x00\x01", 8);
    // Compression 1 makes this an RLE8 clip.
    const auto clip = AviReader::Read(Clip(4, 3, 1, {first, second}));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frames.size(), 2);
    const auto grey = [](const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); };
    const QImage& a = clip->frames[0];
    // Rows are stored bottom first, so the first row decoded lands at y = 2 of the 4 x 3 image.
    EXPECT_EQ(grey(a, 0, 2), 7);
    EXPECT_EQ(grey(a, 3, 2), 7);
    EXPECT_EQ(grey(a, 0, 1), 1);
    EXPECT_EQ(grey(a, 2, 1), 3);
    // Pixels the stream never sets stay at palette index 0.
    EXPECT_EQ(grey(a, 3, 1), 0);
    EXPECT_EQ(grey(a, 2, 0), 0);
    EXPECT_EQ(grey(a, 3, 0), 9);
    const QImage& b = clip->frames[1];
    // The second frame is a delta: it starts from the first frame's pixels, so only (3, 2) changes
    // while (2, 2) keeps 7 and (3, 0) keeps 9.
    EXPECT_EQ(grey(b, 3, 2), 5);
    EXPECT_EQ(grey(b, 2, 2), 7);
    EXPECT_EQ(grey(b, 3, 0), 9);
}

TEST(AviReader, DamagedFilesGiveWhatCanBeReadOrNothing) {
    const QByteArray ffmpeg = ReadFileBytes(Fixture("bgr24-lavf.avi"));
    // ffmpeg's frames are the '00dc' chunks of its 'movi' list.
    qsizetype third = ffmpeg.indexOf("movi");
    for (int i = 0; i < 3; ++i)
        third = ffmpeg.indexOf("00dc", third + 1);
    // An uncompressed 4 x 3 frame at 8 bits is 12 bytes, each 4-byte row already aligned.
    const QByteArray frame(4 * 3, '\x20');
    QByteArray claimsTooMuch = Clip(4, 3, 0, {frame, frame});
    // The size field sits 4 bytes after the last frame's code; setting it far past the end of the
    // data leaves only the first frame readable.
    claimsTooMuch.replace(claimsTooMuch.lastIndexOf("00db") + 4, 4, Le32(0x7ffffff0));
    const struct {
        const char* what;
        QByteArray bytes;
        // Only the number of frames read is compared, or -1 when Read returns nothing.
        int frames; // -1: nothing
    } cases[] = {
        {"not RIFF", "plain text, not an animation", -1},
        {"only a header", ffmpeg.left(12), -1},
        {"cut inside the third frame", ffmpeg.left(third + 100), 2},
        {"too wide", Clip(100000, 3, 0, {frame}), -1},
        {"negative width", Clip(-4, 3, 0, {frame}), -1},
        {"unknown compression", Clip(4, 3, 2, {frame}), -1},
        {"a short frame is left out", Clip(4, 3, 0, {frame.left(5), frame}), 1},
        {"a chunk longer than the file", claimsTooMuch, 1},
        {"runs past the edges",
         Clip(4, 3, 1,
              {QByteArray("\xff\x01\x00\x02\xff\xff\x00\xff\x01", 9) + QByteArray(255, '\x01')}),
         1},
        {"too many frames",
         Clip(1, 1, 0, QList<QByteArray>(AviReader::kMaxFrames + 5, QByteArray(4, '\0'))),
         AviReader::kMaxFrames},
    };
    for (const auto& c : cases) {
        const auto clip = AviReader::Read(c.bytes);
        EXPECT_EQ(clip ? int(clip->frames.size()) : -1, c.frames) << c.what;
    }
}

// The package animation has 12 frames at 83 ms: after 11 periods the player shows the last frame,
// and one more period wraps back to frame 0.
TEST(AviReader, ThePlayerLoopsAtTheClipsFrameRate) {
    VirtualMessageLoop loop;
    QWidget billboard;
    CAnimateCtrl animation(loop, &billboard);
    ASSERT_TRUE(animation.Open(ORVAN_SETUP_ANIMATION));
    EXPECT_EQ(animation.size(), QSize(64, 64));
    EXPECT_EQ(loop.TimerPeriod(CAnimateCtrl::kTimerId), 83);
    loop.Advance(83 * 11);
    EXPECT_EQ(animation.Frame(), 11);
    loop.Advance(83);
    EXPECT_EQ(animation.Frame(), 0) << "from the last frame back to the first";

    CAnimateCtrl broken(loop, &billboard);
    // A text file is no AVI, so Open fails and the control hides itself rather than showing an
    // empty frame.
    EXPECT_FALSE(broken.Open(Fixture("README.md")));
    EXPECT_TRUE(broken.isHidden());
}

} // namespace
