#pragma once

#include "imager/dicom/Worklist.h"

#include <QDate>
#include <QString>
#include <optional>

class PatientStore;

namespace dicom {

// The patient of the worklist's `entry` made ready in `store`: the patient's folder made
// when there is none, and the order kept as that of `day`. The patient ID on success; none
// when the ID breaks the program's ID rules or a write failed, with `error` saying why
// (empty when the store has told the user already).
std::optional<QString> AdmitWorklistPatient(PatientStore& store, const WorklistEntry& entry,
                                            const QDate& day, QString* error);

} // namespace dicom
