#pragma once

#include "imager/ui/BitmapFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A bitmap whose pixel data is not all in the file: its whole bytes and where it is cut.
struct CutBitmap {
    const char* name;
    QByteArray whole;
    qsizetype cut;

    QByteArray Cut() const { return whole.left(cut); }
};

inline QByteArray BitmapBytes(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return buffer.data();
}

// A device image (8 bits) cut to 200,000 bytes, as a controller's file was, and a 24-bit
// and a 1-bit bitmap cut within their rows. Whole, each is a picture.
inline QList<CutBitmap> CutBitmaps() {
    QByteArray raster(bitmap::kRasterBytes, '\0');
    for (qsizetype i = 0; i < raster.size(); ++i)
        raster[i] = char(i / bitmap::kRasterWidth + i);
    QTemporaryDir dir;
    const QString device = dir.filePath("device.bmp");
    EXPECT_TRUE(bitmap::WriteDeviceImageFile(device, raster));
    QFile deviceFile(device);
    EXPECT_TRUE(deviceFile.open(QIODevice::ReadOnly));
    QImage colour(640, 480, QImage::Format_RGB32);
    colour.fill(QColor(200, 120, 40));
    QImage mono(64, 40, QImage::Format_Mono);
    mono.fill(1);
    const QByteArray monoBytes = BitmapBytes(mono);
    return {{"8-bit device image", deviceFile.readAll(), 200000},
            {"24-bit", BitmapBytes(colour), 400000},
            {"1-bit", monoBytes, monoBytes.size() - 8}};
}
