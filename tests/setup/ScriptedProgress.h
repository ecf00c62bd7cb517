#pragma once

#include "setup/core/InstallProgress.h"

#include <QString>
#include <functional>

// The progress window as a recorder: position, messages, and an Abort pressed at a chosen
// pump. `pumped` runs at every pump, as the events a real pump would dispatch.
class ScriptedProgress : public InstallProgress {
public:
    void Create(const QString& text) override {
        title = text;
        open = true;
    }
    void SetMessage(const QString& text) override { message = text; }
    void SetRange(qint64 lower, qint64 upper) override {
        this->lower = lower;
        this->upper = upper;
        pos = lower;
    }
    void StepIt(qint64 steps) override { pos += steps; }
    void Pump(bool escapeAborts) override {
        if (escapeAborts && ++abortablePumps == abortAtPump)
            abortRequested = true;
        if (pumped)
            pumped();
    }
    bool AbortRequested() const override { return abortRequested; }
    void ClearAbort() override {
        abortRequested = false;
        ++cleared;
    }
    void Close() override { open = false; }

    QString title;
    QString message;
    qint64 lower = 0;
    qint64 upper = 0;
    qint64 pos = 0;
    bool open = false;
    int abortablePumps = 0;
    // The pump (counting those where Esc aborts) at which Abort is pressed; 0: never.
    int abortAtPump = 0;
    bool abortRequested = false;
    int cleared = 0;
    std::function<void()> pumped;
};
