#include "imager/ui/PictureHolder.h"

PictureHolder::Conversion PictureHolder::Convert(const QString& path, QByteArray content) {
    Conversion conversion{path, {}, {}};
    CPictureConverter& converter = conversion.converter;
    const bool converted = content.isEmpty() ? converter.ConvertToWorkingFile(path)
                                             : converter.ConvertFileContent(std::move(content));
    // What the conversion wrote is taken without reading the working file back.
    if (converted)
        conversion.picture = converter.LastWorkingPicture();
    return conversion;
}

PictureHolder::PictureHolder(platform::MessageBoxes& boxes)
    : m_boxes(boxes), m_deviceRaster(bitmap::ClearedRaster()) {}

int PictureHolder::LoadPictureFile(const QString& path) {
    return TakeConversion(Convert(path)) ? 1 : -1;
}

bool PictureHolder::LoadDeviceRaster(const QString& path) {
    return TakeDeviceRaster(Convert(path));
}

bool PictureHolder::TakeDeviceRaster(const Conversion& conversion) {
    if (!TakeConversion(conversion))
        return false;
    // Resampled when an upload first asks for it: the test image is loaded at every
    // start, and most starts never send it.
    m_rasterSource = m_picture;
    m_deviceRaster.clear();
    return true;
}

void PictureHolder::ClearPicture() {
    m_picture = {};
    m_image = QImage();
    m_fileName.clear();
}

bool PictureHolder::TakeConversion(const Conversion& conversion) {
    m_fileName = conversion.path;
    if (conversion.picture.IsPresent()) {
        m_picture = conversion.picture;
        m_image = conversion.converter.LastPicture();
        return true;
    }
    // The converter leaves its output path empty when it could not decode the file; the
    // reader then reports the failure.
    if (!bitmap::ReadWorkingFile(conversion.converter.LastOutputPath(), m_picture, m_boxes))
        return false;
    m_image = bitmap::PictureImage(m_picture).convertToFormat(QImage::Format_RGB32);
    return true;
}

const QByteArray& PictureHolder::DeviceRaster() const {
    if (m_deviceRaster.isEmpty())
        m_deviceRaster = bitmap::ResampleToDeviceRaster(m_rasterSource);
    return m_deviceRaster;
}
