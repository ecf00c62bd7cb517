#pragma once

#include "setup/core/InstallHost.h"
#include "setup/core/InstallProgress.h"

// The screens of an installation that asks nothing: the destination is known up front (the
// proposed one unless a base folder was given) and there is no waiting screen.
class UnattendedHost : public InstallHost {
public:
    explicit UnattendedHost(std::optional<QString> base = std::nullopt) : m_base(std::move(base)) {}

    std::optional<QString> ChooseDestination(const QString& proposed) override {
        return m_base.value_or(proposed);
    }
    void ShowWaitingScreen(const QString&) override {}
    void ShowRemovalDone() override {}
    void CloseWaitingScreen() override {}

private:
    std::optional<QString> m_base;
};

// No progress window: nothing is shown and nothing can be aborted.
class SilentProgress : public InstallProgress {
public:
    void Create(const QString&) override {}
    void SetMessage(const QString&) override {}
    void SetRange(qint64, qint64) override {}
    void StepIt(qint64) override {}
    void Pump(bool) override {}
    bool AbortRequested() const override { return false; }
    void ClearAbort() override {}
    void Close() override {}
};
