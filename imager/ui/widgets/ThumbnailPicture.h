#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The picture of one thumbnail: the file goes through the working file, as every display
// of a picture does, and is scaled to exactly `size` (aspect ratio not kept). A null image
// when the file cannot be converted.
QImage LoadThumbnailPicture(const QString& path, QSize size);
