#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

// A picture of one colour.
inline QImage SolidPicture(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Saves `image` as `path` in `format` (by the name's ending when none is given) and returns
// the path; a failure fails the calling test.
inline QString SavePicture(const QString& path, const QImage& image, const char* format = nullptr) {
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}
