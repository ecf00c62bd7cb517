#pragma once

#include "imager/dicom/DicomOutcome.h"
#include "imager/dicom/PacsAddress.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace dicom {

// C-ECHO: whether the archive answered, and a sentence saying so or why not.
struct EchoResult {
    bool ok = false;
    QString message;
};
EchoResult EchoArchive(const PacsAddress& address);

// How a send reports its steps and learns that it is to stop. Either may be empty; both
// are called on the sending thread.
struct SendHooks {
    // Before image `index` (0-based) of `count`.
    std::function<void(int index, int count, const QString& fileName)> starting;
    // Asked before each image; true ends the send after the image in flight.
    std::function<bool()> stopRequested;
};

// C-STORE of the images `files` of patient `patientId` over one association: a result
// per image, with the archive's answer when it refuses one. Blocks for as long as the
// network takes, each wait bounded by the address's timeout.
Outcome SendImages(const PacsAddress& address, const QStringList& files, const QString& patientId,
                   const SendHooks& hooks = {});

// "Sent 2 of 3 images to the archive ...", the first line of a send's summary.
QString SendHeadline(const Outcome& outcome, int imageCount, const PacsAddress& address);

} // namespace dicom
