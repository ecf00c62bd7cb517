#pragma once

#include <QEventLoop>
#include <QThread>
#include <memory>
#include <optional>
#include <utility>

// Runs `work` on a thread of its own and returns its result. The caller's thread keeps
// handling events meanwhile, so the windows repaint and the progress window's Abort can
// be pressed; the caller disables what must not be used until the work is done.
template <typename Work> auto RunOffThread(Work work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(work()); }));
    // Queued to this thread, so a quick finish still ends the loop once it runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    return std::move(*result);
}
