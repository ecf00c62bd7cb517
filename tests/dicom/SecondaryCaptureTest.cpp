#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include "imager/core/PatientStore.h"
#include "imager/dicom/DicomUids.h"
#include "tests/dicom/DicomFixture.h"
#include "tests/support/TestPictures.h"

#include <QRegularExpression>

namespace {

using SecondaryCaptureTest = DicomFixture;

dicom::ImageObject Make(const QString& path, const QString& patientId) {
    QString error;
    std::optional<dicom::ImageObject> object = dicom::MakeImageObject(path, patientId, error);
    EXPECT_TRUE(object) << error.toStdString();
    return object.value_or(dicom::ImageObject{});
}

TEST_F(SecondaryCaptureTest, DeviceImageBecomesSecondaryCaptureWithItsRasterTopFirst) {
    const QString path = WriteDeviceImage("Smith12.bmp", 5);
    const QDateTime modified = QFileInfo(path).lastModified();
    const dicom::ImageObject object = Make(path, "Backup\\Smith");
    DcmDataset& data = *object.file->getDataset();

    const std::vector<std::pair<DcmTagKey, QString>> expected{
        {DCM_SOPClassUID, UID_SecondaryCaptureImageStorage},
        {DCM_SOPInstanceUID, object.instanceUid},
        {DCM_PatientID, "Smith"},
        {DCM_PatientName, "Smith"},
        {DCM_StudyInstanceUID, dicom::StudyUid("Smith")},
        {DCM_SeriesInstanceUID, dicom::SeriesUid("Smith")},
        {DCM_ConversionType, "DV"},
        {DCM_Manufacturer, "Orvan-Rivuze"},
        {DCM_SoftwareVersions, "4.0"},
        {DCM_DerivationDescription, "Smith12.bmp"},
        {DCM_InstanceNumber, "12"},
        {DCM_ContentDate, modified.toString("yyyyMMdd")},
        {DCM_ContentTime, modified.toString("HHmmss")},
        {DCM_PhotometricInterpretation, "MONOCHROME2"},
        {DCM_SamplesPerPixel, "1"},
        {DCM_Rows, "576"},
        {DCM_Columns, "768"},
        {DCM_BitsAllocated, "8"},
        {DCM_BitsStored, "8"},
        {DCM_HighBit, "7"},
        {DCM_PixelRepresentation, "0"},
    };
    for (const auto& [tag, value] : expected)
        EXPECT_EQ(Text(data, tag), value) << DcmTag(tag).getTagName();
    EXPECT_EQ(Pixels(data), TopFirstRaster(path));
}

TEST_F(SecondaryCaptureTest, UidsDependOnPatientFileNameAndPixelsOnly) {
    const QString first = WriteDeviceImage("Anna1.bmp", 1);
    const QString uid = Make(first, "Anna").instanceUid;
    EXPECT_TRUE(QRegularExpression("^2\\.25\\.[1-9][0-9]*$").match(uid).hasMatch())
        << uid.toStdString();
    EXPECT_LE(uid.size(), 64);
    EXPECT_EQ(Make(first, "Anna").instanceUid, uid);
    // A backup of the same patient is the same patient to the archive.
    EXPECT_EQ(Make(first, "Backup\\Anna").instanceUid, uid);
    EXPECT_NE(Make(first, "Bob").instanceUid, uid);
    QFile::copy(first, PatientFolder() + "/Anna9.bmp");
    EXPECT_NE(Make(PatientFolder() + "/Anna9.bmp", "Anna").instanceUid, uid);
    WriteDeviceImage("Anna1.bmp", 2);
    EXPECT_NE(Make(first, "Anna").instanceUid, uid);
}

TEST_F(SecondaryCaptureTest, OtherPicturesKeepTheirSizeWithRedAsGrey) {
    QImage picture = SolidPicture(40, 30, QColor(200, 10, 10));
    picture.setPixel(0, 0, qRgb(17, 250, 250));
    const QString path = SavePicture(PatientFolder() + "/scan.jpg.bmp", picture, "BMP");
    const dicom::ImageObject object = Make(path, "Anna");
    DcmDataset& data = *object.file->getDataset();
    EXPECT_EQ(Text(data, DCM_Rows), "30");
    EXPECT_EQ(Text(data, DCM_Columns), "40");
    EXPECT_EQ(Text(data, DCM_InstanceNumber), "");
    const QByteArray pixels = Pixels(data);
    ASSERT_EQ(pixels.size(), 40 * 30);
    EXPECT_EQ(quint8(pixels[0]), 17); // top-left
    EXPECT_EQ(quint8(pixels[40 * 30 - 1]), 200);
}

TEST_F(SecondaryCaptureTest, FilesThatAreNoPicturesAreNamedInTheError) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[]{
        {"notes.bmp", "not a picture", "Cannot read notes.bmp: it is not a picture."},
        {"empty.jpg", "", "Cannot read empty.jpg: it is not a picture."},
    };
    for (const auto& c : cases) {
        const QString path = PatientFolder() + "/" + c.name;
        WriteFileBytes(path, c.bytes);
        QString error;
        EXPECT_FALSE(dicom::MakeImageObject(path, "Anna", error));
        EXPECT_EQ(error, c.error);
    }
    QString error;
    EXPECT_FALSE(dicom::MakeImageObject(PatientFolder() + "/gone.bmp", "Anna", error));
    EXPECT_EQ(error, "Cannot read gone.bmp: there is no such file.");
}

TEST_F(SecondaryCaptureTest, PatientImagesAreTheFilesTheStripShows) {
    WriteThreeImages();
    WriteFileBytes(PatientFolder() + "/Annaset", "3");
    WriteFileBytes(PatientFolder() + "/notes.txt", "x");
    WriteFileBytes(PatientFolder() + "/Anna10.bmp", "x");
    QStringList names;
    for (const QString& path : PatientStore::ImageFiles(PatientFolder()))
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, (QStringList{"Anna1.bmp", "Anna2.bmp", "Anna3.bmp", "Anna10.bmp"}));
}

} // namespace
