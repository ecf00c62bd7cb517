#include "imager/ui/widgets/ThumbnailPicture.h"

#include "imager/ui/BitmapFiles.h"

QImage LoadThumbnailPicture(const QString& path, QSize size) {
    CPictureConverter converter;
    if (!converter.ConvertToWorkingFile(path) || converter.LastOutputPath().isEmpty())
        return {};
    QImage picture(converter.LastOutputPath(), "BMP");
    if (picture.isNull() || size.isEmpty())
        return {};
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
