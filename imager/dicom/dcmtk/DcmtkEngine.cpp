/*
 * Puts the engine interface on DCMTK by handing each call to the free function of the same name in
 * the dicom namespace. Those functions do the export, the C-STORE, the echo and the worklist
 * query. The one instance is built on the first call to Instance, and its constructor turns
 * DCMTK's logging off, so work done through it runs with that log silenced.
 */
#include "imager/dicom/dcmtk/DcmtkEngine.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/oflog/oflog.h"
#include "imager/dicom/dcmtk/DicomExport.h"
#include "imager/dicom/dcmtk/DicomNetwork.h"
#include "imager/dicom/dcmtk/DicomWorklist.h"

namespace dicom {

DcmtkEngine::DcmtkEngine() {
    // Its lines would reach the window's standard error by the thousand.
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
}

const DcmtkEngine& DcmtkEngine::Instance() {
    // A function-local static is built once, on the first call, and C++ makes that construction
    // thread-safe.
    static const DcmtkEngine engine;
    return engine;
}

Outcome DcmtkEngine::ExportImages(const QStringList& files, const QString& patientId,
                                  const QString& outFolder, bool dicomDir) const {
    return dicom::ExportImages(files, patientId, outFolder, dicomDir);
}

Outcome DcmtkEngine::SendImages(const PacsAddress& address, const QStringList& files,
                                const QString& patientId, const SendHooks& hooks) const {
    return dicom::SendImages(address, files, patientId, hooks);
}

EchoResult DcmtkEngine::EchoArchive(const PacsAddress& address) const {
    return dicom::EchoArchive(address);
}

WorklistOutcome DcmtkEngine::QueryWorklist(const PacsAddress& address, const WorklistQuery& query,
                                           const std::function<bool()>& stopRequested) const {
    return dicom::QueryWorklist(address, query, stopRequested);
}

} // namespace dicom
