#pragma once

#include <QString>
#include <QStringList>

namespace dicom {

// The image files of a folder as the thumbnail strip shows them, in its order.
QStringList PatientImageFiles(const QString& folder);

} // namespace dicom
