#pragma once

#include "platform/Worker.h"

#include <QObject>
#include <QThreadPool>
#include <memory>

namespace platform {

// One thread of its own; each piece's end is a queued call to the creating thread.
class QtWorker : public Worker {
public:
    QtWorker();
    ~QtWorker() override;

    void Run(std::function<void()> work, std::function<void()> done) override;
    void Stop() override;

private:
    QThreadPool m_pool;
    // Receives the queued ends; replaced by Stop, which drops those still queued.
    std::unique_ptr<QObject> m_receiver;
};

} // namespace platform
