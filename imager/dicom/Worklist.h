#pragma once

#include "imager/dicom/PacsAddress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class SettingsStore;

namespace dicom {

// One scheduled procedure step of the Modality Worklist, its texts in Unicode. Dates are
// DICOM's YYYYMMDD, times HHMMSS (either may be empty), the name DICOM's "Family^Given".
struct WorklistEntry {
    QString scheduledDate;
    QString scheduledTime;
    QString patientId;
    QString patientName;
    QString birthDate;
    QString sex;
    QString accessionNumber;
    QString requestedProcedureId;
    QString scheduledStepId;
    QString procedureDescription;
    QString studyInstanceUid;

    // "Family, Given" for a person; the ID's text when the name is empty.
    QString NameForPeople() const;
    // "2026-12-14 09:30", or as much of it as the server gave.
    QString ScheduledForPeople() const;
};

// What a worklist query asks for: the steps of one modality, of one day or of any day, and
// for one station or any.
struct WorklistQuery {
    QString modality = QStringLiteral("IO");
    QDate date;
    QString stationAeTitle;
};

// The answers of a query, the answers left out with their reasons, and, when the query
// itself failed or was stopped, why.
struct WorklistOutcome {
    QList<WorklistEntry> entries;
    QStringList skipped;
    QString failure;
};

// The worklist server and what to ask it, kept beside the archive's settings. A field never
// set takes the archive's value, as the worklist is often served by the archive; our AE
// title and the timeout are always the archive's.
struct WorklistSource {
    static constexpr const char* kHost = "WorklistHost";
    static constexpr const char* kPort = "WorklistPort";
    static constexpr const char* kAeTitle = "WorklistAETitle";
    static constexpr const char* kModality = "WorklistModality";
    static constexpr const char* kStationAeTitle = "WorklistStationAETitle";
    static constexpr const char* kTodayOnly = "WorklistTodayOnly";

    PacsAddress address;
    QString modality = QStringLiteral("IO");
    QString stationAeTitle;
    bool todayOnly = true;

    // What is wrong with the settings, as a person reads it; empty when they can be used.
    QString Problem() const;
    WorklistQuery Query(const QDate& today) const;

    static WorklistSource Read(const SettingsStore& store);
    void Write(SettingsStore& store) const;
};

} // namespace dicom
