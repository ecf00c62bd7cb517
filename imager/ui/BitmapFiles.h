#pragma once

#include "platform/MessageBoxes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

// Every image file format of the program: the 8-bit grey device image file, the 24-bit
// working file, the test image and the resampling into the device raster.
namespace bitmap {

constexpr int kRasterWidth = 768;
constexpr int kRasterHeight = 576;
constexpr int kRasterBytes = kRasterWidth * kRasterHeight; // 442,368
constexpr int kPixelOffset = 1078;
constexpr qint64 kDeviceImageFileSize = kPixelOffset + kRasterBytes; // 443,446
constexpr int kTestImageResource = 225;

// A device raster of zeros that takes no memory until it is written to (a write copies it
// first): what every holder of a raster starts with.
QByteArray ClearedRaster();

// 256 entries (i, i, i, 0): written unchanged into every device image file.
const QByteArray& GreyPalette();

// A plain bitmap file's picture (information header, one plane, uncompressed, 8 or 24 bits,
// every colour index inside the palette), the same as Qt's reader gives; null for any
// other file.
QImage DecodePlainBitmap(const QByteArray& file);

// The user's temporary folder with its trailing separator, as the working file uses it.
QString TempPath();
// {temp}/orvanboxtemp.bmp and {temp}/orvanbox.bmp.
QString WorkingFilePath();
QString TestImagePath();

// Writes a device image file (exactly 443,446 bytes) through a temporary name in the
// same folder renamed into place. Clears the raster's border to 0 in place first.
[[nodiscard]] bool WriteDeviceImageFile(const QString& path, QByteArray& raster);
// A device image file is recognised by its length alone.
bool IsDeviceImageFile(const QString& path);

// 24-bit picture as read back from a working file.
struct WorkingPicture {
    QByteArray infoHeader; // 40 bytes
    QByteArray pixels;     // bottom-up BGR rows padded to 4 bytes
    int Width() const;
    int Height() const;
    bool IsPresent() const { return !infoHeader.isEmpty() && !pixels.isEmpty(); }
};

// The picture top row first, for drawing; null when no picture is present.
QImage PictureImage(const WorkingPicture& picture);

// Takes a working file's content apart; false (and `out` untouched) unless well formed.
bool ParseWorkingFile(const QByteArray& bytes, WorkingPicture& out);
// Reads a working file; on failure shows "Cannot read from the specified file." /
// "Error..." through `boxes` and leaves `out` untouched.
[[nodiscard]] bool ReadWorkingFile(const QString& path, WorkingPicture& out, platform::MessageBoxes& boxes);

// Writes the embedded test pattern (resource 225) as a 24-bit BMP unless `path` exists.
// `written`, when given, receives the bytes of the file if this call wrote it.
[[nodiscard]] bool WriteResourceBitmapFile(int resourceId, const QString& path, QByteArray* written = nullptr);

// The picture stretched over 768 x 576 with an averaging filter; the red channel of
// each pixel, bottom row first.
QByteArray ResampleToDeviceRaster(const WorkingPicture& picture);

} // namespace bitmap

// Converts any picture Qt can decode (BMP, JPEG, GIF, ICO, ...) into the 24-bit working
// file. Made on the stack for each use.
class CPictureConverter {
public:
    // Given the converted picture (RGB32) while its working file is being written on
    // another thread; the conversion returns once both are done.
    using PictureUse = std::function<void(const QImage&)>;

    // An empty output path means WorkingFilePath(). On failure nothing is written and
    // LastOutputPath() stays as it was.
    [[nodiscard]] bool ConvertToWorkingFile(const QString& sourcePath, const QString& outputPath = QString(),
                              const PictureUse& whileWriting = {});
    // The same for a picture file's bytes already in memory (a file just written), which
    // are then not read back.
    [[nodiscard]] bool ConvertFileContent(QByteArray content, const QString& outputPath = QString(),
                            const PictureUse& whileWriting = {});
    const QString& LastOutputPath() const { return m_lastOutputPath; }
    // The picture the last conversion wrote, as reading its working file back would give
    // it (RGB32); null before any conversion.
    const QImage& LastPicture() const { return m_lastPicture; }
    // What the last conversion wrote, as reading its working file back would give it;
    // absent before any conversion.
    const bitmap::WorkingPicture& LastWorkingPicture() const { return m_lastWorking; }

private:
    // `content` is the decoded file's bytes when they were read whole.
    bool Convert(const QImage& decoded, QByteArray content, const QString& outputPath,
                 const PictureUse& whileWriting);

    QString m_lastOutputPath;
    QImage m_lastPicture;
    bitmap::WorkingPicture m_lastWorking;
};
