#include "imager/ui/widgets/ThumbnailPicture.h"

#include "imager/ui/BitmapFiles.h"

QImage LoadThumbnailPicture(const QString& path, QSize size) {
    CPictureConverter converter;
    QImage scaled;
    // Scaled from what is being written, while it is written, without reading the
    // working file back.
    const bool converted = converter.ConvertToWorkingFile(path, {}, [&](const QImage& picture) {
        if (!size.isEmpty())
            scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
    return converted ? scaled : QImage();
}
