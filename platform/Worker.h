#pragma once

#include <functional>

namespace platform {

// Runs slow file work (copies that wait for the disk) away from the window's thread, one
// piece after another, and hands each piece's end back to that thread. Adapters: QtWorker
// (a thread of its own, ends delivered through the event loop) and the tests'
// ScriptedWorker (pieces run when the test says).
class Worker {
public:
    virtual ~Worker() = default;
    // Runs `work` off the caller's thread, then `done` on the caller's thread once the
    // caller is back in its event loop. `work` must touch no widget.
    virtual void Run(std::function<void()> work, std::function<void()> done) = 0;
    // Waits until every piece given to it has run; ends not yet delivered are dropped.
    virtual void Stop() = 0;
};

} // namespace platform
