#pragma once

#include "imager/ui/BitmapFiles.h"
#include "tests/support/FileBytes.h"
#include "tools/orvan-sim/SimImage.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// What a downloaded image of the simulator's pattern in `buffer` must hold on disk: the
// program's own device image file, border cleared. `scratchPath` is overwritten.
inline QByteArray ExpectedDownloadedFile(int buffer, const QString& scratchPath) {
    QByteArray raster = orvansim::PatternRaster(buffer);
    EXPECT_TRUE(bitmap::WriteDeviceImageFile(scratchPath, raster));
    return ReadFileBytes(scratchPath);
}
