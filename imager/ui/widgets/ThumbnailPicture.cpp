#include "imager/ui/widgets/ThumbnailPicture.h"

#include "imager/ui/BitmapFiles.h"

QImage LoadThumbnailPicture(const QString& path, QSize size) {
    CPictureConverter converter;
    if (!converter.ConvertToWorkingFile(path) || size.isEmpty())
        return {};
    // What was just written, without reading the working file back.
    return converter.LastPicture().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
