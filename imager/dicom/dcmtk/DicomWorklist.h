#pragma once

#include "imager/dicom/Worklist.h"

#include <functional>

namespace dicom {

// C-FIND of the Modality Worklist at `address` for what `query` asks. Every answer's texts
// are turned into Unicode from its character set; an answer without a Patient ID, with a
// value too long for its VR or in a character set that cannot be read is left out with its
// reason. Each wait is bounded by the address's timeout; `stopRequested` (may be empty) is
// asked every second and ends the query at once.
WorklistOutcome QueryWorklist(const PacsAddress& address, const WorklistQuery& query,
                              const std::function<bool()>& stopRequested = {});

} // namespace dicom
