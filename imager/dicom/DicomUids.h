#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dicom {

// "2.25." and the decimal value of the name-based (SHA-1, version 5) UUID of `name` in
// the program's own namespace: the same name always gives the same UID, so an image
// exported or sent twice is one instance to the archive.
QString NameBasedUid(const QByteArray& name);

// One study, holding one series, per patient and day of acquisition; one instance per
// patient, file name and pixels.
QString StudyUid(const QString& patientId, QDate day);
QString SeriesUid(const QString& patientId, QDate day);
QString InstanceUid(const QString& patientId, const QString& fileName, const QByteArray& pixels);

} // namespace dicom
