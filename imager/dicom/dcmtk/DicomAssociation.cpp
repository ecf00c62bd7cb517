/*
 * Opens and holds one DICOM association with a peer through DCMTK, then reads its commands and
 * ends it. Open sets DCMTK's timeouts, makes the network and parameters, asks for one presentation
 * context and turns a rejection or failure into a sentence. The destructor frees what Open made
 * and aborts the association if it still stands. Release and Drop clear the open flag, so the
 * destructor does not end the association a second time. AwaitAnswer lets callers wait on the peer
 * in one-second steps that a stop can cut short.
 */
#include "imager/dicom/dcmtk/DicomAssociation.h"

#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/dcmtrans.h"
#include "dcmtk/dcmnet/dimse.h"

namespace dicom {

namespace {

// The peer's reason for a rejection, as a person reads it.
QString RejectReason(const T_ASC_RejectParameters& reject, const PacsAddress& address) {
    // Only six reasons get their own text; every other reason ends as "it gave no reason".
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

} // namespace

// DCMTK's text of a condition, its lines joined into one.
QString ConditionText(const OFCondition& condition) {
    // DCMTK's text may span several lines; joining them with "; " keeps it inside one sentence
    // such as "Cannot start the network: ...".
    return QString::fromLocal8Bit(condition.text()).replace('\n', QStringLiteral("; "));
}

Association::~Association() {
    // Aborts only while the association stands; Release and Drop clear m_open first.
    if (m_open)
        ASC_abortAssociation(m_association);
    // The else keeps the parameters from being freed twice: once an association was made,
    // destroying it takes its parameters too, so they are freed alone only when the request made
    // none.
    if (m_association)
        ASC_destroyAssociation(&m_association);
    else if (m_parameters)
        ASC_destroyAssociationParameters(&m_parameters);
    if (m_network)
        ASC_dropNetwork(&m_network);
}

QString Association::Open(const PacsAddress& address, const char* sopClass) {
    // An address that fails its own check is refused before any network is made, with the check's
    // text as the answer.
    if (const QString problem = address.Problem(); !problem.isEmpty())
        return problem;
    // Connecting and every read and write on the socket end within the timeout, even
    // when the peer stops reading.
    dcmConnectionTimeout.set(address.timeoutSeconds);
    dcmSocketSendTimeout.set(address.timeoutSeconds);
    dcmSocketReceiveTimeout.set(address.timeoutSeconds);
    OFCondition status =
        ASC_initializeNetwork(NET_REQUESTOR, 0, address.timeoutSeconds, &m_network);
    if (status.good())
        status = ASC_createAssociationParameters(&m_parameters, ASC_DEFAULTMAXPDU);
    // One check covers both steps: when the network could not be made, the parameters were never
    // asked for.
    if (status.bad())
        return QStringLiteral("Cannot start the network: %1.").arg(ConditionText(status));
    // DCMTK wants the peer as "host:port"; spaces around the host are trimmed, so " pacs " and
    // port 104 give "pacs:104".
    const QByteArray peer =
        QStringLiteral("%1:%2").arg(address.host.trimmed()).arg(address.port).toLocal8Bit();
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax,
                              UID_LittleEndianImplicitTransferSyntax};
    ASC_setAPTitles(m_parameters, address.ourAeTitle.toLatin1().constData(),
                    address.archiveAeTitle.toLatin1().constData(), nullptr);
    ASC_setPresentationAddresses(m_parameters, OFStandard::getHostName().c_str(), peer.constData());
    // Only one context, ID 1, is asked for, offering explicit and then implicit little endian; the
    // peer picks which.
    ASC_addPresentationContext(m_parameters, 1, sopClass, syntaxes, 2);
    status = ASC_requestAssociation(m_network, m_parameters, &m_association);
    // A rejection is told apart from other failures so that the peer's own reason can be named.
    if (status == DUL_ASSOCIATIONREJECTED) {
        T_ASC_RejectParameters reject;
        ASC_getRejectParameters(m_parameters, &reject);
        return QStringLiteral("The %1 %2 refused the association: %3.")
            .arg(address.role, address.Describe(), RejectReason(reject, address));
    }
    if (status.bad())
        return QStringLiteral("Cannot reach the %1 %2: %3.")
            .arg(address.role, address.Describe(), ConditionText(status));
    // Set as soon as the association stands, before the context check, so that a refused SOP class
    // still leaves the destructor to abort it.
    m_open = true;
    m_context = ASC_findAcceptedPresentationContextID(m_association, sopClass);
    // Zero means the peer took the association but not this context; dcmFindNameOfUID gives the
    // class's name, or the UID itself when it has none.
    if (m_context == 0)
        return QStringLiteral("The %1 %2 does not accept %3.")
            .arg(address.role, address.Describe(),
                 QString::fromLatin1(dcmFindNameOfUID(sopClass, sopClass)));
    return {};
}

OFCondition Association::Receive(T_DIMSE_Command expected, int timeoutSeconds,
                                 T_DIMSE_Message& message) {
    // Cleared first so that a failed read leaves no field from an earlier message.
    message = T_DIMSE_Message{};
    T_ASC_PresentationContextID context = 0;
    DcmDataset* detail = nullptr;
    const OFCondition status = DIMSE_receiveCommand(m_association, DIMSE_NONBLOCKING,
                                                    timeoutSeconds, &context, &message, &detail);
    // The status detail DCMTK may hand back is not used, so it is freed here.
    delete detail;
    // A command read well but of the wrong kind becomes DIMSE_BADCOMMANDTYPE, so the caller
    // handles it like any failed read.
    if (status.good() && message.CommandField != expected)
        return DIMSE_BADCOMMANDTYPE;
    return status;
}

void Association::Release() {
    // When the release fails, m_open stays true and the destructor aborts instead.
    if (m_open && ASC_releaseAssociation(m_association).good())
        m_open = false;
}

void Association::Drop() {
    if (m_open)
        ASC_dropAssociation(m_association);
    // Cleared even when nothing was open, so the destructor never aborts a dropped association.
    m_open = false;
}

bool AwaitAnswer(T_ASC_Association* association, int timeoutSeconds,
                 const std::function<bool()>& stopRequested) {
    // Each turn waits at most one second, so a timeout of 30 means up to 30 waits, each followed
    // by a look at stopRequested; with 0 or less the loop never runs and the answer is false.
    for (int second = 0; second < timeoutSeconds; ++second) {
        if (ASC_dataWaiting(association, 1))
            return true;
        if (stopRequested && stopRequested())
            return false;
    }
    return false;
}

} // namespace dicom
