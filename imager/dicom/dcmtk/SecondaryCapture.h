#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DcmFileFormat;

namespace dicom {

// This program as the objects name it.
inline constexpr const char* kManufacturer = "Orvan-Rivuze";
inline constexpr const char* kSoftwareVersion = "4.0";

// An 8-bit grey picture, top row first.
struct GreyPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// A device image file's raster turned top row first; any other picture through the
// conversion of the image view (the working file), with the red channel as grey as the
// device raster takes it. None, with `error` naming the file, when it is no picture.
std::optional<GreyPicture> ReadGreyPicture(const QString& path, QString& error);

// The patient ID as the archive sees it: a backup patient's ID without "Backup\".
QString DicomPatientId(const QString& patientId);

// One image file as a Secondary Capture Image Storage object.
struct ImageObject {
    QString sourcePath;
    QString instanceUid;
    std::shared_ptr<DcmFileFormat> file;
};

// The object of the image file `path` of patient `patientId`; none, with `error` set,
// when the file cannot be read as a picture. The file itself is only read.
std::optional<ImageObject> MakeImageObject(const QString& path, const QString& patientId,
                                           QString& error);

} // namespace dicom
