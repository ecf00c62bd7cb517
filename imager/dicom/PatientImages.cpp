/*
 * Lists the full paths of a folder's image files, hidden and system ones included, sorted by name
 * ignoring case and kept only when PatientStore::IsImageFile accepts them.
 */
#include "imager/dicom/PatientImages.h"

#include "imager/core/PatientStore.h"

#include <QDir>
#include <QFileInfo>

namespace dicom {

QStringList PatientImageFiles(const QString& folder) {
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        if (PatientStore::IsImageFile(entry.fileName()))
            files << entry.filePath();
    return files;
}

} // namespace dicom
