/*
 * Readies a worklist patient in three steps, each of which stops the admission when it fails. The
 * ID is checked before anything is written, the folder is made only when missing, and the order is
 * then recorded in that folder.
 */
#include "imager/dicom/WorklistAdmission.h"

#include "imager/core/PatientStore.h"
#include "imager/dicom/WorklistRecord.h"

#include <QFileInfo>

namespace dicom {

std::optional<QString> AdmitWorklistPatient(PatientStore& store, const WorklistEntry& entry,
                                            const QDate& day, QString* error) {
    const QString& id = entry.patientId;
    if (const QString problem = PatientStore::IdProblem(id); !problem.isEmpty()) {
        *error = QStringLiteral("The worklist's patient %1 (ID \"%2\") cannot be taken: %3.\n\n"
                                "No patient folder was made.")
                     .arg(entry.NameForPeople(), id, problem);
        return std::nullopt;
    }
    const QString folder = store.PatientFolder(id);
    // An existing folder is reused as it is; CreatePatient is called only when none is there.
    if (!QFileInfo(folder).isDir() && !store.CreatePatient(id)) {
        error->clear();
        return std::nullopt;
    }
    QString why;
    if (!WorklistRecord::Keep(folder, day, entry, &why)) {
        *error = QStringLiteral("What the worklist says about %1 could not be kept, so the images "
                                "would reach the archive without it: %2")
                     .arg(entry.NameForPeople(), why);
        return std::nullopt;
    }
    return id;
}

} // namespace dicom
