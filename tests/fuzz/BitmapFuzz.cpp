// Picture files from anywhere: a working file read back, any picture converted into the
// working file, and the result resampled into the device raster.
#include "imager/ui/BitmapFiles.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QDir::tempPath() + "/fuzz-picture.bmp";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ScriptedMessageBoxes boxes;
    bitmap::IsDeviceImageFile(path);
    bitmap::WorkingPicture picture;
    if (bitmap::ReadWorkingFile(path, picture, boxes)) {
        bitmap::PictureImage(picture);
        if (bitmap::ResampleToDeviceRaster(picture).size() != bitmap::kRasterBytes)
            __builtin_trap();
    }
    const QString working = QDir::tempPath() + "/fuzz-working.bmp";
    CPictureConverter converter;
    if (converter.ConvertToWorkingFile(path, working)) {
        bitmap::WorkingPicture converted;
        // What the converter wrote must always read back.
        if (!bitmap::ReadWorkingFile(working, converted, boxes))
            __builtin_trap();
        bitmap::ResampleToDeviceRaster(converted);
    }
    return 0;
}
