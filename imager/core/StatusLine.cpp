/*
 * Holds the status-line text and pushes each change through the show callback. A non-empty text
 * arms the reset timer, unless a transfer is reported running. When the timer fires, the idle text
 * returns. The object is a loop target for its whole life and kills its timer before leaving.
 */
#include "imager/core/StatusLine.h"

StatusLine::StatusLine(platform::MessageLoop& loop, std::function<void(const QString&)> show)
    : m_loop(loop), m_show(std::move(show)) {
    m_loop.AddTarget(this);
}

StatusLine::~StatusLine() {
    m_loop.KillTimer(kResetTimer);
    m_loop.RemoveTarget(this);
}

void StatusLine::SetTransferQuery(std::function<bool()> transferInProgress) {
    m_transferInProgress = std::move(transferInProgress);
}

void StatusLine::SetStatus(const QString& text) {
    if (text.isEmpty()) {
        PutText(kIdleText);
        return;
    }
    if (!m_transferInProgress || !m_transferInProgress()) {
        // Killing and then setting restarts the 10 s period, so each new message gets its full
        // time.
        m_loop.KillTimer(kResetTimer);
        m_loop.SetTimer(kResetTimer, kResetMs);
    }
    PutText(text);
}

void StatusLine::PutText(const QString& text) {
    m_text = text;
    if (m_show)
        m_show(m_text);
}

void StatusLine::OnTimer(int timerId) {
    if (timerId != kResetTimer)
        return;
    // The timer is killed before the idle text is shown, so it fires only once per message.
    m_loop.KillTimer(kResetTimer);
    SetStatus(QString());
}
