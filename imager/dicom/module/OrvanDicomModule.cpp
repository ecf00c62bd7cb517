// The DICOM engine as a module of its own, so that the program starts without loading
// DCMTK and its libraries.
#include "imager/dicom/dcmtk/DcmtkEngine.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const dicom::Engine* OrvanDicomEngine() {
    return &dicom::DcmtkEngine::Instance();
}
