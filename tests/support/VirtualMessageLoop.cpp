/*
 * Stands in for the platform message loop: timers and posted messages are only recorded until the
 * test calls Drain, RunPosted or Advance. Advance fires the earliest due timer, moves it a period
 * on and drains posted messages, and repeats until no timer is due by the end time. Each dispatch
 * runs over a copy of the target list, so handlers may add or remove targets.
 */
#include "tests/support/VirtualMessageLoop.h"

#include <algorithm>

void VirtualMessageLoop::AddTarget(platform::MessageTarget* target) {
    m_targets.push_back(target);
}

void VirtualMessageLoop::RemoveTarget(platform::MessageTarget* target) {
    std::erase(m_targets, target);
}

void VirtualMessageLoop::SetTimer(int timerId, int ms) {
    m_timers[timerId] = {ms, m_now + ms};
}

void VirtualMessageLoop::KillTimer(int timerId) {
    m_timers.erase(timerId);
}

void VirtualMessageLoop::PostMessage(int message, qintptr wparam) {
    m_posted.emplace_back(message, wparam);
}

void VirtualMessageLoop::Sleep(int ms) {
    m_now += ms;
    m_slept += ms;
}

int VirtualMessageLoop::TimerPeriod(int timerId) const {
    auto it = m_timers.find(timerId);
    return it == m_timers.end() ? -1 : it->second.period;
}

void VirtualMessageLoop::Drain() {
    while (!m_posted.empty())
        RunPosted();
}

void VirtualMessageLoop::RunPosted() {
    // The count is taken first, so a turn runs only the messages queued before it and those posted
    // by handlers wait.
    for (auto count = m_posted.size(); count > 0 && !m_posted.empty(); --count) {
        auto [message, wparam] = m_posted.front();
        m_posted.pop_front();
        const auto targets = m_targets;
        for (auto* target : targets)
            target->OnMessage(message, wparam);
    }
}

void VirtualMessageLoop::Advance(qint64 ms) {
    const qint64 end = m_now + ms;
    Drain();
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](auto& a, auto& b) { return a.second.due < b.second.due; });
        if (next == m_timers.end() || next->second.due > end)
            break;
        const int timerId = next->first;
        m_now = std::max(m_now, next->second.due);
        // A period of 0 still moves the due time 1 ms on, so the loop reaches its end.
        next->second.due = m_now + std::max(1, next->second.period);
        const auto targets = m_targets;
        for (auto* target : targets)
            target->OnTimer(timerId);
        Drain();
    }
    m_now = std::max(m_now, end);
}
