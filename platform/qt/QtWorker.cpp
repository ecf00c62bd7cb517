#include "platform/qt/QtWorker.h"

#include <QMetaObject>

namespace platform {

QtWorker::QtWorker() : m_receiver(std::make_unique<QObject>()) {
    m_pool.setMaxThreadCount(1);
}

QtWorker::~QtWorker() {
    Stop();
}

void QtWorker::Run(std::function<void()> work, std::function<void()> done) {
    // Stop replaces the receiver only once no piece runs; deleting it drops its queued calls.
    QObject* receiver = m_receiver.get();
    m_pool.start([receiver, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
    });
}

void QtWorker::Stop() {
    m_pool.waitForDone();
    m_receiver = std::make_unique<QObject>();
}

} // namespace platform
