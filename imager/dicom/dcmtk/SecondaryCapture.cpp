#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "imager/core/PatientStore.h"
#include "imager/dicom/DicomUids.h"
#include "imager/ui/BitmapFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace dicom {

namespace {

// The working-file reader reports through a box; here its failure becomes the error.
class NoBoxes : public platform::MessageBoxes {
public:
    platform::MsgAnswer Show(const QString&, const QString&, platform::MsgIcon,
                             platform::MsgButtons) override {
        return platform::MsgAnswer::Ok;
    }
};

std::optional<GreyPicture> ReadDeviceImage(const QString& path, QString& error) {
    QFile file(path);
    QByteArray raster;
    if (file.open(QIODevice::ReadOnly) && file.seek(bitmap::kPixelOffset))
        raster = file.read(bitmap::kRasterBytes);
    if (raster.size() != bitmap::kRasterBytes) {
        error = QStringLiteral("Cannot read %1.").arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    GreyPicture picture{bitmap::kRasterWidth, bitmap::kRasterHeight, QByteArray()};
    picture.pixels.reserve(bitmap::kRasterBytes);
    // The file keeps the bottom row first.
    for (int row = bitmap::kRasterHeight - 1; row >= 0; --row)
        picture.pixels.append(raster.constData() + row * bitmap::kRasterWidth,
                              bitmap::kRasterWidth);
    return picture;
}

std::optional<GreyPicture> ReadOtherPicture(const QString& path, QString& error) {
    const QString name = QFileInfo(path).fileName();
    // A working file of its own, so that a conversion here never meets the image view's.
    QTemporaryDir scratch;
    CPictureConverter converter;
    bitmap::WorkingPicture working;
    NoBoxes boxes;
    if (!scratch.isValid() ||
        !converter.ConvertToWorkingFile(path, scratch.filePath("picture.bmp")) ||
        !bitmap::ReadWorkingFile(converter.LastOutputPath(), working, boxes)) {
        error = QStringLiteral("Cannot read %1: it is not a picture.").arg(name);
        return std::nullopt;
    }
    const QImage image = bitmap::PictureImage(working).convertToFormat(QImage::Format_RGB32);
    GreyPicture picture{image.width(), image.height(), QByteArray()};
    picture.pixels.resize(qsizetype(image.width()) * image.height());
    char* out = picture.pixels.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *out++ = char(qRed(line[x]));
    }
    return picture;
}

// The number at the end of a downloaded image's name ("Anna10.bmp": 10), if any.
QString InstanceNumber(const QString& fileName) {
    static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)\\.[^.]*$"));
    const QRegularExpressionMatch match = trailingNumber.match(fileName);
    return match.hasMatch() ? QString::number(match.captured(1).toULongLong()) : QString();
}

bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

} // namespace

std::optional<GreyPicture> ReadGreyPicture(const QString& path, QString& error) {
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("Cannot read %1: there is no such file.")
                    .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    if (bitmap::IsDeviceImageFile(path))
        return ReadDeviceImage(path, error);
    return ReadOtherPicture(path, error);
}

QString DicomPatientId(const QString& patientId) {
    const QString prefix = QString::fromLatin1(PatientStore::kBackupPrefix);
    return patientId.startsWith(prefix) ? patientId.mid(prefix.size()) : patientId;
}

std::optional<ImageObject> MakeImageObject(const QString& path, const QString& patientId,
                                           QString& error) {
    const std::optional<GreyPicture> picture = ReadGreyPicture(path, error);
    if (!picture)
        return std::nullopt;
    const QFileInfo info(path);
    const QString id = DicomPatientId(patientId);
    const QDateTime modified = info.lastModified();

    ImageObject object{path, InstanceUid(id, info.fileName(), picture->pixels),
                       std::make_shared<DcmFileFormat>()};
    DcmDataset* data = object.file->getDataset();
    auto put = [data](const DcmTagKey& tag, const QString& value) {
        data->putAndInsertString(tag, value.toUtf8().constData());
    };
    if (!IsAscii(id))
        put(DCM_SpecificCharacterSet, "ISO_IR 192");
    put(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    put(DCM_SOPInstanceUID, object.instanceUid);
    put(DCM_PatientName, id);
    put(DCM_PatientID, id);
    put(DCM_PatientBirthDate, {});
    put(DCM_PatientSex, {});
    put(DCM_StudyInstanceUID, StudyUid(id));
    put(DCM_StudyDate, {});
    put(DCM_StudyTime, {});
    put(DCM_ReferringPhysicianName, {});
    put(DCM_StudyID, {});
    put(DCM_AccessionNumber, {});
    put(DCM_SeriesInstanceUID, SeriesUid(id));
    put(DCM_Modality, "OT");
    put(DCM_SeriesNumber, "1");
    put(DCM_Manufacturer, kManufacturer);
    put(DCM_SoftwareVersions, kSoftwareVersion);
    // The controller digitises video.
    put(DCM_ConversionType, "DV");
    put(DCM_SecondaryCaptureDeviceManufacturer, kManufacturer);
    put(DCM_SecondaryCaptureDeviceSoftwareVersions, kSoftwareVersion);
    put(DCM_InstanceNumber, InstanceNumber(info.fileName()));
    put(DCM_PatientOrientation, {});
    put(DCM_ContentDate, modified.toString(QStringLiteral("yyyyMMdd")));
    put(DCM_ContentTime, modified.toString(QStringLiteral("HHmmss")));
    put(DCM_DerivationDescription, info.fileName());
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    put(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_Rows, Uint16(picture->height));
    data->putAndInsertUint16(DCM_Columns, Uint16(picture->width));
    data->putAndInsertUint16(DCM_BitsAllocated, 8);
    data->putAndInsertUint16(DCM_BitsStored, 8);
    data->putAndInsertUint16(DCM_HighBit, 7);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    data->putAndInsertUint8Array(DCM_PixelData,
                                 reinterpret_cast<const Uint8*>(picture->pixels.constData()),
                                 unsigned(picture->pixels.size()));
    return object;
}

} // namespace dicom
