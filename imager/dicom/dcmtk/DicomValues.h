#pragma once

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcitem.h"

#include <QString>
#include <QStringList>

namespace dicom {

// "PatientID" as a person reads it: "Patient ID".
QString AttributeName(const DcmTagKey& tag);

// Why the values of `data` (its own elements, not those of its sequences) do not fit their
// VRs, each naming the attribute and the limit; empty when every value fits.
QStringList ValueProblems(DcmItem& data);

} // namespace dicom
