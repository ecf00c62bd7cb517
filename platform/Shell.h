#pragma once

#include <QString>

namespace platform {

// The shell's "open" verb: starts a program or a batch file detached and without a window.
// Adapters: ProcessShell (real processes) and the tests' RecordingShell.
class Shell {
public:
    virtual ~Shell() = default;
    // Starts `file` with `parameters` (blank-separated, quotes group) in `workingFolder`, then
    // waits at most `waitMs` for it to end: a started batch file has done its work before its
    // caller deletes it, and a quick one costs no fixed pause. False when it could not start.
    virtual bool Open(const QString& file, const QString& parameters, const QString& workingFolder,
                      int waitMs) = 0;
};

} // namespace platform
