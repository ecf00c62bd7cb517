#include "imager/dicom/dcmtk/DicomNetwork.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/diutil.h"
#include "dcmtk/dcmnet/scu.h"
#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include <QFileInfo>

namespace dicom {

namespace {

// DCMTK's text of a condition, its lines joined into one.
QString Text(const OFCondition& condition) {
    return QString::fromLocal8Bit(condition.text()).replace('\n', QStringLiteral("; "));
}

void Configure(DcmSCU& scu, const PacsAddress& address) {
    scu.setPeerHostName(address.host.trimmed().toLocal8Bit().constData());
    scu.setPeerPort(Uint16(address.port));
    scu.setPeerAETitle(address.archiveAeTitle.toLatin1().constData());
    scu.setAETitle(address.ourAeTitle.toLatin1().constData());
    scu.setConnectionTimeout(address.timeoutSeconds);
    scu.setACSETimeout(Uint32(address.timeoutSeconds));
    scu.setDIMSETimeout(Uint32(address.timeoutSeconds));
    scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
}

// Opens the association for `sopClass`; an empty text when it stands, else why not.
QString Associate(DcmSCU& scu, const PacsAddress& address, const char* sopClass) {
    if (const QString problem = address.Problem(); !problem.isEmpty())
        return problem;
    Configure(scu, address);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    scu.addPresentationContext(sopClass, syntaxes);
    OFCondition status = scu.initNetwork();
    if (status.good())
        status = scu.negotiateAssociation();
    if (status == DUL_ASSOCIATIONREJECTED)
        return QStringLiteral("The archive %1 refused the association.").arg(address.Describe());
    if (status.bad())
        return QStringLiteral("Cannot reach the archive %1: %2.")
            .arg(address.Describe(), Text(status));
    if (scu.findAnyPresentationContextID(sopClass, "") == 0) {
        scu.releaseAssociation();
        return QStringLiteral("The archive %1 does not accept %2.")
            .arg(address.Describe(), QString::fromLatin1(dcmFindNameOfUID(sopClass, sopClass)));
    }
    return {};
}

bool IsStored(Uint16 status) {
    // Success, or one of the warnings under which the archive keeps the image.
    return status == STATUS_Success || (status & 0xf000) == 0xb000;
}

} // namespace

EchoResult EchoArchive(const PacsAddress& address) {
    DcmSCU scu;
    if (QString failure = Associate(scu, address, UID_VerificationSOPClass); !failure.isEmpty())
        return {false, failure};
    const OFCondition status = scu.sendECHORequest(0);
    if (status.bad()) {
        scu.abortAssociation();
        return {false, QStringLiteral("The archive %1 did not answer the echo: %2.")
                           .arg(address.Describe(), Text(status))};
    }
    scu.releaseAssociation();
    return {true, QStringLiteral("The archive %1 answered.").arg(address.Describe())};
}

Outcome SendImages(const PacsAddress& address, const QStringList& files, const QString& patientId,
                   const SendHooks& hooks) {
    Outcome outcome;
    if (files.isEmpty()) {
        outcome.failure = QStringLiteral("There are no images to send.");
        return outcome;
    }
    DcmSCU scu;
    outcome.failure = Associate(scu, address, UID_SecondaryCaptureImageStorage);
    if (!outcome.failure.isEmpty())
        return outcome;
    const T_ASC_PresentationContextID context =
        scu.findAnyPresentationContextID(UID_SecondaryCaptureImageStorage, "");
    const PatientImages patient(patientId, QFileInfo(files.first()).absolutePath());
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        if (hooks.stopRequested && hooks.stopRequested()) {
            outcome.failure = QStringLiteral("Sending was stopped; %1 of %2 images were not sent.")
                                  .arg(files.size() - i)
                                  .arg(files.size());
            break;
        }
        if (hooks.starting)
            hooks.starting(i, int(files.size()), name);
        ImageResult result{name, false, QString()};
        const std::optional<ImageObject> object =
            MakeImageObject(files[i], patient, result.message);
        if (!object) {
            outcome.images << result;
            continue;
        }
        Uint16 answer = 0;
        const OFCondition status =
            scu.sendSTORERequest(context, OFFilename(), object->file->getDataset(), answer);
        if (status.bad()) {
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
            if (scu.isConnected())
                scu.abortAssociation();
            return outcome;
        }
        result.done = IsStored(answer);
        if (!result.done)
            result.message = QStringLiteral("The archive refused %1: %2 (status 0x%3).")
                                 .arg(name, QString::fromLatin1(DU_cstoreStatusString(answer)))
                                 .arg(answer, 4, 16, QChar('0'));
        outcome.images << result;
    }
    scu.releaseAssociation();
    return outcome;
}

} // namespace dicom
