/*
 * Queries a modality worklist server by C-FIND and turns its answers into entries. QueryWorklist
 * opens an association for the worklist model and sends the identifier that Identifier builds. It
 * then reads pending answers one by one until a final status. Each data set goes through Entry,
 * which converts it to UTF-8, checks its values and either fills an entry or gives the reason it
 * is left out. A failure, timeout or stop drops the association and sets a failure text; otherwise
 * the entries are sorted by scheduled date and time.
 */
#include "imager/dicom/dcmtk/DicomWorklist.h"

#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/dimse.h"
#include "imager/dicom/dcmtk/DicomAssociation.h"
#include "imager/dicom/dcmtk/DicomValues.h"

#include <algorithm>
#include <memory>

namespace dicom {

namespace {

// The return keys, with the step's matching keys in its sequence.
std::unique_ptr<DcmDataset> Identifier(const WorklistQuery& query) {
    // Empty elements are return keys, which the server fills in each answer.
    auto data = std::make_unique<DcmDataset>();
    for (const DcmTagKey& tag :
         {DCM_SpecificCharacterSet, DCM_AccessionNumber, DCM_PatientName, DCM_PatientID,
          DCM_PatientBirthDate, DCM_PatientSex, DCM_StudyInstanceUID, DCM_RequestedProcedureID,
          DCM_RequestedProcedureDescription})
        data->insertEmptyElement(tag);
    DcmItem* step = nullptr;
    data->findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    // These three are matching keys; as in DICOM, an empty value matches any, so an invalid date
    // sends an empty date and puts no limit on the day.
    step->putAndInsertString(DCM_Modality, query.modality.toLatin1().constData());
    step->putAndInsertString(DCM_ScheduledStationAETitle,
                             query.stationAeTitle.toLatin1().constData());
    step->putAndInsertString(
        DCM_ScheduledProcedureStepStartDate,
        query.date.isValid() ? query.date.toString("yyyyMMdd").toLatin1().constData() : "");
    for (const DcmTagKey& tag : {DCM_ScheduledProcedureStepStartTime, DCM_ScheduledProcedureStepID,
                                 DCM_ScheduledProcedureStepDescription})
        step->insertEmptyElement(tag);
    return data;
}

QString Value(DcmItem& item, const DcmTagKey& tag) {
    OFString value;
    // A missing tag leaves the value empty, and several values stay joined by backslashes.
    item.findAndGetOFStringArray(tag, value);
    return QString::fromUtf8(value.c_str()).trimmed();
}

// The entry of one answer, or none with `reason` saying why it is left out.
std::optional<WorklistEntry> Entry(DcmDataset& answer, QString& reason) {
    // Converted first so that every value read below is UTF-8, as Value expects.
    if (OFCondition converted = answer.convertToUTF8(); converted.bad()) {
        reason = QStringLiteral("its character set '%1' cannot be read (%2)")
                     .arg(Value(answer, DCM_SpecificCharacterSet), ConditionText(converted));
        return std::nullopt;
    }
    DcmItem* step = nullptr;
    // Without the sequence, step stays null and the step's fields stay empty.
    answer.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    QStringList problems = ValueProblems(answer);
    if (step)
        problems << ValueProblems(*step);
    WorklistEntry entry;
    entry.patientId = Value(answer, DCM_PatientID);
    entry.patientName = Value(answer, DCM_PatientName);
    // An answer with any bad value is left out whole, with all of its problems joined into one
    // reason.
    if (!problems.isEmpty()) {
        reason = problems.join(QStringLiteral("; "));
        return std::nullopt;
    }
    if (entry.patientId.isEmpty()) {
        reason = QStringLiteral("it has no Patient ID");
        return std::nullopt;
    }
    entry.birthDate = Value(answer, DCM_PatientBirthDate);
    entry.sex = Value(answer, DCM_PatientSex);
    entry.accessionNumber = Value(answer, DCM_AccessionNumber);
    entry.requestedProcedureId = Value(answer, DCM_RequestedProcedureID);
    entry.procedureDescription = Value(answer, DCM_RequestedProcedureDescription);
    entry.studyInstanceUid = Value(answer, DCM_StudyInstanceUID);
    if (step) {
        entry.scheduledDate = Value(*step, DCM_ScheduledProcedureStepStartDate);
        entry.scheduledTime = Value(*step, DCM_ScheduledProcedureStepStartTime);
        entry.scheduledStepId = Value(*step, DCM_ScheduledProcedureStepID);
        // The requested procedure's description comes first; the step's is used only when that one
        // is empty.
        if (entry.procedureDescription.isEmpty())
            entry.procedureDescription = Value(*step, DCM_ScheduledProcedureStepDescription);
    }
    return entry;
}

bool IsPending(Uint16 status) {
    // Either pending status means a match follows; any other status is the last answer.
    return status == STATUS_FIND_Pending_MatchesAreContinuing ||
           status == STATUS_FIND_Pending_WarningUnsupportedOptionalKeys;
}

} // namespace

WorklistOutcome QueryWorklist(const PacsAddress& address, const WorklistQuery& query,
                              const std::function<bool()>& stopRequested) {
    WorklistOutcome outcome;
    Association association;
    outcome.failure = association.Open(address, UID_FINDModalityWorklistInformationModel);
    if (!outcome.failure.isEmpty())
        return outcome;

    T_DIMSE_Message message{};
    message.CommandField = DIMSE_C_FIND_RQ;
    T_DIMSE_C_FindRQ& request = message.msg.CFindRQ;
    request.MessageID = association.NextMessageId();
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_FINDModalityWorklistInformationModel,
                        sizeof(request.AffectedSOPClassUID));
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    const std::unique_ptr<DcmDataset> identifier = Identifier(query);
    OFCondition status =
        DIMSE_sendMessageUsingMemoryData(association.Get(), association.Context(), &message,
                                         nullptr, identifier.get(), nullptr, nullptr);
    const QString server = address.role + QLatin1Char(' ') + address.Describe();
    // Drops the association and sets the failure; entries already collected stay in the outcome
    // that is returned.
    auto failed = [&](const QString& why) {
        association.Drop();
        outcome.failure = QStringLiteral("The query of the %1 failed: %2.").arg(server, why);
        return outcome;
    };
    if (status.bad())
        return failed(ConditionText(status));
    // Answers are counted from 1, including those with no data set, so the numbers in the skipped
    // messages follow the server's order.
    for (int answer = 1;; ++answer) {
        if (!AwaitAnswer(association.Get(), address.timeoutSeconds, stopRequested)) {
            // A false from AwaitAnswer counts as a stop only if stopRequested says so now;
            // otherwise the timeout ran out.
            if (stopRequested && stopRequested()) {
                association.Drop();
                outcome.failure = QStringLiteral("The query was stopped.");
                return outcome;
            }
            return failed(QStringLiteral("no answer within %1 s").arg(address.timeoutSeconds));
        }
        T_DIMSE_Message response;
        status = association.Receive(DIMSE_C_FIND_RSP, address.timeoutSeconds, response);
        if (status.bad())
            return failed(ConditionText(status));
        const T_DIMSE_C_FindRSP& found = response.msg.CFindRSP;
        // Success ends the loop; any other final status fails the query, so 0xa700 gives "it
        // answered with status 0xa700".
        if (!IsPending(found.DimseStatus)) {
            if (found.DimseStatus != STATUS_Success)
                return failed(QStringLiteral("it answered with status 0x%1")
                                  .arg(found.DimseStatus, 4, 16, QChar('0')));
            break;
        }
        // A pending answer with no data set is passed over.
        if (found.DataSetType == DIMSE_DATASET_NULL)
            continue;
        DcmDataset* received = nullptr;
        T_ASC_PresentationContextID context = 0;
        status = DIMSE_receiveDataSetInMemory(association.Get(), DIMSE_NONBLOCKING,
                                              address.timeoutSeconds, &context, &received, nullptr,
                                              nullptr);
        // Owned at once so that the data set is freed on every path, the failure just below
        // included.
        const std::unique_ptr<DcmDataset> data(received);
        if (status.bad())
            return failed(ConditionText(status));
        QString reason;
        if (std::optional<WorklistEntry> entry = Entry(*data, reason))
            outcome.entries << *entry;
        else
            outcome.skipped
                << QStringLiteral("Answer %1 was left out: %2.").arg(answer).arg(reason);
    }
    association.Release();
    // Date and time are joined as text; for DICOM's digit-only forms of equal length, text order
    // is time order, and entries with no date come first. The sort is stable, so equal entries
    // keep the server's order.
    std::stable_sort(outcome.entries.begin(), outcome.entries.end(),
                     [](const WorklistEntry& a, const WorklistEntry& b) {
                         return a.scheduledDate + a.scheduledTime <
                                b.scheduledDate + b.scheduledTime;
                     });
    return outcome;
}

} // namespace dicom
