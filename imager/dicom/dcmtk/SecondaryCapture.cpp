/*
 * Builds one in-memory DICOM Secondary Capture object from each image file of a patient.
 * PatientImages is built once per patient folder: it reads the worklist record and, for each image
 * file, its name and the earliest modification time of each day. MakeImageObject then reads one
 * file's grey picture and fills a dataset with patient, study, series and pixel tags. Patient tags
 * come from the worklist's person and study tags from the worklist's order of the file's day when
 * there is one, else from the ID and day. Every value is checked against its VR before the object
 * is returned.
 */
#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "imager/core/PatientStore.h"
#include "imager/dicom/DicomUids.h"
#include "imager/dicom/dcmtk/DicomValues.h"
#include "imager/inspect/InspectSidecar.h"
#include "imager/ui/GreyPicture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace dicom {

namespace {

// True when every UTF-16 unit is at most 127; an empty text counts as ASCII. The result decides
// below whether the object must declare a character set.
bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

// The patient's name as DICOM wants it, the ID as family name ("Anna^"); an ID of the
// full 64 characters stays as it is, as the caret would take it past them.
QString PersonName(const QString& id) {
    // For the ID "P17" this gives "P17^"; a 64-character ID would become 65 characters and so is
    // returned bare.
    const QString name = id + QLatin1Char('^');
    return name.size() > 64 ? id : name;
}

} // namespace

// m_names keeps the order that PatientStore::ImageFiles returns, which InstanceNumber falls back
// to. m_firstOfDay maps each local modification date to the earliest modification time seen on
// that date.
PatientImages::PatientImages(const QString& patientId, const QString& folder)
    : m_patientId(patientId), m_id(DicomPatientId(patientId)),
      m_record(WorklistRecord::Read(folder)) {
    for (const QString& path : PatientStore::ImageFiles(folder)) {
        const QFileInfo info(path);
        m_names << info.fileName();
        const QDateTime modified = info.lastModified();
        // operator[] inserts an invalid QDateTime for a day not yet seen, so the first file of
        // each day always sets the entry.
        QDateTime& first = m_firstOfDay[modified.date()];
        if (!first.isValid() || modified < first)
            first = modified;
    }
}

// For example, a file whose name ImageNumber cannot parse and which is third in m_names gets 3. A
// file that was not in the folder when it was read gets the count plus one, so several such files
// share that number.
int PatientImages::InstanceNumber(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    if (const std::optional<int> number = PatientStore::ImageNumber(name, m_patientId))
        return *number;
    const qsizetype place = m_names.indexOf(name);
    return int(place >= 0 ? place + 1 : m_names.size() + 1);
}

// A time whose day has no entry, or which is itself the day's earliest, comes back unchanged. With
// images at 09:10 and 11:30 on one day, 11:30 yields 09:10.
QDateTime PatientImages::StudyStart(const QDateTime& acquired) const {
    const auto first = m_firstOfDay.constFind(acquired.date());
    return first != m_firstOfDay.constEnd() && *first < acquired ? *first : acquired;
}

// Only a leading prefix is stripped, and only once; any other ID passes unchanged.
QString DicomPatientId(const QString& patientId) {
    const QString prefix = QString::fromLatin1(PatientStore::kBackupPrefix);
    return patientId.startsWith(prefix) ? patientId.mid(prefix.size()) : patientId;
}

std::optional<ImageObject> MakeImageObject(const QString& path, const PatientImages& patient,
                                           QString& error) {
    // On a failed read, `error` keeps whatever ReadGreyPicture set in it.
    const std::optional<bitmap::GreyPicture> picture = bitmap::ReadGreyPicture(path, error);
    if (!picture)
        return std::nullopt;
    const QFileInfo info(path);
    const QString& id = patient.Id();
    const QDateTime acquired = info.lastModified();
    const QDate day = acquired.date();
    const QString dayText = day.toString(QStringLiteral("yyyyMMdd"));

    // The instance UID is derived from the archive ID, the file name and the pixel bytes.
    ImageObject object{path, InstanceUid(id, info.fileName(), picture->pixels),
                       std::make_shared<DcmFileFormat>()};
    DcmDataset* data = object.file->getDataset();
    // Every string goes in as UTF-8 bytes. An empty QString writes the tag with an empty value, so
    // tags such as ReferringPhysicianName are present but empty.
    auto put = [data](const DcmTagKey& tag, const QString& value) {
        data->putAndInsertString(tag, value.toUtf8().constData());
    };
    const std::optional<WorklistEntry> person = patient.Person();
    const std::optional<WorklistEntry> order = patient.Order(day);
    // A non-empty worklist name wins; otherwise the ID stands in as the family name.
    const QString name =
        person && !person->patientName.isEmpty() ? person->patientName : PersonName(id);
    // The character set is declared only when some text leaves ASCII, because put always writes
    // UTF-8. Pure-ASCII objects carry no SpecificCharacterSet at all.
    if (!IsAscii(id) || !IsAscii(name) || (order && !IsAscii(order->procedureDescription)))
        put(DCM_SpecificCharacterSet, "ISO_IR 192");
    put(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    put(DCM_SOPInstanceUID, object.instanceUid);
    put(DCM_PatientName, name);
    put(DCM_PatientID, id);
    put(DCM_PatientBirthDate, person ? person->birthDate : QString());
    put(DCM_PatientSex, person ? person->sex : QString());
    // The order's own study UID, when it has one, puts the images into the study the archive
    // already holds. Otherwise the UID is derived from the ID and the day.
    put(DCM_StudyInstanceUID,
        order && !order->studyInstanceUid.isEmpty() ? order->studyInstanceUid : StudyUid(id, day));
    put(DCM_StudyDate, dayText);
    // The study time is the day's first image time, so every image of that day carries the same
    // study time.
    put(DCM_StudyTime, patient.StudyStart(acquired).toString(QStringLiteral("HHmmss")));
    put(DCM_ReferringPhysicianName, {});
    // One study per patient and day, so the day tells it from the patient's others.
    put(DCM_StudyID, dayText);
    put(DCM_AccessionNumber, order ? order->accessionNumber : QString());
    if (order) {
        put(DCM_StudyDescription, order->procedureDescription);
        // The order the images answer, so that the archive links them to it.
        DcmItem* request = nullptr;
        // This yields the sequence's first item and creates the sequence and the item when they
        // are absent, so `request` is set before it is used.
        data->findOrCreateSequenceItem(DCM_RequestAttributesSequence, request);
        request->putAndInsertString(DCM_AccessionNumber,
                                    order->accessionNumber.toUtf8().constData());
        request->putAndInsertString(DCM_RequestedProcedureID,
                                    order->requestedProcedureId.toUtf8().constData());
        request->putAndInsertString(DCM_ScheduledProcedureStepID,
                                    order->scheduledStepId.toUtf8().constData());
        request->putAndInsertString(DCM_RequestedProcedureDescription,
                                    order->procedureDescription.toUtf8().constData());
    }
    put(DCM_SeriesInstanceUID, SeriesUid(id, day));
    put(DCM_Modality, "OT");
    put(DCM_SeriesNumber, "1");
    // The body part is unknown, so whether it is paired is too.
    put(DCM_Laterality, {});
    put(DCM_Manufacturer, kManufacturer);
    put(DCM_SoftwareVersions, kSoftwareVersion);
    // The controller digitises video.
    put(DCM_ConversionType, "DV");
    put(DCM_SecondaryCaptureDeviceManufacturer, kManufacturer);
    put(DCM_SecondaryCaptureDeviceSoftwareVersions, kSoftwareVersion);
    // The number comes either from the file's own name or from its place in the folder listing, as
    // InstanceNumber decides.
    put(DCM_InstanceNumber, QString::number(patient.InstanceNumber(path)));
    put(DCM_PatientOrientation, {});
    put(DCM_ContentDate, dayText);
    put(DCM_ContentTime, acquired.toString(QStringLiteral("HHmmss")));
    // The source file name is kept in the object.
    put(DCM_DerivationDescription, info.fileName());
    // One 8-bit unsigned sample per pixel with 0 as black, which matches the grey bytes copied
    // into PixelData below.
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    put(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_Rows, Uint16(picture->height));
    data->putAndInsertUint16(DCM_Columns, Uint16(picture->width));
    data->putAndInsertUint16(DCM_BitsAllocated, 8);
    data->putAndInsertUint16(DCM_BitsStored, 8);
    data->putAndInsertUint16(DCM_HighBit, 7);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // The window the picture was last looked at with in the inspect window; the pixels
    // stay as stored.
    if (const WindowLevel window = inspect_sidecar::Read(path).windowLevel;
        window.Width() != WindowLevel::kFullWidth || window.Level() != WindowLevel::kMiddleLevel) {
        // Window tags are written only when the saved window differs from full width at the middle
        // level, so an untouched picture carries none.
        put(DCM_WindowCenter, QString::number(window.Level()));
        put(DCM_WindowWidth, QString::number(window.Width()));
    }
    // The PixelData length is the byte size of the picture's pixel buffer.
    data->putAndInsertUint8Array(DCM_PixelData,
                                 reinterpret_cast<const Uint8*>(picture->pixels.constData()),
                                 unsigned(picture->pixels.size()));
    // The request item is checked as well as the top-level dataset, and any problem in either
    // refuses the whole object.
    QStringList problems = ValueProblems(*data);
    if (DcmItem* request = nullptr;
        data->findAndGetSequenceItem(DCM_RequestAttributesSequence, request).good())
        problems << ValueProblems(*request);
    if (!problems.isEmpty()) {
        // All problems are reported in one message, joined by semicolons, after the file name.
        error = QStringLiteral("Refused %1: %2.").arg(info.fileName(), problems.join("; "));
        return std::nullopt;
    }
    return object;
}

} // namespace dicom
