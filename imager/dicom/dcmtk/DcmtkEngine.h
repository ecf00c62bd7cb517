#pragma once

#include "imager/dicom/DicomEngine.h"

namespace dicom {

// The engine on DCMTK: what the module gives the window and what the command-line tool
// uses.
class DcmtkEngine : public Engine {
public:
    // The one engine; made at the first call, which silences DCMTK's own log: what a person
    // must know is in the results.
    static const DcmtkEngine& Instance();

    Outcome ExportImages(const QStringList& files, const QString& patientId,
                         const QString& outFolder, bool dicomDir) const override;
    Outcome SendImages(const PacsAddress& address, const QStringList& files,
                       const QString& patientId, const SendHooks& hooks) const override;
    EchoResult EchoArchive(const PacsAddress& address) const override;
    WorklistOutcome QueryWorklist(const PacsAddress& address, const WorklistQuery& query,
                                  const std::function<bool()>& stopRequested) const override;

private:
    DcmtkEngine();
};

} // namespace dicom
