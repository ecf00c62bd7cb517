#pragma once

#include "platform/Worker.h"

#include <deque>
#include <utility>

// The tests' worker: each piece runs at once, on the caller's thread, unless the test
// holds the pieces; held pieces run, work and then end, when the test finishes them.
class ScriptedWorker : public platform::Worker {
public:
    void Run(std::function<void()> work, std::function<void()> done) override {
        if (!m_hold) {
            work();
            done();
            return;
        }
        m_pieces.emplace_back(std::move(work), std::move(done));
    }
    void Stop() override { m_pieces.clear(); }

    void Hold() { m_hold = true; }
    size_t Waiting() const { return m_pieces.size(); }
    // Runs the oldest held piece; false when none is waiting.
    bool FinishNext() {
        if (m_pieces.empty())
            return false;
        auto [work, done] = std::move(m_pieces.front());
        m_pieces.pop_front();
        work();
        done();
        return true;
    }

private:
    bool m_hold = false;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> m_pieces;
};
