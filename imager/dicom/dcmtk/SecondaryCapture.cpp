#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "imager/core/PatientStore.h"
#include "imager/dicom/DicomUids.h"
#include "imager/ui/GreyPicture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace dicom {

namespace {

bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

// The patient's name as DICOM wants it, the ID as family name ("Anna^"); an ID of the
// full 64 characters stays as it is, as the caret would take it past them.
QString PersonName(const QString& id) {
    const QString name = id + QLatin1Char('^');
    return name.size() > 64 ? id : name;
}

// "PatientID" as a person reads it: "Patient ID".
QString AttributeName(const DcmTagKey& tag) {
    static const QRegularExpression wordStart(
        QStringLiteral("(?<=[a-z])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])"));
    return QString::fromLatin1(DcmTag(tag).getTagName()).replace(wordStart, QStringLiteral(" "));
}

// Why values of `data` do not fit their VRs, each naming the attribute and the limit; empty
// when every value fits. DCMTK checks the form of a value but not its length.
QStringList ValueProblems(DcmDataset& data) {
    QStringList problems;
    for (unsigned long i = 0; i < data.card(); ++i) {
        DcmElement* element = data.getElement(i);
        const DcmVR vr(element->getVR());
        const QString attribute = AttributeName(element->getTag());
        const QString vrName = QString::fromLatin1(vr.getVRName());
        OFString value;
        if (vr.isaString() && element->getOFStringArray(value).good()) {
            const auto limit = qsizetype(vr.getMaxValueLength());
            for (const QString& part : QString::fromUtf8(value.c_str()).split(QLatin1Char('\\')))
                if (const qsizetype length = part.toUcs4().size(); length > limit)
                    problems << QStringLiteral("the %1 has %2 characters, but DICOM allows at most "
                                               "%3 characters (VR %4)")
                                    .arg(attribute)
                                    .arg(length)
                                    .arg(limit)
                                    .arg(vrName);
        }
        if (const OFCondition valid = element->checkValue(); valid.bad())
            problems << QStringLiteral("the %1 \"%2\" is no valid %3 (%4)")
                            .arg(attribute, QString::fromUtf8(value.c_str()), vrName,
                                 QString::fromLatin1(valid.text()));
    }
    return problems;
}

} // namespace

PatientImages::PatientImages(const QString& patientId, const QString& folder)
    : m_patientId(patientId), m_id(DicomPatientId(patientId)) {
    for (const QString& path : PatientStore::ImageFiles(folder)) {
        const QFileInfo info(path);
        m_names << info.fileName();
        const QDateTime modified = info.lastModified();
        QDateTime& first = m_firstOfDay[modified.date()];
        if (!first.isValid() || modified < first)
            first = modified;
    }
}

int PatientImages::InstanceNumber(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    if (const std::optional<int> number = PatientStore::ImageNumber(name, m_patientId))
        return *number;
    const qsizetype place = m_names.indexOf(name);
    return int(place >= 0 ? place + 1 : m_names.size() + 1);
}

QDateTime PatientImages::StudyStart(const QDateTime& acquired) const {
    const auto first = m_firstOfDay.constFind(acquired.date());
    return first != m_firstOfDay.constEnd() && *first < acquired ? *first : acquired;
}

QString DicomPatientId(const QString& patientId) {
    const QString prefix = QString::fromLatin1(PatientStore::kBackupPrefix);
    return patientId.startsWith(prefix) ? patientId.mid(prefix.size()) : patientId;
}

std::optional<ImageObject> MakeImageObject(const QString& path, const PatientImages& patient,
                                           QString& error) {
    const std::optional<bitmap::GreyPicture> picture = bitmap::ReadGreyPicture(path, error);
    if (!picture)
        return std::nullopt;
    const QFileInfo info(path);
    const QString& id = patient.Id();
    const QDateTime acquired = info.lastModified();
    const QDate day = acquired.date();
    const QString dayText = day.toString(QStringLiteral("yyyyMMdd"));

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
    put(DCM_PatientName, PersonName(id));
    put(DCM_PatientID, id);
    put(DCM_PatientBirthDate, {});
    put(DCM_PatientSex, {});
    put(DCM_StudyInstanceUID, StudyUid(id, day));
    put(DCM_StudyDate, dayText);
    put(DCM_StudyTime, patient.StudyStart(acquired).toString(QStringLiteral("HHmmss")));
    put(DCM_ReferringPhysicianName, {});
    // One study per patient and day, so the day tells it from the patient's others.
    put(DCM_StudyID, dayText);
    put(DCM_AccessionNumber, {});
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
    put(DCM_InstanceNumber, QString::number(patient.InstanceNumber(path)));
    put(DCM_PatientOrientation, {});
    put(DCM_ContentDate, dayText);
    put(DCM_ContentTime, acquired.toString(QStringLiteral("HHmmss")));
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
    if (const QStringList problems = ValueProblems(*data); !problems.isEmpty()) {
        error = QStringLiteral("Refused %1: %2.").arg(info.fileName(), problems.join("; "));
        return std::nullopt;
    }
    return object;
}

} // namespace dicom
