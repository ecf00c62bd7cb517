#pragma once

#include "imager/dicom/Worklist.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>

namespace dicom {

// What the worklist said about a patient, kept in the patient's folder: the order chosen
// on each day, so that the images of that day go to the archive with the person's name and
// the order's study. The file's name has no picture's ending, so nothing takes it for an
// image.
class WorklistRecord {
public:
    static constexpr const char* kFileName = "worklist-orders.txt";

    // The orders kept in `folder`; none when there is no record or it cannot be read
    // (a damaged line is passed over).
    static WorklistRecord Read(const QString& folder);
    // Keeps `entry` as the order of `day` in `folder`, replacing that day's; the file is
    // replaced whole or not at all. False, with `error` set, when it could not be written.
    [[nodiscard]] static bool Keep(const QString& folder, const QDate& day,
                                   const WorklistEntry& entry, QString* error);

    // The order chosen on `day` for the patient `patientId`, if any.
    std::optional<WorklistEntry> OrderOf(const QDate& day, const QString& patientId) const;
    // The latest order of the patient `patientId` (for the person's name, birth date and
    // sex on any day), if any.
    std::optional<WorklistEntry> Latest(const QString& patientId) const;

private:
    QMap<QDate, WorklistEntry> m_orders;
};

} // namespace dicom
