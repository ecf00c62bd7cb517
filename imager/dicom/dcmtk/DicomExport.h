#pragma once

#include "imager/dicom/DicomOutcome.h"

#include <QString>
#include <QStringList>

namespace dicom {

// Writes the Secondary Capture objects of `files` (images of patient `patientId`) as
// DICOM files under `outFolder`/DICOM, named for CD file systems, and with `dicomDir` a
// DICOMDIR at `outFolder` listing them (added to one that is there already). The source
// files are only read; a folder inside one of theirs is refused.
Outcome ExportImages(const QStringList& files, const QString& patientId, const QString& outFolder,
                     bool dicomDir);

} // namespace dicom
