/*
 * Talks to the archive over DCMTK: a C-ECHO to test it, and C-STOREs of a patient's images.
 * SendImages opens one association for Secondary Capture storage and builds each image with
 * MakeImageObject. It passes each image to Store, which sends the request and waits for the answer
 * in stoppable steps. An image the archive refuses is recorded and sending goes on. A missing
 * answer, a network failure or a stop ends the whole send and says how many images were not sent.
 * The association is released in order only when the loop finishes.
 */
#include "imager/dicom/dcmtk/DicomNetwork.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/dimse.h"
#include "dcmtk/dcmnet/diutil.h"
#include "imager/dicom/dcmtk/DicomAssociation.h"
#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include <QFileInfo>
#include <optional>

namespace dicom {

namespace {

// C-STORE of `object`: the archive's status, or none with `status` saying why there is none
// (no answer after a stop too).
std::optional<Uint16> Store(Association& association, const ImageObject& object,
                            const PacsAddress& address, const SendHooks& hooks,
                            OFCondition& status) {
    // The command is built by hand, with the SOP class fixed to Secondary Capture, the class the
    // association was opened for.
    T_DIMSE_Message message{};
    message.CommandField = DIMSE_C_STORE_RQ;
    T_DIMSE_C_StoreRQ& request = message.msg.CStoreRQ;
    request.MessageID = association.NextMessageId();
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_SecondaryCaptureImageStorage,
                        sizeof(request.AffectedSOPClassUID));
    // strlcpy cuts the UID to the field's size instead of writing past it.
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, object.instanceUid.toLatin1().constData(),
                        sizeof(request.AffectedSOPInstanceUID));
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    status = DIMSE_sendMessageUsingMemoryData(association.Get(), association.Context(), &message,
                                              nullptr, object.file->getDataset(), nullptr, nullptr);
    if (status.bad())
        return std::nullopt;
    // Waiting before Receive lets a stop end the wait within a second; DIMSE_NODATAAVAILABLE
    // stands for both a timeout and a stop, and the caller tells them apart by asking
    // stopRequested again.
    if (!AwaitAnswer(association.Get(), address.timeoutSeconds, hooks.stopRequested)) {
        status = DIMSE_NODATAAVAILABLE;
        return std::nullopt;
    }
    T_DIMSE_Message answer;
    status = association.Receive(DIMSE_C_STORE_RSP, address.timeoutSeconds, answer);
    if (status.bad())
        return std::nullopt;
    return answer.msg.CStoreRSP.DimseStatus;
}

// Warnings are 0xB000 to 0xBFFF; the mask keeps the top four bits, so 0xB007 counts as stored
// while 0xA700 does not.
bool IsStored(Uint16 status) {
    // Success, or one of the warnings under which the archive keeps the image.
    return status == STATUS_Success || (status & 0xf000) == 0xb000;
}

} // namespace

EchoResult EchoArchive(const PacsAddress& address) {
    Association association;
    if (QString failure = association.Open(address, UID_VerificationSOPClass); !failure.isEmpty())
        return {false, failure};
    DIC_US answer = 0;
    DcmDataset* detail = nullptr;
    const OFCondition status =
        DIMSE_echoUser(association.Get(), association.NextMessageId(), DIMSE_NONBLOCKING,
                       address.timeoutSeconds, &answer, &detail);
    // The status detail DCMTK may hand back is not used.
    delete detail;
    // The association still stands and is left to the destructor, which aborts it.
    if (status.bad())
        return {false, QStringLiteral("The %1 %2 did not answer the echo: %3.")
                           .arg(address.role, address.Describe(), ConditionText(status))};
    association.Release();
    return {true, QStringLiteral("The %1 %2 answered.").arg(address.role, address.Describe())};
}

Outcome SendImages(const PacsAddress& address, const QStringList& files, const QString& patientId,
                   const SendHooks& hooks) {
    Outcome outcome;
    if (files.isEmpty()) {
        outcome.failure = QStringLiteral("There are no images to send.");
        return outcome;
    }
    Association association;
    outcome.failure = association.Open(address, UID_SecondaryCaptureImageStorage);
    if (!outcome.failure.isEmpty())
        return outcome;
    const PatientImages patient(patientId, QFileInfo(files.first()).absolutePath());
    // True only when a hook is set and says to stop; a missing hook never stops.
    auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
    // Only what the archive confirmed counts as sent: the image in flight at a stop is not.
    auto stoppedAt = [&](int i) {
        // Dropped rather than released, so a stalled peer cannot hold up the stop.
        association.Drop();
        // With i counted from 0, the images from i on are reported as not sent: a stop at i = 3 of
        // 10 gives "7 of 10".
        outcome.failure = QStringLiteral("Sending was stopped; %1 of %2 images were not sent.")
                              .arg(files.size() - i)
                              .arg(files.size());
        return outcome;
    };
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        // Asked before each image, so a stop between images ends the send before the next one is
        // built.
        if (stopRequested())
            return stoppedAt(i);
        // The hook gets the zero-based index, the count and the file name before the image is
        // built.
        if (hooks.starting)
            hooks.starting(i, int(files.size()), name);
        ImageResult result{name, false, QString()};
        const std::optional<ImageObject> object =
            MakeImageObject(files[i], patient, result.message);
        // An image that cannot be built keeps MakeImageObject's message as its result, and the
        // same association goes on to the next file.
        if (!object) {
            outcome.images << result;
            continue;
        }
        OFCondition status;
        const std::optional<Uint16> answer = Store(association, *object, address, hooks, status);
        // A missing answer after a stop counts as a stop, not as a failure.
        if (!answer && stopRequested())
            return stoppedAt(i);
        if (!answer) {
            const QString why =
                status == DIMSE_NODATAAVAILABLE
                    ? QStringLiteral("no answer within %1 s").arg(address.timeoutSeconds)
                    : ConditionText(status);
            // The image in flight counts as not sent: a failure at i = 0 of 5 gives "5 of 5".
            outcome.failure =
                QStringLiteral("Sending %1 to the archive %2 failed (%3); %4 of %5 images were "
                               "not sent.")
                    .arg(name, address.Describe(), why)
                    .arg(files.size() - i)
                    .arg(files.size());
            return outcome;
        }
        result.done = IsStored(*answer);
        // A refusal is recorded with DCMTK's text and the status as four hex digits, such as
        // 0xa700, and the next image is still sent.
        if (!result.done)
            result.message = QStringLiteral("The archive refused %1: %2 (status 0x%3).")
                                 .arg(name, QString::fromLatin1(DU_cstoreStatusString(*answer)))
                                 .arg(*answer, 4, 16, QChar('0'));
        outcome.images << result;
    }
    // Reached only when the loop has finished; a failed Store returns earlier without this,
    // leaving the destructor to abort.
    association.Release();
    return outcome;
}

} // namespace dicom
