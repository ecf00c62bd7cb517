/*
 * Tests exporting device images to a folder as DICOM files, with or without a DICOMDIR, and reads
 * the result back with DCMTK. The fixture writes Anna's three images into a sandbox patient
 * folder, ExportImages writes copies elsewhere, and recursive helpers walk the DICOMDIR record
 * tree for its image and study records. The tests check the headline and summary wording, and that
 * the patient folder keeps every byte and modification time. They also check that unreadable or
 * cut-short bitmaps are named and skipped, and that an empty list or an output folder at or under
 * the patient folder is refused before anything is written.
 */
#include "imager/dicom/dcmtk/DicomExport.h"

#include "dcmtk/dcmdata/dcdicdir.h"
#include "imager/dicom/dcmtk/SecondaryCapture.h"
#include "tests/dicom/DicomFixture.h"
#include "tests/support/CutBitmaps.h"

namespace {

using DicomExportTest = DicomFixture;

// The referenced file and SOP instance of every image record, patient by patient.
QStringList ImageRecords(DcmDirectoryRecord& root, QStringList& patients) {
    // The walk is depth-first, each record's children coming right after it, so images follow the
    // patient they belong to; patients are returned through the out-parameter.
    QStringList images;
    for (DcmDirectoryRecord* record = root.nextSub(nullptr); record;
         record = root.nextSub(record)) {
        if (record->getRecordType() == ERT_Patient)
            patients << DicomFixture::Text(*record, DCM_PatientID);
        if (record->getRecordType() == ERT_Image)
            images << DicomFixture::Text(*record, DCM_ReferencedFileID) + " " +
                          DicomFixture::Text(*record, DCM_ReferencedSOPInstanceUIDInFile);
        // Recursing into every record, not only patient or study ones, reaches image records at
        // any depth of the tree.
        images += ImageRecords(*record, patients);
    }
    return images;
}

// Study Date, Time and ID of every study record and of `data`, as "date time id".
QStringList StudyRecords(DcmDirectoryRecord& root) {
    QStringList studies;
    for (DcmDirectoryRecord* record = root.nextSub(nullptr); record;
         record = root.nextSub(record)) {
        if (record->getRecordType() == ERT_Study)
            studies << DicomFixture::Text(*record, DCM_StudyDate) + " " +
                           DicomFixture::Text(*record, DCM_StudyTime) + " " +
                           DicomFixture::Text(*record, DCM_StudyID);
        // The same depth-first walk as ImageRecords, keeping only study records.
        studies += StudyRecords(*record);
    }
    return studies;
}

TEST_F(DicomExportTest, ExportWithDicomDirListsEveryImageAndLeavesThePatientAlone) {
    const QStringList files = WriteThreeImages();
    const auto before = Snapshot(PatientFolder());
    const QString out = Folder("stick");

    // The last argument asks for a DICOMDIR; with it the folder holds the images plus one more
    // file.
    const dicom::Outcome outcome = dicom::ExportImages(files, "Anna", out, true);
    EXPECT_TRUE(outcome.AllDone()) << outcome.Summary("").toStdString();
    EXPECT_EQ(dicom::ExportHeadline(outcome, 3, out), "Exported 3 of 3 images to " + out + ".");
    // Snapshot compares bytes and modification times, so even a rewrite of identical bytes would
    // show.
    EXPECT_EQ(Snapshot(PatientFolder()), before);

    DcmDicomDir dicomDir(QFile::encodeName(out + "/DICOMDIR").constData());
    ASSERT_TRUE(dicomDir.error().good());
    QStringList patients;
    const QStringList records = ImageRecords(dicomDir.getRootRecord(), patients);
    EXPECT_EQ(patients, QStringList{"Anna"});
    ASSERT_EQ(records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each record string is "fileId uid", split at its first blank.
        const QString fileId = records[i].section(' ', 0, 0);
        const QString uid = records[i].section(' ', 1);
        // File IDs of a CD: upper-case components of at most 8 characters.
        EXPECT_TRUE(
            QRegularExpression("^DICOM\\\\P[0-9A-F]{7}\\\\I[0-9A-F]{7}$").match(fileId).hasMatch())
            << fileId.toStdString();
        // DICOMDIR file IDs separate components with backslashes; they become slashes to open the
        // file.
        auto file = Load(out + "/" + QString(fileId).replace('\\', '/'));
        DcmDataset& data = *file->getDataset();
        EXPECT_EQ(Text(data, DCM_SOPInstanceUID), uid);
        // The study record says what the files say: nothing invented.
        EXPECT_EQ(StudyRecords(dicomDir.getRootRecord()),
                  QStringList{Text(data, DCM_StudyDate) + " " + Text(data, DCM_StudyTime) + " " +
                              Text(data, DCM_StudyID)});
    }
    // An empty list means no exported file, DICOMDIR included, drew an Error line from dciodvfy or
    // failed to run it.
    EXPECT_EQ(ValidatorErrors(out), QStringList());

    // Exporting again into the same folder replaces the same files and keeps one record
    // per image.
    EXPECT_TRUE(dicom::ExportImages(files, "Anna", out, true).AllDone());
    DcmDicomDir again(QFile::encodeName(out + "/DICOMDIR").constData());
    patients.clear();
    EXPECT_EQ(ImageRecords(again.getRootRecord(), patients).size(), 3);
    // Three images plus the DICOMDIR; a second run that added files instead of replacing them
    // would give more.
    EXPECT_EQ(FilesUnder(out).size(), 4);
}

TEST_F(DicomExportTest, UnreadableImagesAreReportedAndTheRestExported) {
    QStringList files = WriteThreeImages();
    WriteFileBytes(PatientFolder() + "/broken.bmp", "BM broken");
    // The broken file sits second in the list, yet the summary names the good files first and the
    // read failure after them.
    files.insert(1, PatientFolder() + "/broken.bmp");
    const QString out = Folder("out");
    // Without a DICOMDIR the output holds exactly the three readable images.
    const dicom::Outcome outcome = dicom::ExportImages(files, "Anna", out, false);
    EXPECT_FALSE(outcome.AllDone());
    EXPECT_EQ(outcome.Summary(dicom::ExportHeadline(outcome, 4, out)),
              "Exported 3 of 4 images to " + out +
                  ".\nWent through: Anna1.bmp, Anna2.bmp, Anna3.bmp\n"
                  "Cannot read broken.bmp: it is not a picture.");
    EXPECT_EQ(FilesUnder(out).size(), 3);
}

// A bitmap cut short is refused by name and nothing is written for it.
TEST_F(DicomExportTest, CutShortBitmapsAreRefused) {
    const QStringList whole = WriteThreeImages();
    QStringList files{whole.first()};
    QStringList reasons;
    for (const CutBitmap& file : CutBitmaps()) {
        // Names come from the list size, so the first cut file is cut1.bmp and each later one gets
        // the next number.
        const QString name = QString("cut%1.bmp").arg(files.size());
        WriteFileBytes(PatientFolder() + "/" + name, file.Cut());
        files << PatientFolder() + "/" + name;
        reasons << "Cannot read " + name + ": it is not a picture.";
    }
    const QString out = Folder("out");
    const dicom::Outcome outcome = dicom::ExportImages(files, "Anna", out, true);
    EXPECT_FALSE(outcome.AllDone());
    EXPECT_EQ(outcome.Summary(dicom::ExportHeadline(outcome, 4, out)),
              "Exported 1 of 4 images to " + out + ".\nWent through: Anna1.bmp\n" +
                  reasons.join("\n"));
    // The readable image is written, and a DICOMDIR is still made for it; no cut file leaves
    // anything behind.
    EXPECT_EQ(FilesUnder(out).size(), 2) << "the image and the DICOMDIR";
}

TEST_F(DicomExportTest, RefusesWhatCannotBeAnExport) {
    const QStringList files = WriteThreeImages();
    const auto before = Snapshot(PatientFolder());
    // Each case pairs the inputs with the exact failure text; both the patient folder and a folder
    // under it are refused.
    const struct {
        QStringList files;
        QString out;
        QString failure;
    } cases[]{
        {{}, Folder("out"), "There are no images to export."},
        {files, PatientFolder(),
         "The folder " + PatientFolder() +
             " holds the patient's images; choose a folder outside it."},
        {files, PatientFolder() + "/sub",
         "The folder " + PatientFolder() +
             "/sub holds the patient's images; choose a folder outside it."},
    };
    for (const auto& c : cases) {
        const dicom::Outcome outcome = dicom::ExportImages(c.files, "Anna", c.out, true);
        EXPECT_EQ(outcome.failure, c.failure);
        // A refused export reports no images at all.
        EXPECT_TRUE(outcome.images.isEmpty());
    }
    EXPECT_EQ(Snapshot(PatientFolder()), before);
}

} // namespace
