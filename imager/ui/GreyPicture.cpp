/*
 * Reads a picture file into an 8-bit grey picture stored top row first. ReadGreyPicture first
 * checks that the path names an existing file. It then sends device image files to ReadDeviceImage
 * and every other file to ReadOtherPicture. ReadDeviceImage takes the fixed-size raster straight
 * from the pixel offset and reverses its row order. ReadOtherPicture converts the file in a
 * private temporary folder and keeps the red channel of each pixel. Every reader sets `error` to a
 * message naming the file and returns none on failure.
 */
#include "imager/ui/GreyPicture.h"

#include "imager/ui/BitmapFiles.h"
#include "platform/MessageBoxes.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace bitmap {

namespace {

// The working-file reader reports through a box; here its failure becomes the error.
class NoBoxes : public platform::MessageBoxes {
public:
    // Answers every message without showing it, so the reader's failure reaches the caller only as
    // its false result.
    platform::MsgAnswer Show(const QString&, const QString&, platform::MsgIcon,
                             platform::MsgButtons) override {
        return platform::MsgAnswer::Ok;
    }
};

std::optional<GreyPicture> ReadDeviceImage(const QString& path, QString& error) {
    QFile file(path);
    QByteArray raster;
    if (file.open(QIODevice::ReadOnly) && file.seek(kPixelOffset))
        raster = file.read(kRasterBytes);
    // A failed open or seek leaves `raster` empty, and a short file yields fewer bytes; both fail
    // this one size check.
    if (raster.size() != kRasterBytes) {
        error = QStringLiteral("Cannot read %1.").arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    // Rows are copied in reverse, so output row 0 is the raster's last row of kRasterWidth bytes
    // and output row kRasterHeight - 1 is the raster's first.
    GreyPicture picture{kRasterWidth, kRasterHeight, QByteArray()};
    picture.pixels.reserve(kRasterBytes);
    // The file keeps the bottom row first.
    for (int row = kRasterHeight - 1; row >= 0; --row)
        picture.pixels.append(raster.constData() + row * kRasterWidth, kRasterWidth);
    return picture;
}

std::optional<GreyPicture> ReadOtherPicture(const QString& path, QString& error) {
    const QString name = QFileInfo(path).fileName();
    // A working file of its own, so that a conversion here never meets the image view's.
    QTemporaryDir scratch;
    CPictureConverter converter;
    WorkingPicture working;
    NoBoxes boxes;
    // The order of checks matters: the converter writes only into a scratch folder that exists,
    // and the reader runs only after a successful conversion. Every failure gives the same
    // message. The folder and its file are removed when `scratch` goes out of scope.
    if (!scratch.isValid() ||
        !converter.ConvertToWorkingFile(path, scratch.filePath("picture.bmp")) ||
        !ReadWorkingFile(converter.LastOutputPath(), working, boxes)) {
        error = QStringLiteral("Cannot read %1: it is not a picture.").arg(name);
        return std::nullopt;
    }
    // Converting to RGB32 makes every scanline an array of 4-byte QRgb values, whatever format the
    // working picture had, so the loop below can read it as QRgb.
    const QImage image = PictureImage(working).convertToFormat(QImage::Format_RGB32);
    GreyPicture picture{image.width(), image.height(), QByteArray()};
    // Widened to qsizetype before multiplying, so width times height is computed in the wider
    // type.
    picture.pixels.resize(qsizetype(image.width()) * image.height());
    char* out = picture.pixels.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *out++ = char(qRed(line[x]));
    }
    return picture;
}

} // namespace

std::optional<GreyPicture> ReadGreyPicture(const QString& path, QString& error) {
    // Checked first so that a missing path gets its own message instead of the generic "not a
    // picture".
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("Cannot read %1: there is no such file.")
                    .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    if (IsDeviceImageFile(path))
        return ReadDeviceImage(path, error);
    return ReadOtherPicture(path, error);
}

} // namespace bitmap
