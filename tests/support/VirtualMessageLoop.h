#pragma once

#include "platform/MessageLoop.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

// The test's message loop: a virtual clock in milliseconds. Timers fire only when the
// test advances time; posted messages run when the test drains the queue. Sleep
// advances the clock without dispatching, as a blocking wait would.
class VirtualMessageLoop : public platform::MessageLoop {
public:
    void AddTarget(platform::MessageTarget* target) override;
    void RemoveTarget(platform::MessageTarget* target) override;
    void SetTimer(int timerId, int ms) override;
    void KillTimer(int timerId) override;
    void PostMessage(int message, qintptr wparam) override;
    void Sleep(int ms) override;

    qint64 Now() const { return m_now; }
    qint64 SleptMs() const { return m_slept; }
    bool IsTimerRunning(int timerId) const { return m_timers.count(timerId) != 0; }
    int TimerPeriod(int timerId) const;
    const std::deque<std::pair<int, qintptr>>& Pending() const { return m_posted; }

    // Runs posted messages (including those posted while running) until none is left.
    void Drain();
    // One turn of the loop: runs the messages posted so far; those they post wait.
    void RunPosted();
    // Advances the clock by `ms`, firing due timers in time order and draining posted
    // messages after each firing.
    void Advance(qint64 ms);

private:
    struct Timer {
        int period;
        qint64 due;
    };
    std::vector<platform::MessageTarget*> m_targets;
    std::map<int, Timer> m_timers;
    std::deque<std::pair<int, qintptr>> m_posted;
    qint64 m_now = 0;
    qint64 m_slept = 0;
};
