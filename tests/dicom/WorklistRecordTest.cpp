/*
 * Tests dicom::WorklistRecord, which keeps worklist orders in a file inside a patient's folder by
 * day and patient ID; the export, which puts a kept order's patient and request data into the
 * objects; and WorklistModel, which shows entries as table rows. Keep writes an order for one day,
 * Read loads the whole file, and OrderOf and Latest look one up by day and ID or by the most
 * recent day.
 */
#include "imager/dicom/WorklistRecord.h"

#include "imager/core/PatientStore.h"
#include "imager/dicom/WorklistModel.h"
#include "imager/dicom/dcmtk/DicomExport.h"
#include "tests/dicom/DicomFixture.h"

#include <QAbstractItemModelTester>
#include <map>

namespace {

// What the worklist said about a patient, kept beside the images, and the objects made from
// it.
class WorklistRecordTest : public DicomFixture {
protected:
    // A full entry with a non-ASCII name, so the objects' character set is checked too.
    static dicom::WorklistEntry Order() {
        dicom::WorklistEntry entry;
        entry.scheduledDate = "20261214";
        entry.scheduledTime = "093000";
        entry.patientId = "Anna";
        entry.patientName = "Ångström^Anna";
        entry.birthDate = "19800102";
        entry.sex = "F";
        entry.accessionNumber = "ACC42";
        entry.requestedProcedureId = "RP7";
        entry.scheduledStepId = "SPS7";
        entry.procedureDescription = "Bitewing right";
        entry.studyInstanceUid = "1.2.826.0.1.3680043.2.1143.42";
        return entry;
    }
};

TEST_F(WorklistRecordTest, OrdersAreKeptByDayForTheirPatient) {
    const QString folder = PatientFolder();
    const QDate today = QDate::currentDate();
    dicom::WorklistEntry earlier = Order();
    earlier.accessionNumber = "ACC41";
    // An order three days back with its own accession number; Latest still gives today's.
    ASSERT_TRUE(dicom::WorklistRecord::Keep(folder, today.addDays(-3), earlier, nullptr));
    ASSERT_TRUE(dicom::WorklistRecord::Keep(folder, today, Order(), nullptr));

    const dicom::WorklistRecord record = dicom::WorklistRecord::Read(folder);
    ASSERT_TRUE(record.OrderOf(today, "Anna"));
    EXPECT_EQ(record.OrderOf(today, "Anna")->patientName, "Ångström^Anna");
    EXPECT_EQ(record.OrderOf(today.addDays(-3), "Anna")->accessionNumber, "ACC41");
    EXPECT_EQ(record.Latest("Anna")->accessionNumber, "ACC42");
    // A day with no order gives nothing, not the nearest day.
    EXPECT_FALSE(record.OrderOf(today.addDays(-1), "Anna"));
    // The record of another patient's ID (a folder renamed by hand) is not this patient's.
    EXPECT_FALSE(record.OrderOf(today, "Bert"));
    EXPECT_FALSE(record.Latest("Bert"));
    // Never an image.
    EXPECT_FALSE(PatientStore::IsImageFile(dicom::WorklistRecord::kFileName));
    EXPECT_TRUE(PatientStore::ImageFiles(folder).isEmpty());
}

TEST_F(WorklistRecordTest, ADamagedOrForeignRecordIsNoRecord) {
    const QString path = PatientFolder() + "/" + dicom::WorklistRecord::kFileName;
    // Binary junk, a section that is not a day, a key outside any section, and a valid start
    // followed by 2 MiB of 'x': each reads as no order for Anna.
    const QByteArray cases[]{
        QByteArray("\0\1\2[garbage\n=x\n", 15),
        "[notaday]\nPatientID=Anna\n",
        "PatientID=Anna\n",
        "[20261214]\nPatientID=Anna\n" + QByteArray(2 << 20, 'x'),
    };
    for (const QByteArray& bytes : cases) {
        WriteFileBytes(path, bytes);
        EXPECT_FALSE(dicom::WorklistRecord::Read(PatientFolder()).Latest("Anna"))
            << bytes.left(40).toStdString();
    }
    // Keep reports failure for a folder that does not exist.
    EXPECT_FALSE(dicom::WorklistRecord::Keep(Folder("missing") + "/gone", QDate::currentDate(),
                                             Order(), nullptr));
}

TEST_F(WorklistRecordTest, ImagesOfTheOrdersDayCarryItAndOthersKeepTheirOwnStudy) {
    const QStringList files = WriteThreeImages();
    // Anna1.bmp is dated yesterday, outside the order's day.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    {
        QFile old(files[0]);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(
        dicom::WorklistRecord::Keep(PatientFolder(), QDate::currentDate(), Order(), nullptr));
    const QString out = Folder("stick");
    const dicom::Outcome outcome = dicom::ExportImages(files, "Anna", out, true);
    ASSERT_TRUE(outcome.AllDone()) << outcome.Summary("").toStdString();

    std::map<QString, std::unique_ptr<DcmFileFormat>> objects;
    for (const QString& path : FilesUnder(out))
        if (!path.endsWith("DICOMDIR")) {
            auto file = Load(path);
            objects[Text(*file->getDataset(), DCM_DerivationDescription)] = std::move(file);
        }
    ASSERT_EQ(objects.size(), 3);
    // Patient data comes from the order for every image; study UID, accession number and the
    // request sequence only for today's two.
    for (const QString name : {"Anna1.bmp", "Anna2.bmp", "Anna3.bmp"}) {
        DcmDataset& data = *objects[name]->getDataset();
        // The person is the same on every day.
        EXPECT_EQ(Text(data, DCM_PatientName), "Ångström^Anna");
        EXPECT_EQ(Text(data, DCM_PatientBirthDate), "19800102");
        EXPECT_EQ(Text(data, DCM_PatientSex), "F");
        EXPECT_EQ(Text(data, DCM_SpecificCharacterSet), "ISO_IR 192");
        const bool ofTheOrder = name != QString("Anna1.bmp");
        EXPECT_EQ(Text(data, DCM_StudyInstanceUID) == "1.2.826.0.1.3680043.2.1143.42", ofTheOrder)
            << name.toStdString();
        EXPECT_EQ(Text(data, DCM_AccessionNumber), ofTheOrder ? "ACC42" : "");
        DcmItem* request = nullptr;
        // The Request Attributes Sequence is there exactly when the image belongs to the order's
        // day.
        EXPECT_EQ(data.findAndGetSequenceItem(DCM_RequestAttributesSequence, request).good(),
                  ofTheOrder);
        if (request) {
            EXPECT_EQ(Text(*request, DCM_RequestedProcedureID), "RP7");
            EXPECT_EQ(Text(*request, DCM_ScheduledProcedureStepID), "SPS7");
        }
    }
    EXPECT_EQ(ValidatorErrors(out), QStringList());
}

// Two equal rows, watched by QAbstractItemModelTester, which fails fatally on any break of the
// model contract.
TEST(WorklistModelTest, ShowsTheEntriesForPeople) {
    dicom::WorklistModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    dicom::WorklistEntry entry;
    entry.scheduledDate = "20261214";
    // A four-digit time still shows as 09:30.
    entry.scheduledTime = "0930";
    // The prefix Dr is dropped: the name shows as 'Doe, Jane'.
    entry.patientName = "Doe^Jane^^Dr";
    entry.patientId = "P1";
    entry.birthDate = "19800102";
    entry.accessionNumber = "A1";
    entry.procedureDescription = "Bitewing";
    model.SetEntries({entry, entry});
    ASSERT_EQ(model.rowCount(), 2);
    const QStringList expected{"2026-12-14 09:30", "Doe, Jane", "P1",
                               "1980-01-02",       "A1",        "Bitewing"};
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_EQ(model.index(1, column).data().toString(), expected[column]) << column;
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Patient name");
    // Emptying the entries leaves no rows.
    model.SetEntries({});
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
