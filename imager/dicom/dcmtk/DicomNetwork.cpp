#include "imager/dicom/dcmtk/DicomNetwork.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/assoc.h"
#include "dcmtk/dcmnet/dcmtrans.h"
#include "dcmtk/dcmnet/dimse.h"
#include "dcmtk/dcmnet/diutil.h"
#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include <QFileInfo>
#include <optional>

namespace dicom {

namespace {

// DCMTK's text of a condition, its lines joined into one.
QString Text(const OFCondition& condition) {
    return QString::fromLocal8Bit(condition.text()).replace('\n', QStringLiteral("; "));
}

// The archive's reason for a rejection, as a person reads it.
QString RejectReason(const T_ASC_RejectParameters& reject, const PacsAddress& address) {
    switch (reject.reason) {
    case ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED:
        return QStringLiteral("it does not know the AE title '%1'").arg(address.archiveAeTitle);
    case ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED:
        return QStringLiteral("it does not know our AE title '%1'").arg(address.ourAeTitle);
    case ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED:
        return QStringLiteral("it does not support the DICOM application context");
    case ASC_REASON_SP_ACSE_PROTOCOLVERSIONNOTSUPPORTED:
        return QStringLiteral("it does not support our protocol version");
    case ASC_REASON_SP_PRES_TEMPORARYCONGESTION:
        return QStringLiteral("it is busy; try again later");
    case ASC_REASON_SP_PRES_LOCALLIMITEXCEEDED:
        return QStringLiteral("it has too many associations open; try again later");
    default:
        return QStringLiteral("it gave no reason");
    }
}

// One association with the archive, aborted if it still stands when this goes.
class Association {
public:
    Association() = default;
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;
    ~Association() {
        if (m_open)
            ASC_abortAssociation(m_association);
        if (m_association)
            ASC_destroyAssociation(&m_association);
        else if (m_parameters)
            ASC_destroyAssociationParameters(&m_parameters);
        if (m_network)
            ASC_dropNetwork(&m_network);
    }

    // Asks for an association that carries `sopClass`; an empty text when it stands, else
    // why not.
    QString Open(const PacsAddress& address, const char* sopClass) {
        if (const QString problem = address.Problem(); !problem.isEmpty())
            return problem;
        // Connecting and every read and write on the socket end within the timeout, even
        // when the archive stops reading.
        dcmConnectionTimeout.set(address.timeoutSeconds);
        dcmSocketSendTimeout.set(address.timeoutSeconds);
        dcmSocketReceiveTimeout.set(address.timeoutSeconds);
        OFCondition status =
            ASC_initializeNetwork(NET_REQUESTOR, 0, address.timeoutSeconds, &m_network);
        if (status.good())
            status = ASC_createAssociationParameters(&m_parameters, ASC_DEFAULTMAXPDU);
        if (status.bad())
            return QStringLiteral("Cannot start the network: %1.").arg(Text(status));
        const QByteArray peer =
            QStringLiteral("%1:%2").arg(address.host.trimmed()).arg(address.port).toLocal8Bit();
        const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax,
                                  UID_LittleEndianImplicitTransferSyntax};
        ASC_setAPTitles(m_parameters, address.ourAeTitle.toLatin1().constData(),
                        address.archiveAeTitle.toLatin1().constData(), nullptr);
        ASC_setPresentationAddresses(m_parameters, OFStandard::getHostName().c_str(),
                                     peer.constData());
        ASC_addPresentationContext(m_parameters, 1, sopClass, syntaxes, 2);
        status = ASC_requestAssociation(m_network, m_parameters, &m_association);
        if (status == DUL_ASSOCIATIONREJECTED) {
            T_ASC_RejectParameters reject;
            ASC_getRejectParameters(m_parameters, &reject);
            return QStringLiteral("The archive %1 refused the association: %2.")
                .arg(address.Describe(), RejectReason(reject, address));
        }
        if (status.bad())
            return QStringLiteral("Cannot reach the archive %1: %2.")
                .arg(address.Describe(), Text(status));
        m_open = true;
        m_context = ASC_findAcceptedPresentationContextID(m_association, sopClass);
        if (m_context == 0)
            return QStringLiteral("The archive %1 does not accept %2.")
                .arg(address.Describe(), QString::fromLatin1(dcmFindNameOfUID(sopClass, sopClass)));
        return {};
    }

    T_ASC_Association* Get() const { return m_association; }
    T_ASC_PresentationContextID Context() const { return m_context; }
    Uint16 NextMessageId() { return m_association->nextMsgID++; }

    // Ends the association in order; after a failure it is aborted instead.
    void Release() {
        if (m_open && ASC_releaseAssociation(m_association).good())
            m_open = false;
    }
    // Closes the connection at once: an abort would wait for a stalled archive to close it.
    void Drop() {
        if (m_open)
            ASC_dropAssociation(m_association);
        m_open = false;
    }

private:
    T_ASC_Network* m_network = nullptr;
    T_ASC_Parameters* m_parameters = nullptr;
    T_ASC_Association* m_association = nullptr;
    T_ASC_PresentationContextID m_context = 0;
    bool m_open = false;
};

// Whether the archive's next message came within the timeout. Waits a second at a time,
// asking `stopRequested` in between, so that a stop ends a wait on a stalled archive
// within a second.
bool AwaitAnswer(T_ASC_Association* association, int timeoutSeconds,
                 const std::function<bool()>& stopRequested) {
    for (int second = 0; second < timeoutSeconds; ++second) {
        if (ASC_dataWaiting(association, 1))
            return true;
        if (stopRequested && stopRequested())
            return false;
    }
    return false;
}

// C-STORE of `object`: the archive's status, or none with `status` saying why there is none
// (no answer after a stop too).
std::optional<Uint16> Store(Association& association, const ImageObject& object,
                            const PacsAddress& address, const SendHooks& hooks,
                            OFCondition& status) {
    T_DIMSE_Message message{};
    message.CommandField = DIMSE_C_STORE_RQ;
    T_DIMSE_C_StoreRQ& request = message.msg.CStoreRQ;
    request.MessageID = association.NextMessageId();
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_SecondaryCaptureImageStorage,
                        sizeof(request.AffectedSOPClassUID));
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, object.instanceUid.toLatin1().constData(),
                        sizeof(request.AffectedSOPInstanceUID));
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    status = DIMSE_sendMessageUsingMemoryData(association.Get(), association.Context(), &message,
                                              nullptr, object.file->getDataset(), nullptr, nullptr);
    if (status.bad())
        return std::nullopt;
    if (!AwaitAnswer(association.Get(), address.timeoutSeconds, hooks.stopRequested)) {
        status = DIMSE_NODATAAVAILABLE;
        return std::nullopt;
    }
    T_DIMSE_Message answer{};
    T_ASC_PresentationContextID context = 0;
    DcmDataset* detail = nullptr;
    status = DIMSE_receiveCommand(association.Get(), DIMSE_NONBLOCKING, address.timeoutSeconds,
                                  &context, &answer, &detail);
    delete detail;
    if (status.good() && answer.CommandField != DIMSE_C_STORE_RSP)
        status = DIMSE_BADCOMMANDTYPE;
    if (status.bad())
        return std::nullopt;
    return answer.msg.CStoreRSP.DimseStatus;
}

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
    delete detail;
    if (status.bad())
        return {false, QStringLiteral("The archive %1 did not answer the echo: %2.")
                           .arg(address.Describe(), Text(status))};
    association.Release();
    return {true, QStringLiteral("The archive %1 answered.").arg(address.Describe())};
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
    auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
    // Only what the archive confirmed counts as sent: the image in flight at a stop is not.
    auto stoppedAt = [&](int i) {
        association.Drop();
        outcome.failure = QStringLiteral("Sending was stopped; %1 of %2 images were not sent.")
                              .arg(files.size() - i)
                              .arg(files.size());
        return outcome;
    };
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        if (stopRequested())
            return stoppedAt(i);
        if (hooks.starting)
            hooks.starting(i, int(files.size()), name);
        ImageResult result{name, false, QString()};
        const std::optional<ImageObject> object =
            MakeImageObject(files[i], patient, result.message);
        if (!object) {
            outcome.images << result;
            continue;
        }
        OFCondition status;
        const std::optional<Uint16> answer = Store(association, *object, address, hooks, status);
        if (!answer && stopRequested())
            return stoppedAt(i);
        if (!answer) {
            const QString why =
                status == DIMSE_NODATAAVAILABLE
                    ? QStringLiteral("no answer within %1 s").arg(address.timeoutSeconds)
                    : Text(status);
            outcome.failure =
                QStringLiteral("Sending %1 to the archive %2 failed (%3); %4 of %5 images were "
                               "not sent.")
                    .arg(name, address.Describe(), why)
                    .arg(files.size() - i)
                    .arg(files.size());
            return outcome;
        }
        result.done = IsStored(*answer);
        if (!result.done)
            result.message = QStringLiteral("The archive refused %1: %2 (status 0x%3).")
                                 .arg(name, QString::fromLatin1(DU_cstoreStatusString(*answer)))
                                 .arg(*answer, 4, 16, QChar('0'));
        outcome.images << result;
    }
    association.Release();
    return outcome;
}

} // namespace dicom
