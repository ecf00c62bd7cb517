#pragma once

#include "imager/core/CommandIds.h"
#include "platform/MessageLoop.h"

#include <QString>
#include <functional>

// The main window's status line: a message stays 10 s and then gives way to the idle
// text, except while a transfer runs (its texts stay until the next one).
class StatusLine : public platform::MessageTarget {
public:
    static constexpr int kResetTimer = ids::kStatusResetTimer;
    static constexpr int kResetMs = 10000;
    static constexpr const char* kIdleText = "X-Ray Controller...Version 3.0...";

    // `show` pushes the text to the control at once.
    StatusLine(platform::MessageLoop& loop, std::function<void(const QString&)> show);
    ~StatusLine() override;
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Asked by SetStatus whether a transfer is running; none means never.
    void SetTransferQuery(std::function<bool()> transferInProgress);

    // Empty text shows the idle text and leaves the reset timer alone.
    void SetStatus(const QString& text);
    // Shows a text without touching the reset timer.
    void PutText(const QString& text);
    const QString& Text() const { return m_text; }

    void OnTimer(int timerId) override;
    void OnMessage(int, qintptr) override {}

private:
    platform::MessageLoop& m_loop;
    std::function<void(const QString&)> m_show;
    std::function<bool()> m_transferInProgress;
    QString m_text;
};
