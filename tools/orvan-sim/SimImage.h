#pragma once

// The simulated controller's picture data: sizes, the generated buffer contents and the
// device image file layout. Header-only so that tests can compute what the controller
// holds in a buffer and what a downloaded or uploaded image file must contain.

#include <QByteArray>
#include <QtEndian>
#include <cstring>

namespace orvansim {

constexpr int kRasterWidth = 768;
constexpr int kRasterHeight = 576;
constexpr int kRasterBytes = kRasterWidth * kRasterHeight; // 442,368
constexpr int kLineBytes = 128;
constexpr int kLinesPerRow = kRasterWidth / kLineBytes;
constexpr int kLinesPerImage = kRasterBytes / kLineBytes; // 3,456
constexpr int kChunkBytes = 1024;
constexpr int kChunksPerImage = kRasterBytes / kChunkBytes; // 432
constexpr int kBmpHeaderBytes = 14 + 40 + 256 * 4;          // file header, info header, palette
constexpr int kDeviceImageFileBytes = kBmpHeaderBytes + kRasterBytes; // 443,446

// Grey level of the generated picture in a buffer at a stored row (0 = bottom row) and
// column. Not linear in the row, so a line placed one row off or in the wrong buffer
// shows up as different bytes.
inline char PatternPixel(int buffer, int storedRow, int column) {
    return char((column ^ (storedRow * 3)) + buffer * 41);
}

inline QByteArray PatternRaster(int buffer) {
    QByteArray raster(kRasterBytes, Qt::Uninitialized);
    char* out = raster.data();
    for (int row = 0; row < kRasterHeight; ++row)
        for (int column = 0; column < kRasterWidth; ++column)
            *out++ = PatternPixel(buffer, row, column);
    return raster;
}

// Offset in a stored raster of the 128 pixels of image line `line`: six lines make one
// row, and line 0 is the top-left corner of the picture (the last stored row).
constexpr int LineOffset(int line) {
    return (kRasterHeight - 1 - line / kLinesPerRow) * kRasterWidth +
           (line % kLinesPerRow) * kLineBytes;
}

// The 8-bit grey BMP that holds one raster, rows bottom-up, with the 256-entry grey palette.
inline QByteArray DeviceImageFile(const QByteArray& raster) {
    QByteArray file(kDeviceImageFileBytes, '\0');
    uchar* p = reinterpret_cast<uchar*>(file.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(kDeviceImageFileBytes, p + 2);
    qToLittleEndian<quint32>(kBmpHeaderBytes, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(kRasterWidth, p + 18);
    qToLittleEndian<qint32>(kRasterHeight, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(8, p + 28);
    for (int i = 0; i < 256; ++i)
        p[54 + i * 4] = p[55 + i * 4] = p[56 + i * 4] = uchar(i);
    std::memcpy(p + kBmpHeaderBytes, raster.constData(), size_t(qMin(raster.size(), kRasterBytes)));
    return file;
}

// The pixels of a device image file, which is recognised by its length alone; empty for
// anything else.
inline QByteArray RasterOfDeviceImageFile(const QByteArray& file) {
    if (file.size() != kDeviceImageFileBytes)
        return {};
    return file.mid(kBmpHeaderBytes);
}

} // namespace orvansim
