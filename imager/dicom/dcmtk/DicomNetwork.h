#pragma once

#include "imager/dicom/DicomEngine.h"

#include <QString>
#include <QStringList>

namespace dicom {

EchoResult EchoArchive(const PacsAddress& address);

// C-STORE of the images `files` of patient `patientId` over one association: a result
// per image, with the archive's answer when it refuses one. Blocks for as long as the
// network takes, each wait bounded by the address's timeout.
Outcome SendImages(const PacsAddress& address, const QStringList& files, const QString& patientId,
                   const SendHooks& hooks = {});

} // namespace dicom
