#include "imager/ui/BitmapFiles.h"

#include "resources/Resources.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>

namespace bitmap {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize; // 54
constexpr int kTopBorderRows = 5;
constexpr int kBottomBorderRows = 3;
constexpr int kSideBorderColumns = 30;
// Larger pictures are refused as malformed rather than allocated.
constexpr int kMaxSide = 32767;
// Well above what a 24-bit bitmap of 4,096 x 4,096 takes (48 MB).
constexpr qint64 kPlainBitmapMaxBytes = 64 * 1024 * 1024;

void PutU16(QByteArray& bytes, int offset, quint16 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

void PutU32(QByteArray& bytes, int offset, quint32 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

quint16 GetU16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

qint32 GetI32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

QByteArray FileHeader(quint32 fileSize, quint32 pixelOffset) {
    QByteArray header(kFileHeaderSize, '\0');
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header, 2, fileSize);
    PutU32(header, 10, pixelOffset);
    return header;
}

// Uncompressed, bottom-up, one plane; resolution and colour counts 0.
QByteArray InfoHeader(int width, int height, int bitCount, quint32 imageSize) {
    QByteArray header(kInfoHeaderSize, '\0');
    PutU32(header, 0, kInfoHeaderSize);
    PutU32(header, 4, quint32(width));
    PutU32(header, 8, quint32(height));
    PutU16(header, 12, 1);
    PutU16(header, 14, quint16(bitCount));
    PutU32(header, 20, imageSize);
    return header;
}

qint64 RowStride24(qint64 width) {
    return (24 * width + 31) / 32 * 4;
}

// True when a bitmap's file holds all the pixel data its headers promise. Qt's reader
// takes a file cut short as a whole picture whose missing rows were never written, so
// whatever the memory held would be shown, stored and sent to the controller.
bool BitmapPixelsPresent(QIODevice& source) {
    const QByteArray head = source.peek(kHeadersSize);
    if (head.size() < kFileHeaderSize + 16)
        return false;
    const qint64 pixelOffset = quint32(GetI32(head, 10));
    const qint64 headerSize = quint32(GetI32(head, kFileHeaderSize));
    qint64 width = 0, rows = 0, bitCount = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) { // the old core header: 16-bit sides, no compression
        width = GetU16(head, 18);
        rows = GetU16(head, 20);
        bitCount = GetU16(head, 24);
    } else if (head.size() >= kHeadersSize) {
        width = GetI32(head, 18);
        rows = std::abs(qint64(GetI32(head, 22)));
        bitCount = GetU16(head, 28);
        compression = GetI32(head, 30);
        imageSize = quint32(GetI32(head, 34));
    } else {
        return false;
    }
    // Pictures this large are refused anyway; the bound keeps the sizes below from overflowing.
    if (width <= 0 || rows <= 0 || width > kMaxSide || rows > kMaxSide || bitCount > 64)
        return false;
    const qint64 available = source.size() - pixelOffset;
    switch (compression) {
    case 0: // uncompressed rows, and rows with bit fields
    case 3:
    case 6:
        return available >= (bitCount * width + 31) / 32 * 4 * rows;
    case 1: // run-length coded: the coded size, when the file gives one
    case 2:
        return available >= imageSize && available > 0;
    default: // an embedded JPEG or PNG: its own reader notices a cut
        return true;
    }
}

// A bitmap goes straight to Qt's built-in reader; anything else is recognised by its
// content, which loads every picture format's plug-in.
QImage ReadPicture(QIODevice& source, bool bitmap) {
    if (bitmap && !BitmapPixelsPresent(source))
        return {};
    QImageReader reader(&source, bitmap ? QByteArray("bmp") : QByteArray());
    reader.setAutoDetectImageFormat(!bitmap);
    reader.setDecideFormatFromContent(!bitmap);
    reader.setAutoTransform(false);
    return reader.read();
}

// All or nothing: the bytes appear under `path` only once they are all written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The working file is scratch that every conversion rewrites. It is overwritten in place
// and then cut to length: saving through a new file, or truncating to zero first, makes
// the file system wait for the disk on every conversion. A failed write leaves no part.
bool WriteScratchFile(const QString& path, std::initializer_list<QByteArrayView> parts) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    qint64 size = 0;
    bool written = true;
    for (const QByteArrayView part : parts) {
        written = written && file.write(part.data(), part.size()) == part.size();
        size += part.size();
    }
    // Cut only when the old content was longer: the strip's pictures mostly share a size.
    if (written && file.flush() && (file.size() == size || file.resize(size)))
        return true;
    file.close();
    file.remove();
    return false;
}

void ClearBorder(QByteArray& raster) {
    char* pixels = raster.data();
    std::fill_n(pixels, kBottomBorderRows * kRasterWidth, '\0');
    std::fill_n(pixels + (kRasterHeight - kTopBorderRows) * kRasterWidth,
                kTopBorderRows * kRasterWidth, '\0');
    for (int row = 0; row < kRasterHeight; ++row) {
        char* line = pixels + row * kRasterWidth;
        std::fill_n(line, kSideBorderColumns, '\0');
        std::fill_n(line + kRasterWidth - kSideBorderColumns, kSideBorderColumns, '\0');
    }
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 pixels are copied as bytes");

// One row of RGB32 pixels as the file's BGR bytes. An RGB32 pixel lies in memory as B, G,
// R, 0xff: its first three bytes are the file's. Four are copied at a time; the next pixel
// overwrites the fourth.
void PackBgrRow(const QRgb* pixels, int width, char* out) {
    for (int x = 0; x < width - 1; ++x)
        std::memcpy(out + 3 * x, pixels + x, 4);
    std::memcpy(out + 3 * (width - 1), pixels + width - 1, 3);
}

// The picture as RGB32. Transparent areas come out black, as on a cleared bitmap; the
// 24-bit step keeps translucent pixels as the working file has always had them.
QImage ToOpaque(const QImage& decoded) {
    if (!decoded.hasAlphaChannel())
        return decoded.convertToFormat(QImage::Format_RGB32);
    return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_BGR888)
        .convertToFormat(QImage::Format_RGB32);
}

// The working file's picture for an RGB32 `picture`: BGR rows stored bottom-up, padded
// with zeros to 4 bytes. Every conversion of the strip goes through here, so the rows'
// buffer is kept for the next one (per thread: working files are also packed off the UI
// thread) unless a picture still holds it.
WorkingPicture PackWorkingFile(const QImage& picture) {
    thread_local QByteArray rows;
    const int width = picture.width();
    const int height = picture.height();
    const qint64 stride = RowStride24(width);
    const qint64 imageSize = stride * height;
    // A huge picture's buffer is not held on to for the small ones after it; one still
    // shown is left to it rather than copied.
    if (!rows.isDetached() || rows.capacity() > 4 * imageSize)
        rows = QByteArray();
    rows.resize(imageSize);
    for (int y = 0; y < height; ++y) {
        char* out = rows.data() + (height - 1 - y) * stride;
        PackBgrRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), width, out);
        std::fill(out + 3 * qint64(width), out + stride, '\0');
    }
    return {InfoHeader(width, height, 24, quint32(imageSize)), rows};
}

// The layout of a plain bitmap: information header, one plane, uncompressed, 8 or 24 bits,
// a palette of at most 256 colours and all its rows inside the file.
struct PlainLayout {
    qint64 pixelOffset;
    qint32 width;
    qint32 height; // negative: rows stored top first
    int bitCount;
    qint64 colours;
    qint64 stride;
    int Rows() const { return std::abs(height); }
};

std::optional<PlainLayout> PlainBitmapLayout(const QByteArray& file) {
    if (file.size() < kHeadersSize || GetI32(file, kFileHeaderSize) != kInfoHeaderSize)
        return {};
    PlainLayout layout{
        quint32(GetI32(file, 10)), GetI32(file, 18), GetI32(file, 22), GetU16(file, 28), 0, 0};
    const int bitCount = layout.bitCount;
    if (GetU16(file, 26) != 1 || GetI32(file, 30) != 0 || (bitCount != 8 && bitCount != 24))
        return {};
    if (layout.width <= 0 || layout.height == 0 || layout.height == INT32_MIN ||
        layout.width > kMaxSide || layout.Rows() > kMaxSide)
        return {};
    const quint32 used = quint32(GetI32(file, 46));
    layout.colours = bitCount == 8 ? (used == 0 ? 256 : qint64(used)) : 0;
    layout.stride = (qint64(bitCount) * layout.width + 31) / 32 * 4;
    if (layout.colours > 256 || layout.pixelOffset < kHeadersSize + 4 * layout.colours ||
        file.size() - layout.pixelOffset < layout.stride * layout.Rows())
        return {};
    return layout;
}

// A 24-bit plain bitmap stored bottom row first whose rows need no padding holds a working
// file's rows as they are: they are taken from `file` without a copy. Absent for any other
// file.
WorkingPicture PlainBitmapRows(QByteArray file) {
    const std::optional<PlainLayout> layout = PlainBitmapLayout(file);
    if (!layout || layout->bitCount != 24 || layout->height < 0 ||
        layout->stride != 3 * qint64(layout->width))
        return {};
    const qint64 imageSize = layout->stride * layout->height;
    // Dropping the front of an array held nowhere else only moves its start.
    file.remove(0, layout->pixelOffset);
    file.truncate(imageSize);
    return {InfoHeader(layout->width, layout->height, 24, quint32(imageSize)), file};
}

// The headers and the rows, each written as one piece.
bool WriteWorkingFile(const QString& path, const WorkingPicture& picture) {
    const auto imageSize = quint32(picture.pixels.size());
    return WriteScratchFile(path, {FileHeader(kHeadersSize + imageSize, kHeadersSize),
                                   picture.infoHeader, picture.pixels});
}

bool IsWellFormedWorkingFile(const QByteArray& file) {
    if (file.size() < kHeadersSize || !file.startsWith("BM"))
        return false;
    const QByteArray info = file.mid(kFileHeaderSize, kInfoHeaderSize);
    const qint32 width = GetI32(info, 4);
    const qint32 height = GetI32(info, 8);
    if (GetI32(info, 0) != kInfoHeaderSize || GetU16(info, 14) != 24 || GetI32(info, 16) != 0)
        return false;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    return file.size() - kHeadersSize >= RowStride24(width) * height;
}

} // namespace

// Decoded in a fraction of the reader's time: device images and the test image are such
// files, and anything else is left to the reader.
QImage DecodePlainBitmap(const QByteArray& file) {
    const std::optional<PlainLayout> layout = PlainBitmapLayout(file);
    if (!layout)
        return {};
    const auto [pixelOffset, width, height, bitCount, colours, stride] = *layout;
    const int rows = layout->Rows();
    QImage image(width, rows, bitCount == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (bitCount == 8) {
        QList<QRgb> table(colours);
        for (qint64 i = 0; i < colours; ++i) {
            const uchar* quad = bytes + kHeadersSize + 4 * i;
            table[i] = qRgb(quad[2], quad[1], quad[0]);
        }
        image.setColorTable(table);
    }
    // Rows are stored bottom first unless the height is negative.
    for (int y = 0; y < rows; ++y) {
        const uchar* in = bytes + pixelOffset + stride * (height > 0 ? rows - 1 - y : y);
        if (bitCount == 8) {
            // A full palette takes every index; a short one is checked.
            if (colours < 256 && std::any_of(in, in + width, [count = colours](uchar index) {
                    return index >= count;
                }))
                return {};
            std::memcpy(image.scanLine(y), in, size_t(width));
            continue;
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

QByteArray ClearedRaster() {
    // Zeros from the loader, never written: QByteArray copies raw data before any change.
    static char zeros[kRasterBytes];
    return QByteArray::fromRawData(zeros, kRasterBytes);
}

const QByteArray& GreyPalette() {
    static const QByteArray palette = [] {
        QByteArray bytes(256 * 4, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[4 * i] = bytes[4 * i + 1] = bytes[4 * i + 2] = char(i);
        return bytes;
    }();
    return palette;
}

QString TempPath() {
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString WorkingFilePath() {
    return TempPath() + QStringLiteral("orvanboxtemp.bmp");
}

QString TestImagePath() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("orvanbox.bmp"));
}

namespace {

QByteArray DeviceImageFileBytes(QByteArray& raster) {
    ClearBorder(raster);
    return FileHeader(kDeviceImageFileSize, kPixelOffset) +
           InfoHeader(kRasterWidth, kRasterHeight, 8, 0) + GreyPalette() + raster;
}

} // namespace

bool WriteDeviceImageFile(const QString& path, QByteArray& raster) {
    return raster.size() == kRasterBytes && WriteWholeFile(path, DeviceImageFileBytes(raster));
}

bool IsDeviceImageFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() == kDeviceImageFileSize;
}

int WorkingPicture::Width() const {
    return infoHeader.size() == kInfoHeaderSize ? GetI32(infoHeader, 4) : 0;
}

int WorkingPicture::Height() const {
    return infoHeader.size() == kInfoHeaderSize ? GetI32(infoHeader, 8) : 0;
}

QImage PictureImage(const WorkingPicture& picture) {
    if (!picture.IsPresent())
        return {};
    const int width = picture.Width();
    const int height = picture.Height();
    const qint64 stride = RowStride24(width);
    if (width <= 0 || height <= 0 || picture.pixels.size() < stride * height)
        return {};
    const QImage bottomUp(reinterpret_cast<const uchar*>(picture.pixels.constData()), width, height,
                          qsizetype(stride), QImage::Format_BGR888);
    return bottomUp.mirrored(false, true);
}

bool ParseWorkingFile(const QByteArray& bytes, WorkingPicture& out) {
    if (!IsWellFormedWorkingFile(bytes))
        return false;
    const QByteArray info = bytes.mid(kFileHeaderSize, kInfoHeaderSize);
    out.infoHeader = info;
    out.pixels = bytes.mid(kHeadersSize, RowStride24(GetI32(info, 4)) * GetI32(info, 8));
    return true;
}

bool ReadWorkingFile(const QString& path, WorkingPicture& out, platform::MessageBoxes& boxes) {
    QFile file(path);
    QByteArray bytes;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (ParseWorkingFile(bytes, out))
        return true;
    boxes.Show(QStringLiteral("Cannot read from the specified file."), QStringLiteral("Error..."),
               platform::MsgIcon::Information, platform::MsgButtons::Ok);
    return false;
}

bool WriteResourceBitmapFile(int resourceId, const QString& path, QByteArray* written) {
    if (QFileInfo::exists(path))
        return true;
    const QByteArray resource = resources::BitmapResource(resourceId);
    if (resource.size() <= kInfoHeaderSize)
        return false;
    const quint32 fileSize =
        quint32(GetI32(resource, 4)) * quint32(GetI32(resource, 8)) * 3 + kHeadersSize;
    const QByteArray header = FileHeader(fileSize, kHeadersSize);
    // Made afresh at every start: a cut file is made again, and waiting for the disk would
    // delay every start.
    if (!WriteScratchFile(path, {header, resource}))
        return false;
    if (written)
        *written = header + resource;
    return true;
}

QByteArray ResampleToDeviceRaster(const WorkingPicture& picture) {
    // A picture of the raster's own size stays as it is: its red channel, taken straight
    // from the working file's rows (both are stored bottom row first).
    const qint64 stride = RowStride24(kRasterWidth);
    if (picture.IsPresent() && picture.Width() == kRasterWidth &&
        picture.Height() == kRasterHeight && picture.pixels.size() >= stride * kRasterHeight) {
        QByteArray raster(kRasterBytes, '\0');
        char* out = raster.data();
        for (int y = 0; y < kRasterHeight; ++y) {
            const char* row = picture.pixels.constData() + y * stride;
            for (int x = 0; x < kRasterWidth; ++x)
                *out++ = row[3 * x + 2];
        }
        return raster;
    }
    const QImage image = PictureImage(picture);
    if (image.isNull())
        return {};
    const QImage stretched =
        image.scaled(kRasterWidth, kRasterHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    QByteArray raster(kRasterBytes, '\0');
    char* out = raster.data();
    for (int y = kRasterHeight - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(stretched.constScanLine(y));
        for (int x = 0; x < kRasterWidth; ++x)
            *out++ = char(qRed(line[x]));
    }
    return raster;
}

} // namespace bitmap

bool CPictureConverter::ConvertToWorkingFile(const QString& sourcePath, const QString& outputPath,
                                             const PictureUse& whileWriting) {
    // Only plain files: reading a pipe or a device found among the pictures would wait
    // for ever.
    if (!QFileInfo(sourcePath).isFile())
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const bool bitmap = source.peek(2) == "BM";
    // Held whole only up to a size a plain bitmap has; larger files are left to the
    // reader and its allocation limit.
    if (bitmap && source.size() <= bitmap::kPlainBitmapMaxBytes)
        return ConvertFileContent(source.readAll(), outputPath, whileWriting);
    return Convert(bitmap::ReadPicture(source, bitmap), {}, outputPath, whileWriting);
}

bool CPictureConverter::ConvertFileContent(QByteArray content, const QString& outputPath,
                                           const PictureUse& whileWriting) {
    QImage decoded = bitmap::DecodePlainBitmap(content);
    if (decoded.isNull()) {
        QBuffer source(&content);
        if (source.open(QIODevice::ReadOnly))
            decoded = bitmap::ReadPicture(source, content.startsWith("BM"));
    }
    return Convert(decoded, std::move(content), outputPath, whileWriting);
}

bool CPictureConverter::Convert(const QImage& decoded, QByteArray content,
                                const QString& outputPath, const PictureUse& whileWriting) {
    if (decoded.isNull() || decoded.width() > bitmap::kMaxSide ||
        decoded.height() > bitmap::kMaxSide)
        return false;
    const QString target = outputPath.isEmpty() ? bitmap::WorkingFilePath() : outputPath;
    QImage picture = bitmap::ToOpaque(decoded);
    if (picture.isNull())
        return false;
    // Absent when the file could not be written. Shared with the pool thread, which may
    // still be leaving it when the result is taken here.
    auto write = std::make_shared<std::packaged_task<bitmap::WorkingPicture()>>([&] {
        bitmap::WorkingPicture working = bitmap::PlainBitmapRows(std::move(content));
        if (!working.IsPresent())
            working = bitmap::PackWorkingFile(picture);
        return bitmap::WriteWorkingFile(target, working) ? working : bitmap::WorkingPicture{};
    });
    std::future<bitmap::WorkingPicture> written = write->get_future();
    // With no pool thread free the file is written here, first.
    if (!whileWriting || !QThreadPool::globalInstance()->tryStart([write] { (*write)(); }))
        (*write)();
    if (whileWriting) {
        // The task refers to this frame: it is waited for even when the use throws.
        const auto wait = qScopeGuard([&written] { written.wait(); });
        whileWriting(picture);
    }
    bitmap::WorkingPicture working = written.get();
    if (!working.IsPresent())
        return false;
    m_lastOutputPath = target;
    m_lastPicture = std::move(picture);
    m_lastWorking = std::move(working);
    return true;
}
