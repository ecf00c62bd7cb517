/*
 * Checks QtMessageLoop delivery. A posted message reaches registered targets only once the Qt
 * event loop runs, timers keep firing until killed, and a removed target hears nothing. Recorder
 * keeps every call it receives. PumpFor spins the event loop for a span of wall-clock time,
 * because timers need real time to pass.
 */
#include "platform/qt/QtMessageLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Recorder : platform::MessageTarget {
    std::vector<int> timers;
    std::vector<std::pair<int, qintptr>> messages;
    void OnTimer(int id) override { timers.push_back(id); }
    void OnMessage(int msg, qintptr w) override { messages.emplace_back(msg, w); }
};

void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    // Each processEvents call handles events for at most 5 ms, so the elapsed time is checked
    // often.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST(QtMessageLoop, PostedMessageArrivesLaterNotDuringThePost) {
    platform::QtMessageLoop loop;
    Recorder r;
    loop.AddTarget(&r);
    loop.PostMessage(2024, 2025);
    // Nothing is delivered inside PostMessage itself.
    EXPECT_TRUE(r.messages.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], std::make_pair(2024, qintptr(2025)));
}

TEST(QtMessageLoop, KilledTimerStopsAndRemovedTargetHearsNothing) {
    platform::QtMessageLoop loop;
    Recorder a, b;
    loop.AddTarget(&a);
    loop.AddTarget(&b);
    loop.RemoveTarget(&b);
    loop.SetTimer(2029, 5);
    // A 5 ms timer pumped for 60 ms must fire at least once. After KillTimer, another 30 ms of
    // pumping must add no calls.
    PumpFor(60);
    loop.KillTimer(2029);
    const auto fired = a.timers.size();
    EXPECT_GE(fired, 1u);
    PumpFor(30);
    EXPECT_EQ(a.timers.size(), fired);
    EXPECT_TRUE(b.timers.empty());
}
