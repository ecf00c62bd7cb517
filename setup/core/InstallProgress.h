#pragma once

#include <QString>
#include <QtGlobal>

// The installer's progress window, as the install engine drives it. Adapters: the window
// CInstallProgress, a silent one for runs without screens, and the tests' scripted one.
class InstallProgress {
public:
    virtual ~InstallProgress() = default;
    virtual void Create(const QString& title) = 0;
    virtual void SetMessage(const QString& text) = 0;
    // 64-bit bounds: 1000 steps per unit do not fit the 16 bits of a plain progress control.
    virtual void SetRange(qint64 lower, qint64 upper) = 0;
    virtual void StepIt(qint64 steps) = 0;
    // Dispatches pending events without blocking; with `escapeAborts` Esc counts as Abort.
    virtual void Pump(bool escapeAborts) = 0;
    virtual bool AbortRequested() const = 0;
    // Shows the window again after an abort the user did not confirm.
    virtual void ClearAbort() = 0;
    virtual void Close() = 0;
};

// Where `pos` lies in the range, on a scale of 0 to `scale`, rounded to the nearest integer;
// 0 for an empty range. The percentage of a progress window is the scale 100.
inline int ScaleProgress(qint64 pos, qint64 lower, qint64 upper, int scale) {
    if (upper <= lower)
        return 0;
    const qint64 span = upper - lower;
    const qint64 done = qBound<qint64>(0, pos - lower, span);
    // Kept within 64 bits for any span: the fraction first, then the scale.
    const long double fraction = static_cast<long double>(done) / span;
    return static_cast<int>(fraction * scale + 0.5L);
}
