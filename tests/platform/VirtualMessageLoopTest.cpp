/*
 * Drives the virtual message loop with a target that notes the virtual time of each timer call,
 * showing that timers fire by due time rather than by the order they were set, and that Sleep
 * moves the clock without dispatching anything.
 */
#include "tests/support/VirtualMessageLoop.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Recorder : platform::MessageTarget {
    std::vector<std::pair<qint64, int>> timers;
    VirtualMessageLoop* loop = nullptr;
    void OnTimer(int id) override { timers.emplace_back(loop->Now(), id); }
    void OnMessage(int, qintptr) override {}
};
} // namespace

TEST(VirtualMessageLoop, TimersFireInClockOrderAndSleepDoesNotDispatch) {
    VirtualMessageLoop loop;
    Recorder r;
    r.loop = &loop;
    loop.AddTarget(&r);
    loop.SetTimer(2030, 5000);
    loop.SetTimer(2029, 10000);
    loop.Sleep(6000);
    EXPECT_TRUE(r.timers.empty());
    loop.Advance(4000);
    // The 5000 ms timer, already overdue after sleeping to 6000, fires as soon as Advance starts
    // and is stamped 6000; the 10000 ms one fires at its own time.
    std::vector<std::pair<qint64, int>> expected{{6000, 2030}, {10000, 2029}};
    EXPECT_EQ(r.timers, expected);
}
