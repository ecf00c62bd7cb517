#pragma once

#include "imager/ui/BitmapFiles.h"
#include "platform/MessageBoxes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// What the image view holds: the picture the user chose (read back from the working
// file), the path it came from, and the device raster an upload sends.
class PictureHolder {
public:
    // A picture file converted into the working file, on any thread; taken in by the
    // holder on its own.
    struct Conversion {
        QString path;
        CPictureConverter converter;
        // What the conversion wrote, taken apart; absent when it failed.
        bitmap::WorkingPicture picture;
    };
    // `content`: the file's bytes when the caller has just written it, so that they are
    // not read back; empty: the file is read.
    static Conversion Convert(const QString& path, QByteArray content = {});

    explicit PictureHolder(platform::MessageBoxes& boxes);

    // 1 when the file was read and is now the picture, -1 when not; a picture held from
    // before then stays.
    int LoadPictureFile(const QString& path);
    // Reads the file and resamples it into the device raster. On failure the raster and
    // the picture held from before stay unchanged.
    bool LoadDeviceRaster(const QString& path);
    // The same for a file converted beforehand.
    bool TakeDeviceRaster(const Conversion& conversion);
    void ClearPicture();

    bool IsPresent() const { return m_picture.IsPresent(); }
    const bitmap::WorkingPicture& Picture() const { return m_picture; }
    // The same picture top row first, as RGB32 for drawing; null when none is held.
    const QImage& Image() const { return m_image; }
    // The file asked for last (kept even when it could not be read); empty when cleared.
    const QString& FileName() const { return m_fileName; }
    // 442,368 bytes, bottom row first: all 0 until a device raster was loaded.
    const QByteArray& DeviceRaster() const;

private:
    bool TakeConversion(const Conversion& conversion);

    platform::MessageBoxes& m_boxes;
    bitmap::WorkingPicture m_picture;
    QImage m_image;
    QString m_fileName;
    // The picture of the last LoadDeviceRaster, and its raster once made.
    bitmap::WorkingPicture m_rasterSource;
    mutable QByteArray m_deviceRaster;
};
