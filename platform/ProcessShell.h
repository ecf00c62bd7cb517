#pragma once

#include "platform/Shell.h"

namespace platform {

// "open" on this system: a ".bat" file is run by /bin/sh, an executable file is started
// itself; anything else is not started, as a failed start would be. Output goes nowhere.
class ProcessShell : public Shell {
public:
    bool Open(const QString& file, const QString& parameters, const QString& workingFolder,
              int waitMs) override;
};

} // namespace platform
