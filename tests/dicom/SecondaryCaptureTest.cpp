/*
 * Tests how a patient's picture becomes a DICOM Secondary Capture object through
 * dicom::MakeImageObject and, for whole exports, dicom::ExportImages: which attributes it carries,
 * how its UIDs, instance number and study date and time are derived, how long IDs and unreadable
 * files are refused, and that written files pass the validator. Each test writes pictures into the
 * fixture's patient folder, builds or exports objects, and reads attributes back through the
 * fixture's Text and Pixels helpers. MakeImageObject is handed the whole patient folder through
 * PatientImages, because an image's study time depends on the other images of its day.
 */
#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include "imager/core/PatientStore.h"
#include "imager/dicom/DicomUids.h"
#include "imager/dicom/dcmtk/DicomExport.h"
#include "imager/inspect/InspectSidecar.h"
#include "tests/dicom/DicomFixture.h"
#include "tests/support/TestPictures.h"

#include <QRegularExpression>

namespace {

using SecondaryCaptureTest = DicomFixture;

// Builds the object for one file with its folder as the patient's images; a failure fails the test
// through EXPECT and still returns an empty ImageObject.
dicom::ImageObject Make(const QString& path, const QString& patientId) {
    QString error;
    std::optional<dicom::ImageObject> object = dicom::MakeImageObject(
        path, dicom::PatientImages(patientId, QFileInfo(path).absolutePath()), error);
    EXPECT_TRUE(object) << error.toStdString();
    return object.value_or(dicom::ImageObject{});
}

TEST_F(SecondaryCaptureTest, DeviceImageBecomesSecondaryCaptureWithItsRasterTopFirst) {
    const QString path = WriteDeviceImage("Smith12.bmp", 5);
    // The file's modification time, read before the object is made, is what every date and time
    // below expects.
    const QDateTime modified = QFileInfo(path).lastModified();
    // With a backslash in the ID, the object carries only the part after it: Smith as Patient ID
    // and Smith^ as name.
    const dicom::ImageObject object = Make(path, "Backup\\Smith");
    DcmDataset& data = *object.file->getDataset();

    // Instance number 12 is the digits after the ID in Smith12.bmp; the Study ID repeats the study
    // date; a 768 by 576 raster at 8 bits gives high bit 7.
    const std::vector<std::pair<DcmTagKey, QString>> expected{
        {DCM_SOPClassUID, UID_SecondaryCaptureImageStorage},
        {DCM_SOPInstanceUID, object.instanceUid},
        {DCM_PatientID, "Smith"},
        {DCM_PatientName, "Smith^"},
        {DCM_StudyInstanceUID, dicom::StudyUid("Smith", modified.date())},
        {DCM_StudyDate, modified.toString("yyyyMMdd")},
        {DCM_StudyTime, modified.toString("HHmmss")},
        {DCM_StudyID, modified.toString("yyyyMMdd")},
        {DCM_SeriesInstanceUID, dicom::SeriesUid("Smith", modified.date())},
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
    // The tag's name in the failure message tells which row differs.
    for (const auto& [tag, value] : expected)
        EXPECT_EQ(Text(data, tag), value) << DcmTag(tag).getTagName();
    // Type 2C, its body part unknown: present and empty.
    EXPECT_TRUE(data.tagExists(DCM_Laterality));
    // Pixel data is the picture's raster with its top row first.
    EXPECT_EQ(Pixels(data), TopFirstRaster(path));
}

// Instance UIDs must come out the same for the same patient, file name and pixels, and differ when
// any of the three changes.
TEST_F(SecondaryCaptureTest, UidsDependOnPatientFileNameAndPixelsOnly) {
    const QString first = WriteDeviceImage("Anna1.bmp", 1);
    const QString uid = Make(first, "Anna").instanceUid;
    // 2.25 form: digits with no leading zero.
    EXPECT_TRUE(QRegularExpression("^2\\.25\\.[1-9][0-9]*$").match(uid).hasMatch())
        << uid.toStdString();
    // 64 is the most a UI value may hold.
    EXPECT_LE(uid.size(), 64);
    // Same file and patient on a second call: same UID.
    EXPECT_EQ(Make(first, "Anna").instanceUid, uid);
    // A backup of the same patient is the same patient to the archive.
    EXPECT_EQ(Make(first, "Backup\\Anna").instanceUid, uid);
    // Another patient, the same bytes under another name, and below the same name with new pixels
    // each give another UID.
    EXPECT_NE(Make(first, "Bob").instanceUid, uid);
    QFile::copy(first, PatientFolder() + "/Anna9.bmp");
    EXPECT_NE(Make(PatientFolder() + "/Anna9.bmp", "Anna").instanceUid, uid);
    // Rewrites Anna1.bmp with other content, so only its pixels differ from the first call.
    WriteDeviceImage("Anna1.bmp", 2);
    EXPECT_NE(Make(first, "Anna").instanceUid, uid);
}

// A 40 by 30 picture that is red except for one top-left pixel; grey comes from the red channel,
// so the top-left reads 17 and the rest 200.
TEST_F(SecondaryCaptureTest, OtherPicturesKeepTheirSizeWithRedAsGrey) {
    QImage picture = SolidPicture(40, 30, QColor(200, 10, 10));
    picture.setPixel(0, 0, qRgb(17, 250, 250));
    const QString path = SavePicture(PatientFolder() + "/scan.jpg.bmp", picture, "BMP");
    const dicom::ImageObject object = Make(path, "Anna");
    DcmDataset& data = *object.file->getDataset();
    EXPECT_EQ(Text(data, DCM_Rows), "30");
    EXPECT_EQ(Text(data, DCM_Columns), "40");
    // Not named by the patient's image rule: its place in the strip.
    EXPECT_EQ(Text(data, DCM_InstanceNumber), "1");
    const QByteArray pixels = Pixels(data);
    // One byte per pixel, rows times columns.
    ASSERT_EQ(pixels.size(), 40 * 30);
    EXPECT_EQ(quint8(pixels[0]), 17); // top-left
    // Last byte is the bottom-right pixel.
    EXPECT_EQ(quint8(pixels[40 * 30 - 1]), 200);
}

// The image's own counter follows the patient ID in its name; IDs up to the 64 characters of
// LO are taken, longer ones refused by name and limit, with nothing written. What is
// written passes dciodvfy.
TEST_F(SecondaryCaptureTest, InstanceNumbersAndIdLimitsFromOneTable) {
    // id64 is the longest LO takes; id65 is one past it.
    const QString id64(64, 'L');
    const QString id65(65, 'L');
    const struct {
        QString id;
        QString fileName;
        QString instanceNumber;
        QString patientName;
        QString error;
    } cases[]{
        {"9876543210", "987654321012.bmp", "12", "9876543210^", ""},
        {"P4711", "P471123.bmp", "23", "P4711^", ""},
        // The caret would take the name past 64 characters.
        {id64, id64 + "7.bmp", "7", id64, ""},
        {id65, id65 + "7.bmp", "", "",
         "Refused " + id65 +
             "7.bmp: the Patient Name has 65 characters, but DICOM allows at "
             "most 64 characters (VR PN); the Patient ID has 65 characters, but "
             "DICOM allows at most 64 characters (VR LO)."},
    };
    // Each case moves a fresh device image into the folder named by the ID and exports just that
    // file with a DICOMDIR.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const QString folder = Folder("OrvanImages/" + c.id);
        QFile::rename(WriteDeviceImage("source.bmp", 4), folder + "/" + c.fileName);
        const QString out = Folder("out-" + c.id);
        const dicom::Outcome outcome =
            dicom::ExportImages({folder + "/" + c.fileName}, c.id, out, true);
        // A refused case: the refusal names both the PN and the LO limit, and nothing is created
        // under out.
        if (!c.error.isEmpty()) {
            // With an empty lead text, the summary is a newline and then the refusal.
            EXPECT_EQ(outcome.Summary(""), "\n" + c.error);
            EXPECT_TRUE(FilesUnder(out).isEmpty());
            continue;
        }
        EXPECT_TRUE(outcome.AllDone()) << outcome.Summary("").toStdString();
        // Objects go under the DICOM subfolder; one file for the one image.
        const QStringList written = FilesUnder(out + "/DICOM");
        ASSERT_EQ(written.size(), 1);
        const auto file = Load(written[0]);
        DcmDataset& data = *file->getDataset();
        EXPECT_EQ(Text(data, DCM_InstanceNumber), c.instanceNumber);
        EXPECT_EQ(Text(data, DCM_PatientName), c.patientName);
        EXPECT_EQ(Text(data, DCM_PatientID), c.id);
        // dciodvfy finds nothing to report.
        EXPECT_EQ(ValidatorErrors(out), QStringList());
    }
}

// One study, with one series, per patient and day of acquisition (the file's time), dated by
// the day's first image whichever images are exported, with the same UIDs every time.
TEST_F(SecondaryCaptureTest, EachDayIsAStudyDatedByItsFirstImage) {
    const QStringList files = WriteThreeImages();
    // Two images on one Monday, the later one listed first, and one on Tuesday; the modification
    // time set here is what the object reads as acquisition time.
    const QDate monday(2024, 3, 4);
    const QDateTime times[]{QDateTime(monday, QTime(11, 20, 33)), QDateTime(monday, QTime(9, 15)),
                            QDateTime(monday.addDays(1), QTime(8, 0, 5))};
    for (int i = 0; i < 3; ++i) {
        QFile file(files[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(times[i], QFileDevice::FileModificationTime));
    }
    // Study time is the earliest time on the image's day: 09:15:00 for both Monday images, even
    // when image 0, taken at 11:20:33, is made on its own; content time stays each file's own.
    const struct {
        int image;
        QDate day;
        QString studyTime;
        QString contentTime;
    } cases[]{
        {0, monday, "091500", "112033"},
        {1, monday, "091500", "091500"},
        {2, monday.addDays(1), "080005", "080005"},
    };
    for (const auto& c : cases) {
        // Alone, as an export of the one image would make it.
        const dicom::ImageObject object = Make(files[c.image], "Anna");
        DcmDataset& data = *object.file->getDataset();
        EXPECT_EQ(Text(data, DCM_StudyInstanceUID), dicom::StudyUid("Anna", c.day));
        EXPECT_EQ(Text(data, DCM_SeriesInstanceUID), dicom::SeriesUid("Anna", c.day));
        EXPECT_EQ(Text(data, DCM_StudyDate), c.day.toString("yyyyMMdd"));
        EXPECT_EQ(Text(data, DCM_StudyID), c.day.toString("yyyyMMdd"));
        EXPECT_EQ(Text(data, DCM_StudyTime), c.studyTime);
        EXPECT_EQ(Text(data, DCM_ContentDate), c.day.toString("yyyyMMdd"));
        EXPECT_EQ(Text(data, DCM_ContentTime), c.contentTime);
        // A second call gives the same instance UID.
        EXPECT_EQ(Make(files[c.image], "Anna").instanceUid, object.instanceUid);
    }
    // Study UIDs differ by day and by patient, and differ from the series UID of the same patient
    // and day.
    EXPECT_NE(dicom::StudyUid("Anna", monday), dicom::StudyUid("Anna", monday.addDays(1)));
    EXPECT_NE(dicom::StudyUid("Anna", monday), dicom::StudyUid("Bob", monday));
    EXPECT_NE(dicom::StudyUid("Anna", monday), dicom::SeriesUid("Anna", monday));
}

// Bytes that are no picture and an empty file both give the not-a-picture error; a missing file
// gets its own wording, and each names just the file, not its path.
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
        EXPECT_FALSE(
            dicom::MakeImageObject(path, dicom::PatientImages("Anna", PatientFolder()), error));
        EXPECT_EQ(error, c.error);
    }
    QString error;
    EXPECT_FALSE(dicom::MakeImageObject(PatientFolder() + "/gone.bmp",
                                        dicom::PatientImages("Anna", PatientFolder()), error));
    EXPECT_EQ(error, "Cannot read gone.bmp: there is no such file.");
}

// The list holds the numbered .bmp files in numeric order, Anna10 after Anna3, although
// Anna10.bmp's bytes are no picture, and leaves out Annaset and notes.txt.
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

// The window a picture was last looked at with goes with it; the pixels stay as stored.
TEST_F(SecondaryCaptureTest, TheInspectWindowsWindowGoesAlongAsCenterAndWidth) {
    const QStringList files = WriteThreeImages();
    InspectState looked;
    // The export writes 100 as Window Width and 60 as Window Center; the inversion is set, but
    // only center and width are checked.
    looked.windowLevel.Set(100, 60);
    looked.windowLevel.SetInverted(true);
    QString error;
    // Only Anna2.bmp gets a sidecar, so only its object carries window values.
    ASSERT_TRUE(inspect_sidecar::Write(files[1], looked, &error)) << error.toStdString();
    const QString out = Folder("stick");
    ASSERT_TRUE(dicom::ExportImages(files, "Anna", out, true).AllDone());
    for (const QString& path : FilesUnder(out)) {
        if (path.endsWith("DICOMDIR"))
            continue;
        auto file = Load(path);
        DcmDataset& data = *file->getDataset();
        const bool looked = Text(data, DCM_DerivationDescription) == "Anna2.bmp";
        EXPECT_EQ(Text(data, DCM_WindowCenter), looked ? "60" : "");
        EXPECT_EQ(Text(data, DCM_WindowWidth), looked ? "100" : "");
        // Pixels still match the stored picture: the window goes along as attributes and is not
        // applied.
        EXPECT_EQ(Pixels(data),
                  TopFirstRaster(PatientFolder() + "/" + Text(data, DCM_DerivationDescription)));
    }
    EXPECT_EQ(ValidatorErrors(out), QStringList());
}

} // namespace
