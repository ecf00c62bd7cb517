/*
 * Tests the bitmap functions behind device images, working files, the built-in test image and
 * resampling to the device raster by writing files in a sandbox folder and checking their bytes.
 * Expected results are built independently. ExpectFields checks header fields at fixed offsets,
 * WorkingRows rebuilds the 24-bit bottom-up rows of a Qt image, and HandMadeBitmap assembles
 * bitmaps byte by byte so the quick decoder can be compared with Qt's own BMP reader. Conversions
 * go through CPictureConverter, whose last output path, picture and working picture are checked
 * after calls, and message boxes are captured by ScriptedMessageBoxes.
 */
#include "imager/ui/BitmapFiles.h"

#include "tests/support/CutBitmaps.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestPictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <sys/stat.h>

namespace {

// Reads a little-endian value at any byte offset, aligned or not; callers keep the offset inside
// the 54 header bytes that ExpectFields checks for.
quint32 U32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 U16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// 4 x 2, palette red, green, blue, white; top row R G B W, bottom row W B G R.
const QByteArray kTinyGif = QByteArray::fromHex(
    "47494638396104000200810000ff000000ff000000ffffffff2c000000000400020000020544a8716250003b");

// One expected header field: its byte offset, its size of 2 or 4 bytes, and its value.
struct HeaderField {
    int offset;
    int size;
    quint32 value;
};

// The 54-byte minimum covers the 14-byte file header and the 40-byte info header, so the field
// reads stay inside the data; a size of 2 reads 16 bits, any other size 32.
void ExpectFields(const QByteArray& file, const std::vector<HeaderField>& fields) {
    ASSERT_GE(file.size(), 54);
    EXPECT_EQ(file.left(2), QByteArray("BM"));
    for (const HeaderField& f : fields)
        EXPECT_EQ(f.size == 2 ? U16(file, f.offset) : U32(file, f.offset), f.value)
            << "offset " << f.offset;
}

// A working file's rows for `image`, made pixel by pixel: BGR, bottom row first, padded with
// zeros to 4 bytes.
QByteArray WorkingRows(const QImage& image) {
    // Row length is width x 3 rounded up to a multiple of 4: width 5 gives 15, then (15 + 3) / 4 *
    // 4 = 16, and the zero fill already supplies the padding byte.
    const int stride = (image.width() * 3 + 3) / 4 * 4;
    QByteArray rows(stride * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Picture row y goes to buffer row height - 1 - y, so the picture's top row is the
            // last one in the buffer.
            char* out = rows.data() + (image.height() - 1 - y) * stride + 3 * x;
            out[0] = char(qBlue(pixel));
            out[1] = char(qGreen(pixel));
            out[2] = char(qRed(pixel));
        }
    return rows;
}

// A bitmap file made byte by byte: `bits` 8 (with `colours` palette entries, 0 meaning
// 256 in the header) or 24, rows bottom first unless `height` is negative.
QByteArray HandMadeBitmap(int bits, int width, int height, int colours = 0, int compression = 0) {
    // A negative height only flips the row order in the header; the number of rows is its size.
    const int rows = std::abs(height);
    // Rows are rounded up to whole 32-bit words: 24 bits x 5 pixels = 120 bits, (120 + 31) / 32 =
    // 4 words, 16 bytes; 8 bits x 7 pixels = 56 bits, 2 words, 8 bytes.
    const int stride = (bits * width + 31) / 32 * 4;
    const int entries = bits == 8 ? (colours == 0 ? 256 : colours) : 0;
    // Pixels start after both headers and the palette: 54 + 4 x 16 = 118 for 16 colours, 1078 for
    // 256, and 54 for 24 bits, which have no palette.
    const int offset = 54 + 4 * entries;
    QByteArray file(offset + stride * rows, '\0');
    const auto put = [&](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            file[at + i] = char(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, quint32(file.size()), 4);
    put(10, quint32(offset), 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    // The cast stores a negative height in two's complement, which marks the rows as stored top
    // first.
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, quint32(bits), 2);
    put(30, quint32(compression), 4);
    // The colours-used field keeps the caller's value, so 0 is written there while 256 palette
    // entries follow.
    put(46, quint32(colours), 4);
    for (int i = 0; i < entries; ++i)
        put(54 + 4 * i, quint32(i * 7 % 256 | (255 - i) << 8 | (i * 3 % 256) << 16), 4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < stride; ++x)
            file[offset + y * stride + x] = char(
                x < width * bits / 8 ? (bits == 8 ? (x + 3 * y) % entries : x * 29 + y * 7) : 0);
    return file;
}

// Format detection is switched off, so the bytes are read as a bitmap whatever they hold. The
// array is taken by value, giving the buffer a writable copy of its own to point at.
QImage ReadWithQt(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

TEST(DeviceImageFile, HasExactSizeHeaderPaletteAndClearedBorder) {
    SandboxDir dir;
    QByteArray raster(bitmap::kRasterBytes, char(0xAB));
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("img1.bmp"), raster));

    const QByteArray file = ReadFileBytes(dir.File("img1.bmp"));
    // 54 header bytes, 1024 palette bytes (256 x 4) and a 768 x 576 raster of one byte per pixel:
    // 1078 + 442368 = 443446.
    ASSERT_EQ(file.size(), 443446);
    // Offset 10 is the pixel start, 1078; 18 and 22 are width and height; 28 is 8 bits per pixel;
    // the reserved, compression, image size, resolution and colour count fields listed are all 0.
    ExpectFields(file, {{2, 4, 443446},
                        {6, 2, 0},
                        {8, 2, 0},
                        {10, 4, 1078},
                        {14, 4, 40},
                        {18, 4, 768},
                        {22, 4, 576},
                        {26, 2, 1},
                        {28, 2, 8},
                        {30, 4, 0},
                        {34, 4, 0},
                        {38, 4, 0},
                        {42, 4, 0},
                        {46, 4, 0},
                        {50, 4, 0}});
    EXPECT_EQ(file.mid(54, 1024), bitmap::GreyPalette());
    // The caller's raster is cleared in place, and that is what the file holds.
    EXPECT_EQ(file.mid(1078), raster);

    // The border is 3 rows at one end (0-2), 5 at the other (571-575) and 30 columns at each side
    // (0-29, 738-767); the rest keeps 0xAB.
    for (int row = 0; row < 576; ++row)
        for (int col = 0; col < 768; ++col) {
            const bool border = row < 3 || row > 570 || col < 30 || col > 737;
            ASSERT_EQ(quint8(raster[row * 768 + col]), border ? 0 : 0xAB)
                << "row " << row << " col " << col;
        }
}

// Every raster holder starts from the shared zeros; its writes must land in its own copy.
TEST(DeviceImageFile, ClearedRasterIsNeverWrittenThrough) {
    SandboxDir dir;
    QByteArray download = bitmap::ClearedRaster();
    QByteArray upload = bitmap::ClearedRaster();
    // Offset 1000 is row 1, columns 232 to 359, inside the cleared border rows, so if the write
    // cleared a buffer shared with this copy these bytes would be zeroed.
    std::memset(download.data() + 1000, 0x5A, 128);
    upload.fill('\x7F');
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("img.bmp"), upload));
    EXPECT_EQ(download.count('\x5A'), 128);
    // A later call must still hand out nothing but zeros.
    EXPECT_EQ(bitmap::ClearedRaster(), QByteArray(bitmap::kRasterBytes, '\0'));
}

TEST(DeviceImageFile, GreyPaletteIsTheGreyRamp) {
    const QByteArray& palette = bitmap::GreyPalette();
    ASSERT_EQ(palette.size(), 1024);
    for (int i = 0; i < 256; ++i) {
        // Entry i has blue, green and red all equal to i, then a zero reserved byte.
        const char entry[4] = {char(i), char(i), char(i), 0};
        EXPECT_EQ(palette.mid(4 * i, 4), QByteArray(entry, 4));
    }
}

TEST(DeviceImageFile, ReplacesAnEarlierFileOfThatName) {
    SandboxDir dir;
    // The old text differs in length from a device image, so any leftover tail or shortfall would
    // show in the size check.
    WriteFileBytes(dir.File("img1.bmp"), "an older, longer or shorter file");
    QByteArray raster(bitmap::kRasterBytes, '\x40');
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("img1.bmp"), raster));
    EXPECT_EQ(QFileInfo(dir.File("img1.bmp")).size(), 443446);
    // Listing the folder catches any second file the write leaves beside its target.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"img1.bmp"});
}

TEST(DeviceImageFile, UnwritablePlaceFailsAndLeavesNothing) {
    SandboxDir dir;
    WriteFileBytes(dir.File("plainfile"), "x");
    QDir(dir.Path()).mkdir("taken.bmp");
    // A parent folder that does not exist, a parent that is a plain file, and a name already taken
    // by a folder.
    const QStringList paths{dir.File("missing/img1.bmp"), dir.File("plainfile/img1.bmp"),
                            dir.File("taken.bmp")};
    for (const QString& path : paths) {
        QByteArray raster(bitmap::kRasterBytes, '\x11');
        EXPECT_FALSE(bitmap::WriteDeviceImageFile(path, raster)) << path.toStdString();
        // Not even an empty or partial file may be left at the path.
        EXPECT_FALSE(QFileInfo(path).isFile()) << path.toStdString();
    }
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"plainfile"});
}

TEST(DeviceImageFile, RasterOfWrongSizeIsRefused) {
    SandboxDir dir;
    QByteArray shortRaster(1000, '\x11');
    EXPECT_FALSE(bitmap::WriteDeviceImageFile(dir.File("img1.bmp"), shortRaster));
    // A raster that is not kRasterBytes long is refused, and no file is made.
    EXPECT_FALSE(QFileInfo::exists(dir.File("img1.bmp")));
}

TEST(DeviceImageFile, IsRecognisedByLengthAlone) {
    SandboxDir dir;
    const struct {
        const char* name;
        qint64 size;
        bool expected;
    } cases[] = {{"a.bmp", 443446, true},
                 {"notes.txt", 443446, true},
                 {"b.bmp", 443445, false},
                 {"c.bmp", 443447, false},
                 {"d.bmp", 0, false}};
    // Only the exact length of 443446 counts, whatever the name ends in: the .txt file is
    // accepted, while one byte fewer or more, or an empty file, is not.
    for (const auto& c : cases) {
        WriteFileBytes(dir.File(c.name), QByteArray(c.size, '\x7f'));
        EXPECT_EQ(bitmap::IsDeviceImageFile(dir.File(c.name)), c.expected) << c.name;
    }
    // A missing path and a folder named like a bitmap are not device images either.
    EXPECT_FALSE(bitmap::IsDeviceImageFile(dir.File("absent.bmp")));
    QDir(dir.Path()).mkdir("folder.bmp");
    EXPECT_FALSE(bitmap::IsDeviceImageFile(dir.File("folder.bmp")));
}

TEST(TempPaths, WorkingFileAndTestImageLiveInTheTempFolder) {
    const QString temp = QDir::tempPath();
    // TempPath keeps a trailing slash, and each of the two file paths is that folder plus a bare
    // file name.
    EXPECT_EQ(bitmap::TempPath(), temp + "/");
    EXPECT_EQ(bitmap::WorkingFilePath(), temp + "/orvanboxtemp.bmp");
    EXPECT_EQ(bitmap::TestImagePath(), temp + "/orvanbox.bmp");
}

TEST(WorkingFile, SizeAndHeaderFollowTheRowRule) {
    SandboxDir dir;
    const struct {
        const char* name;
        const char* format;
        int width;
        int height;
        int rowBytes;
    } cases[] = {{"p.jpg", "JPEG", 100, 75, 300}, {"q.jpg", "JPEG", 101, 75, 304},
                 {"r.bmp", "BMP", 3, 5, 12},      {"s.png", "PNG", 1, 1, 4},
                 {"t.ico", "ICO", 32, 32, 96},    {"u.bmp", "BMP", 2, 2, 8}};
    // Row bytes are width x 3 rounded up to 4: 100 gives 300, 101 gives 303 and then 304, 3 gives
    // 12, 1 gives 4, 32 gives 96, 2 gives 8. JPEG, BMP, PNG and ICO sources all come out 24-bit.
    for (const auto& c : cases) {
        const QString source = SavePicture(
            dir.File(c.name), SolidPicture(c.width, c.height, QColor(10, 120, 230)), c.format);
        const QString output = dir.File(QString(c.name) + ".work.bmp");
        CPictureConverter converter;
        ASSERT_TRUE(converter.ConvertToWorkingFile(source, output)) << c.name;
        EXPECT_EQ(converter.LastOutputPath(), output);

        const QByteArray file = ReadFileBytes(output);
        // Offset 34 holds rowBytes x height; for 101 x 75 that is 304 x 75 = 22800, so the file is
        // 22854 bytes.
        const quint32 imageSize = quint32(c.rowBytes * c.height);
        EXPECT_EQ(file.size(), 54 + qsizetype(imageSize)) << c.name;
        ExpectFields(file, {{2, 4, 54 + imageSize},
                            {6, 2, 0},
                            {8, 2, 0},
                            {10, 4, 54},
                            {14, 4, 40},
                            {18, 4, quint32(c.width)},
                            {22, 4, quint32(c.height)},
                            {26, 2, 1},
                            {28, 2, 24},
                            {30, 4, 0},
                            {34, 4, imageSize},
                            {38, 4, 0},
                            {42, 4, 0},
                            {46, 4, 0},
                            {50, 4, 0}});
    }
}

TEST(WorkingFile, RowsAreBottomUpBgrWithZeroPadding) {
    SandboxDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0)); // top-left red
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    image.setPixel(0, 1, qRgb(1, 2, 3)); // bottom-left
    image.setPixel(1, 1, qRgb(4, 5, 6));
    image.setPixel(2, 1, qRgb(7, 8, 9));
    const QString source = SavePicture(dir.File("rgb.bmp"), image, "BMP");

    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(source, dir.File("work.bmp")));
    const QByteArray pixels = ReadFileBytes(dir.File("work.bmp")).mid(54);
    // Bottom row first: 030201, 060504 and 090807 are the BGR bytes of (1,2,3), (4,5,6) and
    // (7,8,9), and three zero bytes bring 9 bytes up to 12. The top row follows as red 0000ff,
    // green 00ff00, blue ff0000 and its padding.
    EXPECT_EQ(pixels.toHex(), QByteArray("030201060504090807000000"
                                         "0000ff00ff00ff0000000000"));
}

TEST(WorkingFile, DefaultOutputIsTheWorkingFileInTheTempFolderCutToLength) {
    SandboxDir dir;
    const QString large = SavePicture(dir.File("l.png"), SolidPicture(40, 40, Qt::red), "PNG");
    const QString source = SavePicture(dir.File("p.png"), SolidPicture(4, 4, Qt::white), "PNG");
    CPictureConverter converter;
    // The 40 x 40 picture is converted first, so the second, far smaller one must replace it
    // whole.
    ASSERT_TRUE(converter.ConvertToWorkingFile(large));
    ASSERT_TRUE(converter.ConvertToWorkingFile(source));
    EXPECT_EQ(converter.LastOutputPath(), bitmap::WorkingFilePath());
    // 4 pixels x 3 = 12 row bytes over 4 rows: 102 bytes, not the 4854 of the 40 x 40 file.
    EXPECT_EQ(QFileInfo(bitmap::WorkingFilePath()).size(), 54 + 12 * 4);
}

TEST(WorkingFile, GifAndIcoDecode) {
    SandboxDir dir;
    WriteFileBytes(dir.File("tiny.gif"), kTinyGif);
    QImage icon = SolidPicture(16, 16, QColor(0, 0, 255));
    icon.setPixel(0, 0, qRgb(255, 255, 0));
    const QString ico = SavePicture(dir.File("tiny.ico"), icon, "ICO");

    ScriptedMessageBoxes boxes;
    bitmap::WorkingPicture picture;
    CPictureConverter fromGif;
    ASSERT_TRUE(fromGif.ConvertToWorkingFile(dir.File("tiny.gif"), dir.File("gif.bmp")));
    ASSERT_TRUE(bitmap::ReadWorkingFile(fromGif.LastOutputPath(), picture, boxes));
    QImage shown = bitmap::PictureImage(picture);
    ASSERT_EQ(shown.size(), QSize(4, 2));
    // The GIF's colours come through by position: (3,0) is the last pixel of the top row, (1,1)
    // the second of the bottom row.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(1, 1), qRgb(0, 0, 255));

    CPictureConverter fromIco;
    ASSERT_TRUE(fromIco.ConvertToWorkingFile(ico, dir.File("ico.bmp")));
    ASSERT_TRUE(bitmap::ReadWorkingFile(fromIco.LastOutputPath(), picture, boxes));
    shown = bitmap::PictureImage(picture);
    ASSERT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(shown.pixel(15, 15), qRgb(0, 0, 255));
    // Neither read may show a message box.
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST(WorkingFile, DecodingGoesByContentNotByName) {
    SandboxDir dir;
    const QString jpeg = SavePicture(dir.File("photo.jpg"), SolidPicture(8, 6, Qt::gray), "JPEG");
    ASSERT_TRUE(QFile::rename(jpeg, dir.File("photo.bmp")));
    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(dir.File("photo.bmp"), dir.File("work.bmp")));
    // 8 pixels give 24 row bytes over 6 rows, so the JPEG inside was decoded although the name
    // ends in .bmp.
    EXPECT_EQ(QFileInfo(dir.File("work.bmp")).size(), 54 + 24 * 6);
}

TEST(WorkingFile, NonPictureWritesNothingAndTheReadReportsIt) {
    SandboxDir dir;
    WriteFileBytes(dir.File("notes.bmp"), "this is not a picture");
    QDir().mkpath(dir.File("folder.bmp"));
    // Opening a pipe for reading waits for a writer that never comes.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.File("pipe.jpg")).constData(), 0600), 0);
    // Removed first, so the checks in the loop see only what these conversions create.
    QFile::remove(bitmap::WorkingFilePath());

    // A text file, a missing path, a folder, a FIFO and an empty path; each gets a fresh
    // converter, so its last output path is still empty after the failure.
    for (const QString& source : {dir.File("notes.bmp"), dir.File("absent.jpg"),
                                  dir.File("folder.bmp"), dir.File("pipe.jpg"), QString()}) {
        CPictureConverter converter;
        EXPECT_FALSE(converter.ConvertToWorkingFile(source));
        EXPECT_TRUE(converter.LastOutputPath().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(bitmap::WorkingFilePath()));

        ScriptedMessageBoxes boxes;
        bitmap::WorkingPicture picture;
        // Reading the empty last output path must show exactly one information box with an Ok
        // button and leave the picture absent.
        EXPECT_FALSE(bitmap::ReadWorkingFile(converter.LastOutputPath(), picture, boxes));
        EXPECT_FALSE(picture.IsPresent());
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, "Cannot read from the specified file.");
        EXPECT_EQ(boxes.Shown()[0].caption, "Error...");
        EXPECT_EQ(boxes.Shown()[0].icon, platform::MsgIcon::Information);
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::MsgButtons::Ok);
    }
}

TEST(WorkingFile, FailedConversionKeepsTheLastOutputPath) {
    SandboxDir dir;
    const QString source = SavePicture(dir.File("p.png"), SolidPicture(2, 2, Qt::red), "PNG");
    WriteFileBytes(dir.File("junk.gif"), "GIF89a but nothing more");
    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(source, dir.File("first.bmp")));
    // The GIF signature alone does not decode, so the conversion fails, creates no file and keeps
    // the path of the earlier success.
    EXPECT_FALSE(converter.ConvertToWorkingFile(dir.File("junk.gif"), dir.File("second.bmp")));
    EXPECT_EQ(converter.LastOutputPath(), dir.File("first.bmp"));
    EXPECT_FALSE(QFileInfo::exists(dir.File("second.bmp")));
}

// Indexed pictures (every device image among them): the file and the picture are what
// converting with Qt gives.
TEST(WorkingFile, IndexedPicturesComeOutAsTheirColours) {
    SandboxDir dir;
    QByteArray raster(bitmap::kRasterBytes, '\0');
    for (int i = 0; i < raster.size(); ++i)
        raster[i] = char(i * 37 / 5);
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("device.bmp"), raster));

    // Full palettes of colours, and a short one, at widths that need padding.
    const auto indexed = [](int width, int height, int colours) {
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorCount(colours);
        for (int i = 0; i < colours; ++i)
            image.setColor(i, qRgb(i * 7 % 256, 255 - i, i * 3 % 256));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.scanLine(y)[x] = uchar((x * 5 + y * 11) % colours);
        return image;
    };
    // Row bytes need padding for widths 5 (15 to 16), 770 (2310 to 2312) and 7 (21 to 24); the
    // device image's 768 pixels give 2304, already a multiple of 4.
    const QString files[] = {dir.File("device.bmp"),
                             SavePicture(dir.File("colours.bmp"), indexed(5, 3, 256), "BMP"),
                             SavePicture(dir.File("wide.bmp"), indexed(770, 4, 256), "BMP"),
                             SavePicture(dir.File("short.bmp"), indexed(7, 2, 16), "BMP")};
    for (const QString& file : files) {
        // Qt's own conversion of the file to 32-bit RGB is the reference for the written rows, the
        // parsed header and pixels, and the last picture.
        const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << file.toStdString();
        CPictureConverter converter;
        ASSERT_TRUE(converter.ConvertToWorkingFile(file, dir.File("work.bmp")));
        const QByteArray written = ReadFileBytes(dir.File("work.bmp"));
        EXPECT_TRUE(written.mid(54) == WorkingRows(expected)) << file.toStdString();
        bitmap::WorkingPicture readBack;
        ASSERT_TRUE(bitmap::ParseWorkingFile(written, readBack)) << file.toStdString();
        EXPECT_EQ(converter.LastWorkingPicture().infoHeader, readBack.infoHeader);
        EXPECT_EQ(converter.LastWorkingPicture().pixels, readBack.pixels) << file.toStdString();
        EXPECT_EQ(converter.LastPicture(), expected) << file.toStdString();
    }
}

// A picture kept from one conversion (the one on screen) is not touched by the next ones
// on the same thread, which reuse their buffer when nothing holds it.
TEST(WorkingFile, KeptPictureOutlivesLaterConversions) {
    SandboxDir dir;
    QByteArray raster(bitmap::kRasterBytes, char(90));
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("first.bmp"), raster));
    raster.fill(char(200));
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("second.bmp"), raster));

    // The red of a pixel inside the border, rows bottom first.
    const int red = 300 * bitmap::kRasterWidth * 3 + 3 * 100 + 2;
    bitmap::WorkingPicture kept;
    {
        CPictureConverter converter;
        ASSERT_TRUE(converter.ConvertToWorkingFile(dir.File("first.bmp")));
        // The copy is taken inside the block, so its converter is gone before the later
        // conversions run.
        kept = converter.LastWorkingPicture();
    }
    // Building from a pointer and a size copies the bytes, so this snapshot cannot change if
    // kept's buffer is written through.
    const QByteArray keptPixels = QByteArray(kept.pixels.constData(), kept.pixels.size());
    for (int i = 0; i < 2; ++i) {
        CPictureConverter converter;
        ASSERT_TRUE(converter.ConvertToWorkingFile(dir.File("second.bmp")));
        EXPECT_EQ(converter.LastWorkingPicture().pixels.at(red), char(200));
    }
    EXPECT_EQ(kept.pixels, keptPixels);
    EXPECT_EQ(kept.pixels.at(red), char(90));
}

// A file's bytes at hand (the test image just written) convert as the file does, whether its
// rows are taken as they are (24 bits, no padding), packed, or left to the reader.
TEST(WorkingFile, ContentInMemoryConvertsAsTheFile) {
    SandboxDir dir;
    QByteArray raster(bitmap::kRasterBytes, char(77));
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("device.bmp"), raster));
    ASSERT_TRUE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, dir.File("test.bmp")));
    QImage odd(5, 3, QImage::Format_RGB888);
    odd.fill(qRgb(10, 20, 30));
    odd.setPixel(4, 2, qRgb(200, 100, 50));
    // The test image's 720-pixel rows are 2160 bytes, a multiple of 4. padded.bmp's 5-pixel rows
    // are 15 bytes plus one of padding. The PNG goes to the reader, and the device image is 8-bit
    // with a palette.
    const QString files[] = {dir.File("test.bmp"), dir.File("device.bmp"),
                             SavePicture(dir.File("padded.bmp"), odd, "BMP"),
                             SavePicture(dir.File("odd.png"), odd, "PNG")};
    for (const QString& file : files) {
        CPictureConverter fromFile;
        ASSERT_TRUE(fromFile.ConvertToWorkingFile(file, dir.File("a.bmp"))) << file.toStdString();
        CPictureConverter fromContent;
        ASSERT_TRUE(fromContent.ConvertFileContent(ReadFileBytes(file), dir.File("b.bmp")))
            << file.toStdString();
        const QByteArray written = ReadFileBytes(dir.File("b.bmp"));
        // Converting the bytes and converting the file must give the same working file, byte for
        // byte.
        EXPECT_EQ(written, ReadFileBytes(dir.File("a.bmp"))) << file.toStdString();
        EXPECT_TRUE(written.mid(54) == WorkingRows(QImage(file))) << file.toStdString();
        EXPECT_EQ(fromContent.LastPicture(), fromFile.LastPicture()) << file.toStdString();
        bitmap::WorkingPicture readBack;
        ASSERT_TRUE(bitmap::ParseWorkingFile(written, readBack));
        EXPECT_EQ(fromContent.LastWorkingPicture().infoHeader, readBack.infoHeader);
        EXPECT_EQ(fromContent.LastWorkingPicture().pixels, readBack.pixels) << file.toStdString();
    }
    CPictureConverter converter;
    EXPECT_FALSE(converter.ConvertFileContent("not a picture", dir.File("c.bmp")));
    EXPECT_FALSE(QFileInfo::exists(dir.File("c.bmp")));
}

// The picture handed over while the file is written is the conversion's; the conversion
// reports only once the file is complete, and a failed write fails it, even after the use.
TEST(WorkingFile, PictureIsUsedWhileItsFileIsWritten) {
    SandboxDir dir;
    QByteArray raster(bitmap::kRasterBytes, char(150));
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("device.bmp"), raster));
    const QString photo = SavePicture(dir.File("photo.png"), SolidPicture(9, 5, Qt::blue), "PNG");
    for (const QString& file : {dir.File("device.bmp"), photo}) {
        CPictureConverter converter;
        QImage used;
        // The callback receives the picture during the write; the checks after the call show the
        // file is then complete.
        ASSERT_TRUE(converter.ConvertToWorkingFile(file, dir.File("work.bmp"),
                                                   [&](const QImage& picture) { used = picture; }));
        EXPECT_EQ(used, converter.LastPicture()) << file.toStdString();
        EXPECT_EQ(used, QImage(file).convertToFormat(QImage::Format_RGB32)) << file.toStdString();
        EXPECT_TRUE(ReadFileBytes(dir.File("work.bmp")).mid(54) == WorkingRows(used));
    }

    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(photo, dir.File("first.bmp")));
    bool used = false;
    // The picture is still handed over, but the write into a missing folder fails the conversion,
    // which keeps the earlier output path.
    EXPECT_FALSE(converter.ConvertToWorkingFile(dir.File("device.bmp"), dir.File("no/such/x.bmp"),
                                                [&](const QImage&) { used = true; }));
    EXPECT_TRUE(used);
    EXPECT_EQ(converter.LastOutputPath(), dir.File("first.bmp"));

    // A use that throws leaves a complete file behind it, not a write still running.
    EXPECT_THROW(static_cast<void>(
                     converter.ConvertToWorkingFile(dir.File("device.bmp"), dir.File("thrown.bmp"),
                                                    [](const QImage&) { throw std::bad_alloc(); })),
                 std::bad_alloc);
    // Once the exception has passed, the file is whole: 768 x 576 x 3 = 1327104 pixel bytes plus
    // 54 header bytes, 1327158.
    EXPECT_EQ(QFileInfo(dir.File("thrown.bmp")).size(), 54 + 768 * 576 * 3);
}

// The quick decoder of plain bitmaps gives what Qt's reader gives, and leaves every other
// bitmap to it.
TEST(PlainBitmap, DecodesAsQtsReaderDoes) {
    const struct {
        const char* name;
        QByteArray file;
    } decoded[] = {
        {"24-bit, padded rows", HandMadeBitmap(24, 5, 3)},
        {"24-bit, test image width", HandMadeBitmap(24, 720, 4)},
        {"24-bit, top row first", HandMadeBitmap(24, 3, -2)},
        {"8-bit, full palette", HandMadeBitmap(8, 7, 3)},
        {"8-bit, 16 colours", HandMadeBitmap(8, 7, 2, 16)},
        {"8-bit, top row first", HandMadeBitmap(8, 9, -3, 200)},
    };
    for (const auto& [name, file] : decoded) {
        // The cases cover padded and unpadded 24-bit rows, rows top first, and palettes of 256, 16
        // and 200 entries.
        const QImage quick = bitmap::DecodePlainBitmap(file);
        ASSERT_FALSE(quick.isNull()) << name;
        EXPECT_EQ(quick, ReadWithQt(file)) << name;
        // The format is compared on its own, so the same pixels in another format still fail the
        // case.
        EXPECT_EQ(quick.format(), ReadWithQt(file).format()) << name;
    }
    QByteArray outOfPalette = HandMadeBitmap(8, 4, 1, 2);
    // A 4 x 1 bitmap with 2 colours has a single 4-byte row; its last byte, index 5, points past
    // the palette.
    outOfPalette[outOfPalette.size() - 1] = 5;
    const struct {
        const char* name;
        QByteArray file;
    } refused[] = {
        {"run-length encoded", HandMadeBitmap(8, 4, 2, 0, 1)},
        {"4-bit", HandMadeBitmap(4, 8, 2, 16)},
        {"index past the palette", outOfPalette},
        {"cut short", HandMadeBitmap(24, 5, 3).chopped(1)},
        {"no pixels", HandMadeBitmap(24, 5, 3).left(54)},
    };
    // "cut short" drops the final pixel byte, "no pixels" keeps only the 54 header bytes, and
    // run-length and 4-bit files are left to the reader even when their bytes are complete.
    for (const auto& [name, file] : refused)
        EXPECT_TRUE(bitmap::DecodePlainBitmap(file).isNull()) << name;

    // A bitmap it leaves (1 bit deep) is still converted, by the reader.
    SandboxDir dir;
    // 9 pixels at 1 bit need 2 bytes, so pixel 8 is the first bit of each row's second byte.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(8, 1, 1);
    const QString monoFile = SavePicture(dir.File("mono.bmp"), mono, "BMP");
    ASSERT_TRUE(bitmap::DecodePlainBitmap(ReadFileBytes(monoFile)).isNull());
    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(monoFile, dir.File("out.bmp")));
    EXPECT_EQ(converter.LastPicture().size(), QSize(9, 2));
    EXPECT_EQ(converter.LastPicture().pixel(8, 1), QImage(monoFile).pixel(8, 1));
    // Pixel (8,1) must differ from the background, showing the bit in the second byte was kept.
    EXPECT_NE(converter.LastPicture().pixel(8, 1), converter.LastPicture().pixel(0, 0));
}

// A file cut short is refused whole: Qt's reader would take it, its missing rows never
// written, and whatever the memory held would be shown, stored and sent.
TEST(WorkingFile, BitmapCutShortIsNotConverted) {
    SandboxDir dir;
    CPictureConverter converter;
    // Each cut file is refused both from disk and from memory, while its whole form converts, so
    // the refusal comes from the cut alone.
    for (const CutBitmap& file : CutBitmaps()) {
        const QString path = dir.File("cut.bmp");
        WriteFileBytes(path, file.Cut());
        EXPECT_FALSE(converter.ConvertToWorkingFile(path, dir.File("out.bmp"))) << file.name;
        EXPECT_FALSE(converter.ConvertFileContent(file.Cut(), dir.File("out.bmp"))) << file.name;
        // Whole, it is a picture.
        EXPECT_TRUE(converter.ConvertFileContent(file.whole, dir.File("out.bmp"))) << file.name;
    }
}

TEST(WorkingFile, ReadBackGivesHeaderAndPixels) {
    SandboxDir dir;
    const QString source =
        SavePicture(dir.File("p.bmp"), SolidPicture(5, 3, QColor(9, 8, 7)), "BMP");
    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(source, dir.File("work.bmp")));

    ScriptedMessageBoxes boxes;
    bitmap::WorkingPicture picture;
    ASSERT_TRUE(bitmap::ReadWorkingFile(dir.File("work.bmp"), picture, boxes));
    EXPECT_EQ(picture.infoHeader, ReadFileBytes(dir.File("work.bmp")).mid(14, 40));
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Height(), 3);
    // Width 5 gives 15 row bytes, padded to 16; 3 rows make 48.
    EXPECT_EQ(picture.pixels.size(), 16 * 3);
    // Pixels are stored BGR, so QColor(9, 8, 7) starts with bytes 07 08 09.
    EXPECT_EQ(picture.pixels.left(3), QByteArray("\x07\x08\x09"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST(WorkingFile, MalformedFilesAreRefusedWithTheMessage) {
    SandboxDir dir;
    const QString source = SavePicture(dir.File("p.bmp"), SolidPicture(4, 4, Qt::white), "BMP");
    CPictureConverter converter;
    ASSERT_TRUE(converter.ConvertToWorkingFile(source, dir.File("good.bmp")));
    // The good file is 4 x 4 at 24 bits: 12 row bytes, 48 pixel bytes, 102 bytes in all.
    const QByteArray good = ReadFileBytes(dir.File("good.bmp"));

    // Copies the good file with one 32-bit little-endian field replaced.
    auto withField = [&](int offset, qint32 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    QByteArray deviceImage(bitmap::kRasterBytes, '\0');
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("device.bmp"), deviceImage));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"short", good.left(20)},
        {"headers only", good.left(54)},
        {"truncated pixels", good.left(good.size() - 1)},
        {"not BM", "XY" + good.mid(2)},
        {"8-bit", ReadFileBytes(dir.File("device.bmp"))},
        {"compressed", withField(30, 1)},
        {"zero width", withField(18, 0)},
        {"negative height", withField(22, -4)},
        {"huge", withField(18, 0x7fffffff)},
        {"wide for its length", withField(18, 400)},
        {"odd info size", withField(14, 12)},
    };
    // Width 400 needs 1200 bytes per row against 48 pixel bytes in the file. Info size 12 is not
    // the 40 written. Height -4 would mean rows top first, and the device image is 8-bit.
    for (const auto& c : cases) {
        WriteFileBytes(dir.File("bad.bmp"), c.bytes);
        ScriptedMessageBoxes boxes;
        // The header starts as "kept", and a refused read must leave it so.
        bitmap::WorkingPicture picture{"kept", "kept"};
        EXPECT_FALSE(bitmap::ReadWorkingFile(dir.File("bad.bmp"), picture, boxes)) << c.name;
        EXPECT_EQ(picture.infoHeader, QByteArray("kept")) << c.name;
        EXPECT_EQ(boxes.LastText(), "Cannot read from the specified file.") << c.name;
    }
}

TEST(TestImage, IsWrittenFromTheEmbeddedPattern) {
    SandboxDir dir;
    const QString path = dir.File("orvanbox.bmp");
    QByteArray written;
    // The bytes written are also handed back and must equal the file.
    ASSERT_TRUE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, path, &written));

    const QByteArray file = ReadFileBytes(path);
    EXPECT_EQ(written, file);
    // 720 x 576 x 3 = 1244160 pixel bytes plus 54 header bytes gives 1244214; 2160-byte rows need
    // no padding.
    const quint32 expectedSize = 720 * 576 * 3 + 54;
    EXPECT_EQ(file.size(), qsizetype(expectedSize));
    ExpectFields(file, {{2, 4, expectedSize},
                        {6, 2, 0},
                        {8, 2, 0},
                        {10, 4, 54},
                        {14, 4, 40},
                        {18, 4, 720},
                        {22, 4, 576},
                        {26, 2, 1},
                        {28, 2, 24},
                        {30, 4, 0}});
    QImageReader reader(path);
    EXPECT_EQ(reader.read().size(), QSize(720, 576));
}

TEST(TestImage, ExistingFileIsLeftUntouched) {
    SandboxDir dir;
    WriteFileBytes(dir.File("orvanbox.bmp"), "mine");
    QByteArray written;
    // An existing file counts as success without being written, and nothing is handed back.
    EXPECT_TRUE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource,
                                                dir.File("orvanbox.bmp"), &written));
    EXPECT_EQ(ReadFileBytes(dir.File("orvanbox.bmp")), QByteArray("mine"));
    EXPECT_TRUE(written.isEmpty());
}

TEST(TestImage, UnknownResourceOrUnwritablePlaceFails) {
    SandboxDir dir;
    // 999 names no resource; neither call writes anything, so the folder stays empty.
    EXPECT_FALSE(bitmap::WriteResourceBitmapFile(999, dir.File("a.bmp")));
    EXPECT_FALSE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, dir.File("no/a.bmp")));
    EXPECT_TRUE(QDir(dir.Path()).isEmpty());
}

class Resample : public ::testing::Test {
protected:
    // Follows the whole path: the picture is saved as PNG, converted to a working file, read back
    // and then resampled.
    QByteArray RasterOf(const QImage& image) {
        const QString source = SavePicture(m_dir.File("p.png"), image, "PNG");
        CPictureConverter converter;
        EXPECT_TRUE(converter.ConvertToWorkingFile(source, m_dir.File("work.bmp")));
        ScriptedMessageBoxes boxes;
        bitmap::WorkingPicture picture;
        EXPECT_TRUE(bitmap::ReadWorkingFile(m_dir.File("work.bmp"), picture, boxes));
        return bitmap::ResampleToDeviceRaster(picture);
    }
    static int At(const QByteArray& raster, int row, int col) {
        // The raster is one byte per pixel, in rows of kRasterWidth bytes.
        return quint8(raster[row * bitmap::kRasterWidth + col]);
    }
    SandboxDir m_dir;
};

TEST_F(Resample, TopLeftPixelLandsInTheLastRasterRowAsItsRedComponent) {
    const struct {
        QRgb topLeft;
        int expected;
    } cases[] = {{qRgb(255, 0, 0), 255}, {qRgb(0, 0, 255), 0}, {qRgb(77, 200, 10), 77}};
    // At 768 x 576 each pixel maps to one raster byte, its red value: red 255 gives 255, blue
    // alone gives 0, (77, 200, 10) gives 77, and the green background has red 0.
    for (const auto& c : cases) {
        QImage image = SolidPicture(768, 576, QColor(0, 128, 0));
        image.setPixel(0, 0, c.topLeft);
        const QByteArray raster = RasterOf(image);
        ASSERT_EQ(raster.size(), bitmap::kRasterBytes);
        // Row 575, the raster's last, holds the picture's top row, and row 0 holds its bottom.
        EXPECT_EQ(At(raster, 575, 0), c.expected);
        EXPECT_EQ(At(raster, 575, 1), 0);
        EXPECT_EQ(At(raster, 0, 0), 0);
    }
}

// A picture of the raster's size is not resampled at all: every raster byte is the red of
// its pixel, the bottom row first.
TEST_F(Resample, PictureOfTheRasterSizeKeepsEveryRedValue) {
    QImage image(768, 576, QImage::Format_RGB32);
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 768; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xff, x & 0xff, y & 0xff));
    const QByteArray raster = RasterOf(image);
    ASSERT_EQ(raster.size(), bitmap::kRasterBytes);
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 768; ++x)
            ASSERT_EQ(At(raster, 575 - y, x), (x * 7 + y * 3) & 0xff) << x << "," << y;
}

TEST_F(Resample, WholePictureIsStretchedIgnoringAspect) {
    // 40 x 10: top half white, bottom half black, left quarter red over both.
    QImage image = SolidPicture(40, 10, Qt::black);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    const QByteArray raster = RasterOf(image);
    ASSERT_EQ(raster.size(), bitmap::kRasterBytes);
    // Of the 576 raster rows, the lower ones come from the picture's black bottom half; rows 100
    // and 500 lie far from the seam, where scaling could blend the halves.
    EXPECT_EQ(At(raster, 0, 400), 0);     // bottom row of the picture
    EXPECT_EQ(At(raster, 575, 400), 255); // top row
    EXPECT_EQ(At(raster, 100, 767), 0);
    EXPECT_EQ(At(raster, 500, 767), 255);
}

// The raster an upload sends is pinned byte for byte (its SHA-256), for pictures larger,
// smaller and of the raster's own size: a change of the scaling's input format or path
// changes what the controller receives.
TEST(ResamplePinned, RasterBytesStayTheSame) {
    const struct {
        QSize size;
        const char* sha256;
    } cases[] = {
        {{720, 576}, "744245dbd8b976cb93244df54b42369bade42a5df6c9301f06f809ee87c5aa2b"},
        {{40, 10}, "0cf99c55a99ded1220ab9f39a4a80379a3156c7345edf6e1b926dec6a4a57079"},
        {{1000, 700}, "2f70879384c0ddf761f55ee8a395171b576935f0f68aac2592dbc15f51af590f"},
        {{768, 576}, "608e1ef0a3b3d40547d2d53ba19295899eb0c7b88c25dab14cff0df0a6e6af55"},
    };
    for (const auto& c : cases) {
        bitmap::WorkingPicture picture;
        // A bare 40-byte info header: size 40 at offset 0, width at 4, height at 8, 1 plane at 12,
        // 24 bits at 14.
        picture.infoHeader = QByteArray(40, '\0');
        const auto put = [&](int offset, qint32 value) {
            std::memcpy(picture.infoHeader.data() + offset, &value, 4);
        };
        put(0, 40);
        put(4, c.size.width());
        put(8, c.size.height());
        picture.infoHeader[12] = 1;
        picture.infoHeader[14] = 24;
        // Rows rounded up to 4 bytes: 720 gives 2160, 40 gives 120, 1000 gives 3000, 768 gives
        // 2304.
        const qint64 stride = (c.size.width() * 3 + 3) / 4 * 4;
        picture.pixels.resize(stride * c.size.height());
        // A fixed-seed linear congruential sequence supplies the top byte of each step, so each
        // run feeds the same pixels and the hash depends only on the resampling.
        quint32 state = 12345;
        for (char& byte : picture.pixels) {
            state = state * 1103515245u + 12345u;
            byte = char(state >> 24);
        }
        const QByteArray raster = bitmap::ResampleToDeviceRaster(picture);
        EXPECT_EQ(
            QCryptographicHash::hash(raster, QCryptographicHash::Sha256).toHex().toStdString(),
            c.sha256)
            << c.size.width() << "x" << c.size.height();
    }
}

TEST(ResampleEmpty, NoPictureGivesNoRaster) {
    // A default picture with no header or pixels gives an empty raster, not a cleared one.
    EXPECT_TRUE(bitmap::ResampleToDeviceRaster({}).isEmpty());
}
