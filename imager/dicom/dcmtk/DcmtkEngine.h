#pragma once

#include "imager/dicom/DicomEngine.h"

namespace dicom {

// The engine on DCMTK: what the module gives the window, and what the command-line
// tool and the tests use directly.
class DcmtkEngine : public Engine {
public:
    static const DcmtkEngine& Instance();

    Outcome ExportImages(const QStringList& files, const QString& patientId,
                         const QString& outFolder, bool dicomDir) const override;
    Outcome SendImages(const PacsAddress& address, const QStringList& files,
                       const QString& patientId, const SendHooks& hooks) const override;
    EchoResult EchoArchive(const PacsAddress& address) const override;
};

} // namespace dicom
