#pragma once

#include <QString>
#include <QtGlobal>

// The uninstaller's window as the removal drives it: its status line and progress bar. The
// removal runs without dispatching events, so each change is painted at once.
class RemovalHost {
public:
    virtual ~RemovalHost() = default;
    virtual void ShowStatus(const QString& text) = 0;
    // 64-bit: 1000 steps per item do not fit the 16 bits of a plain progress control.
    virtual void SetProgressRange(qint64 upper) = 0;
    virtual void StepProgress(qint64 steps) = 0;
};
