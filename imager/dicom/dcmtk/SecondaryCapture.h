#pragma once

#include "imager/dicom/WorklistRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DcmFileFormat;

namespace dicom {

// This program as the objects name it.
inline constexpr const char* kManufacturer = "Orvan-Rivuze";
inline constexpr const char* kSoftwareVersion = "4.0";

// The patient ID as the archive sees it: a backup patient's ID without "Backup\".
QString DicomPatientId(const QString& patientId);

// What an object takes from the patient's folder besides its own file: read once for a
// whole export or send.
class PatientImages {
public:
    // The patient `patientId` (as the program names it) with the image files of `folder`.
    PatientImages(const QString& patientId, const QString& folder);

    // The ID as the archive sees it (DicomPatientId).
    const QString& Id() const { return m_id; }
    // The image's own counter when its name follows the patient's image names; else its
    // place (from 1) in the strip's order, or after the strip's last for a file it lacks.
    int InstanceNumber(const QString& path) const;
    // When the study of an image acquired at `acquired` began: the first image of that
    // day, local time.
    QDateTime StudyStart(const QDateTime& acquired) const;
    // The worklist's order chosen for the patient on `day`, if any.
    std::optional<WorklistEntry> Order(const QDate& day) const {
        return m_record.OrderOf(day, m_id);
    }
    // What the worklist last said about the person, if any.
    std::optional<WorklistEntry> Person() const { return m_record.Latest(m_id); }

private:
    QString m_patientId;
    QString m_id;
    QStringList m_names;
    QMap<QDate, QDateTime> m_firstOfDay;
    WorklistRecord m_record;
};

// One image file as a Secondary Capture Image Storage object.
struct ImageObject {
    QString sourcePath;
    QString instanceUid;
    std::shared_ptr<DcmFileFormat> file;
};

// The object of the image file `path` of `patient`, its study that of the patient and
// the file's day of modification, or the study of the worklist's order of that day, with
// what the worklist said about the person; none, with `error` set, when the file cannot be read as
// a picture or a value does not fit its VR. The file itself is only read.
std::optional<ImageObject> MakeImageObject(const QString& path, const PatientImages& patient,
                                           QString& error);

} // namespace dicom
