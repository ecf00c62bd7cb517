#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace bitmap {

// An 8-bit grey picture, top row first.
struct GreyPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// A device image file's raster turned top row first; any other picture through the
// conversion of the image view (a working file of its own), with the red channel as grey
// as the device raster takes it. None, with `error` naming the file, when it is no picture.
std::optional<GreyPicture> ReadGreyPicture(const QString& path, QString& error);

} // namespace bitmap
